// Payroll exports over a large pay period: 10,000 employees with a card each and 14 punch days
// each (140,000 punch days), every format written to a temporary export folder. The cases named
// .../server run the same on a server copy of the store (CHRONODEX_TEST_PGURL; run them through
// scripts/bench-server.sh), each beside its embedded case; without a server they report so and end.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "export/payrollexport.h"
#include "teststore.h"

using namespace chronodex;
using namespace chronodex::exporting;

namespace {

constexpr int kEmployees = 10000;
constexpr int kDays = 14;
// A Monday: with kDays = 14 the period is two whole weeks, ending on Sunday 20 December 2026.
const QDate kFirstDay(2026, 12, 7);

// The one store that the cases share. The constructor fills and reopens it, and server() copies it
// on demand, so an embedded case and its server case export the same rows with the same selection
// and environment.
class LargePeriod {
public:
    // Built on the first call and kept until the program ends. The library may call a benchmark
    // function several times while it looks for an iteration count, and the 150,000 rows are still
    // written once.
    static LargePeriod& get() {
        static LargePeriod period;
        return period;
    }
    db::Database db;
    ExportEnvironment env;
    db::PeriodChoice selection;

    // The same store copied once to a database of the test server; null with `serverError` set
    // when there is none.
    db::Database* server(QString* serverError) {
        // A non-null m_serverStore means that the copy has been tried, not that it worked. A
        // failure stays in m_serverError and is handed to each later server case without another
        // attempt.
        if (!m_serverStore) {
            m_serverStore = std::make_unique<TestStore>(StoreKind::Server, m_dir.path());
            m_serverError = m_serverStore->skipReason();
            // Each step runs only while the error text is empty, so a failed copy is not followed
            // by an open and the first message is the one reported.
            if (m_serverError.isEmpty())
                if (db::DbError e = db::Database::copyStore(m_dir.filePath("data"), m_serverStore->location()))
                    m_serverError = e.message;
            if (m_serverError.isEmpty())
                if (db::DbError e = m_server.open(m_serverStore->location()))
                    m_serverError = e.message;
        }
        *serverError = m_serverError;
        return m_serverError.isEmpty() ? &m_server : nullptr;
    }

private:
    LargePeriod() {
        (void)db::Database::createDataFolder(m_dir.filePath("data"), m_dir.filePath("export"));
        (void)db.open(m_dir.filePath("data"));
        // One transaction spans both tables: the cards and the punch days are committed together
        // by the single commit after the last punch day.
        db::Transaction tx(db);
        db::Table card(db, "Card.DB");
        (void)card.open();
        // Employee e gets card 100000 + e and department 1 + e % 20, which makes 20 departments of
        // 500 employees: employee 19 is in department 20, employee 20 in department 1. The punch
        // days repeat the same formula, so the two must change together.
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
        // Days outside, employees inside, so the rows are appended in date order. Employee 1 gets
        // 7, 8, 9, 10, 6, 7 and 8 hours in the first week, 55 in all. The week's total is 53 to 59
        // for every employee, above both the 40.0 and the 50.0 set on the card.
        for (int d = 0; d < kDays; ++d) {
            // Hrs_prime is 0.5 on every third day: employee 1 has it at d = 2, 5, 8 and 11, while
            // employees 2 and 3 have it on five days of the 14.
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
        // QDir-style paths from filePath() carry no closing slash, so it is added here.
        env.exportFolder = m_dir.filePath("export") + "/";
        env.numbers = NumberText(QLatin1Char('.'), QLatin1Char(','));
        // Branch 1 and these dates take in every punch day written above. The last date is 13 days
        // after the first, the day of the last rows, hence the minus one.
        selection.branch = 1;
        selection.firstDate = kFirstDay;
        selection.lastDate = kFirstDay.addDays(kDays - 1);
    }
    // Holds the data and export folders and is also given to the server's TestStore. QTemporaryDir
    // deletes its folder when it is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_serverStore;
    // Declared after m_serverStore, so it is destroyed before the store it has open.
    db::Database m_server;
    QString m_serverError;
};

// Everything costly to prepare happens before the loop, so the timed part is the export alone.
void BM_Export(benchmark::State& state, PayrollFormat format, StoreKind kind) {
    LargePeriod& period = LargePeriod::get();
    db::Database* db = &period.db;
    if (kind == StoreKind::Server) {
        QString error;
        // The first server case pays for the copy here, outside the timing. Later ones get the
        // same open database back.
        db = period.server(&error);
        if (!db) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    // The row count of the last run, not a sum: each iteration exports the same selection.
    int rows = 0;
    for (auto _ : state) {
        const ExportResult r = runPayrollExport(format, *db, period.selection, period.env);
        if (!r.ok()) {
            // The text is a temporary that lives until the call ends. The return leaves the loop
            // at once, so a failed case sets no counters.
            state.SkipWithError((r.error + " " + r.detail).toUtf8().constData());
            return;
        }
        rows = r.rows;
    }
    state.counters["rows"] = rows;
    // Counts the 140,000 punch days read for each export, not the rows written, so that the rates
    // of formats with different row counts can be compared.
    state.SetItemsProcessed(state.iterations() * kEmployees * kDays);
}

// Real time is used because processor time would leave out waits for the disk and the work done in
// the server's own process.
BENCHMARK_CAPTURE(BM_Export, sage, PayrollFormat::Sage, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Reported as BM_Export/sage_server: the suffix is part of the case name, so a filter on "server"
// picks out the server cases.
BENCHMARK_CAPTURE(BM_Export, sage_server, PayrollFormat::Sage, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, acomba, PayrollFormat::Acomba, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, acomba_server, PayrollFormat::Acomba, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_pc, PayrollFormat::PaiePC, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_pc_server, PayrollFormat::PaiePC, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_52, PayrollFormat::Paie52, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_52_server, PayrollFormat::Paie52, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_t, PayrollFormat::PaieT, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_t_server, PayrollFormat::PaieT, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_f, PayrollFormat::PaieF, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, paie_f_server, PayrollFormat::PaieF, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, payatwork, PayrollFormat::PayAtWork, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, payatwork_server, PayrollFormat::PayAtWork, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, insync, PayrollFormat::Insync, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, insync_server, PayrollFormat::Insync, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ledger, PayrollFormat::PayLedger, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Export, ledger_server, PayrollFormat::PayLedger, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
