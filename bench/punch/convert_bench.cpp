// Conversion of a 14-day period of 5,000 employees: four imported punches a working day each
// (about 280,000 punches in all), into punch days with their tardiness and department-hours
// records. Each run rebuilds the same period, as a recalculation does. The second case has four
// weeks of earlier punches in Import.DB as well, which a conversion must not have to read.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "punch/converttopunch.h"

using namespace chronodex;

namespace {

constexpr int kEmployees = 5000;
constexpr int kDays = 14;
const QDate kFirst(2026, 3, 2);  // a Monday

double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

void append(db::Table& t, std::initializer_list<std::pair<const char*, db::Value>> fields) {
    (void)t.append();
    for (const auto& [name, value] : fields)
        (void)t.setValue(QString::fromLatin1(name), value);
    (void)t.post();
}

struct Fixture {
    QTemporaryDir dir;
    db::Database db;
    int punches = 0;

    explicit Fixture(int earlierDays) {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
        db::Transaction tx(db);
        db::Table model(db, "Model.DB"), card(db, "Card.DB"), import(db, "Import.DB");
        (void)model.open();
        (void)card.open();
        (void)import.open();
        append(model, {{"Num_succ", 1},
                       {"Model", "JOUR"},
                       {"Thresh_deb", 5},
                       {"Thresh_fin", 5},
                       {"Thresh_fin2", 7},
                       {"Au_deb", 15},
                       {"Min_pause", 15},
                       {"M3", 15},
                       {"M6", 30},
                       {"Din30", 30},
                       {"Din60", 60},
                       {"Thresh_dnr", 5},
                       {"CDin_pcn", true},
                       {"Deb_arrond", "Q"},
                       {"Fin_arrond", "Q"},
                       {"CCal_ret_ent", true},
                       {"Hrs_nou", hm(4, 0)},
                       {"Lun_deb", hm(16, 0)},
                       {"Lun_fin", hm(18, 0)},
                       {"Lun_prm", 1.0}});
        for (int e = 0; e < kEmployees; ++e)
            append(card, {{"Num_succ", 1},
                          {"Num_emp", 1000 + e},
                          {"Num_car", 50000 + e},
                          {"Succ_rsp", 1},
                          {"Model", "JOUR"},
                          {"Num_dep", 10 + e % 7},
                          {"Prenom", "Prénom"},
                          {"Nom", "Nom"},
                          {"Cprime", e % 5 == 0}});
        for (int d = -earlierDays; d < kDays; ++d) {
            for (int e = 0; e < kEmployees; ++e) {
                const int jitter = (e * 7 + d * 3) % 11 - 5;
                const int late = (e + d) % 9 == 0 ? 12 : 0;
                for (double t : {hm(7, 55 + jitter / 2 + late), hm(12, 0 + jitter + 5), hm(12, 35 + jitter),
                                 hm(16, 35 + jitter)}) {
                    append(import, {{"Num_succ", 1},
                                    {"Card_id", 50000 + e},
                                    {"Date_trav", kFirst.addDays(d)},
                                    {"Punch_time", t},
                                    {"Code_val", 0},
                                    {"Id", "@"},
                                    {"Security", 1}});
                    punches += d >= 0 ? 1 : 0;
                }
            }
        }
        (void)tx.commit();
    }
};

Fixture& fixture(int earlierDays) {
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& f = made[earlierDays];
    if (!f)
        f = std::make_unique<Fixture>(earlierDays);
    return *f;
}

void BM_ConvertFourteenDaysFiveThousandEmployees(benchmark::State& state) {
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        punch::ConvertToPunch conversion(f.db);
        conversion.setPeriod({.branch = 1, .firstDate = kFirst, .lastDate = kFirst.addDays(kDays - 1), .firstEmployee = 0, .lastEmployee = 999999});
        conversion.setToday(kFirst.addDays(kDays));
        if (!conversion.Convert() || conversion.punchDaysWritten() != kDays * kEmployees)
            state.SkipWithError(qPrintable(conversion.lastError()));
    }
    state.SetItemsProcessed(state.iterations() * f.punches);
    state.counters["punches"] = f.punches;
    state.counters["punches_per_s_wall"] =
        benchmark::Counter(double(state.iterations()) * f.punches, benchmark::Counter::kIsRate);
}
// The argument is the days of earlier punches already in Import.DB.
BENCHMARK(BM_ConvertFourteenDaysFiveThousandEmployees)
    ->Arg(0)
    ->Arg(28)
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
