// Payroll exports over a large pay period: 10,000 employees with a card each and 14 punch days
// each (140,000 punch days), every format written to a temporary export folder.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "export/payrollexport.h"

using namespace chronodex;
using namespace chronodex::exporting;

namespace {

// Times one payroll export at a time against a single prepared store. The first call of
// LargePeriod::get() fills the cards and punch days, commits them, reopens the database and sets
// the environment and the selection. The registered cases share that object and differ only in the
// format they pass to BM_Export. A filtered run of one case still has to build the store, but the
// build falls outside the timing loop.
constexpr int kEmployees = 10000;
constexpr int kDays = 14;
const QDate kFirstDay(2026, 12, 7);

class LargePeriod {
public:
    static LargePeriod& get() {
        // Built on the first call and kept until the program ends, so later cases do not repeat
        // the 150,000 appends.
        static LargePeriod period;
        return period;
    }
    db::Database db;
    ExportEnvironment env;
    db::PeriodChoice selection;

private:
    LargePeriod() {
        (void)db::Database::createDataFolder(m_dir.filePath("data"), m_dir.filePath("export"));
        (void)db.open(m_dir.filePath("data"));
        // One transaction spans both tables, which avoids a commit per record. It has to be
        // committed before the database is closed further down.
        db::Transaction tx(db);
        db::Table card(db, "Card.DB");
        (void)card.open();
        for (int e = 1; e <= kEmployees; ++e) {
            (void)card.append();
            (void)card.setValue("Num_succ", 1);
            (void)card.setValue("Num_emp", e);
            (void)card.setValue("Num_car", 100000 + e);
            (void)card.setValue("Succ_rsp", 1);
            (void)card.setValue("Model", QStringLiteral("JOUR"));
            (void)card.setValue("Num_dep", 1 + e % 20);
            (void)card.setValue("Prenom", QStringLiteral("Prénom %1").arg(e));
            (void)card.setValue("Nom", QStringLiteral("Nom %1").arg(e));
            (void)card.setValue("Wkly_OT1_Hrs", 40.0);
            (void)card.setValue("Wkly_OT2_Hrs", 50.0);
            (void)card.post();
        }
        db::Table punch(db, "punch.DB");
        (void)punch.open();
        for (int d = 0; d < kDays; ++d) {
            // Employee 1 gets 7, 8, 9, 10, 6, 7 and 8 hours over the first seven days, 55 in all.
            // For every employee seven days in a row add up to 53 to 59 hours, past both weekly
            // figures of 40 and 50 on the cards. The department uses the same formula as the card,
            // so the two agree.
            for (int e = 1; e <= kEmployees; ++e) {
                (void)punch.append();
                (void)punch.setValue("Num_succ", 1);
                (void)punch.setValue("Date_trav", kFirstDay.addDays(d));
                (void)punch.setValue("Succ_rsp", 1);
                (void)punch.setValue("Num_emp", e);
                (void)punch.setValue("Num_dep", 1 + e % 20);
                (void)punch.setValue("Modele", QStringLiteral("JOUR"));
                (void)punch.setValue("CExclure", false);
                (void)punch.setValue("Deb_jour", 8.0 / 24);
                (void)punch.setValue("Hrs_trav", 6.0 + (e + d) % 5);  // 6 to 10 hours: every band occurs
                (void)punch.setValue("Hrs_prime", (e + d) % 3 == 0 ? 0.5 : 0.0);
                (void)punch.post();
            }
        }
        (void)tx.commit();
        // Reopened so that the measured runs read a checkpointed store, as a day's export does.
        db.close();
        (void)db.open(m_dir.filePath("data"));
        env.exportFolder = m_dir.filePath("export") + "/";
        env.numbers = NumberText(QLatin1Char('.'), QLatin1Char(','));
        selection.branch = 1;
        selection.firstDate = kFirstDay;
        // The first day is itself one of the 14, hence the minus one: 7 December plus 13 days
        // gives 20 December 2026.
        selection.lastDate = kFirstDay.addDays(kDays - 1);
    }
    QTemporaryDir m_dir;
};

void BM_Export(benchmark::State& state, PayrollFormat format) {
    LargePeriod& period = LargePeriod::get();
    int rows = 0;
    for (auto _ : state) {
        const ExportResult r = runPayrollExport(format, period.db, period.selection, period.env);
        if (!r.ok()) {
            // A failed export ends the case here, so its time is not reported as a valid rate.
            state.SkipWithError((r.error + " " + r.detail).toUtf8().constData());
            return;
        }
        rows = r.rows;
    }
    state.counters["rows"] = rows;
    // The rate counts the punch days of the period, 140,000 an iteration, and not the rows
    // written, so formats with different row counts can be compared.
    state.SetItemsProcessed(state.iterations() * kEmployees * kDays);
}

BENCHMARK_CAPTURE(BM_Export, sage, PayrollFormat::Sage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, acomba, PayrollFormat::Acomba)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, paie_pc, PayrollFormat::PaiePC)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, paie_52, PayrollFormat::Paie52)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, paie_t, PayrollFormat::PaieT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, paie_f, PayrollFormat::PaieF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, payatwork, PayrollFormat::PayAtWork)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, insync, PayrollFormat::Insync)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, ledger, PayrollFormat::PayLedger)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
