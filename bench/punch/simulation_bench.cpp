// A rule change tried on a year of 500 employees: about 125,000 punch days, each evaluated with
// the stored model and with the edited one. Each iteration is the whole preview: the read of the
// model, the cards and the days, both evaluations and the comparison. The days are stored as the
// conversion stores them, evaluated; the edit widens the start tolerance, which changes the
// late days.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "calc/punchdayengine.h"
#include "db/database.h"
#include "db/table.h"
#include "punch/punchdaymapping.h"
#include "punch/simulation.h"

using namespace chronodex;

namespace {

constexpr int kEmployees = 500;
// Both ends are included. 2025 has 261 days from Monday to Friday, which gives 261 * 500 = 130,500
// stored days.
const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 12, 31);

// Minutes outside 0 to 59 simply carry into the hour, which the fill relies on: hm(7, 69) is 489 /
// 1440, or 8:09.
double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// Adds one record to an open table: the fields are set by name and the record is posted at the
// end. Fields not listed are left as append() made them.
void append(db::Table& t, std::initializer_list<std::pair<const char*, db::Value>> fields) {
    (void)t.append();
    for (const auto& [name, value] : fields)
        (void)t.setValue(QString::fromLatin1(name), value);
    (void)t.post();
}

struct Fixture {
    QTemporaryDir dir;
    db::Database db;
    // Counts the days as they are stored, so that the benchmark can check that the simulation
    // compared every one.
    int days = 0;
    QList<db::Value> edited;

    Fixture() {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
        db::Transaction tx(db);
        db::Table model(db, "Model.DB"), card(db, "Card.DB");
        (void)model.open();
        (void)card.open();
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
        (void)model.first();
        // Reads the rules back from the stored record, so the days are evaluated with the model as
        // the table holds it. The table must stand on that record, hence the first() before it.
        const punch::StoredModel stored = punch::modelFromTable(model);
        // The edited model is the complete stored row with one value replaced. Thresh_deb goes
        // from 5 to 10 and the rest stays equal, so any changed day comes from that field.
        edited = model.currentRow().values;
        edited[model.def().fieldIndex(QStringLiteral("Thresh_deb"))] = 10;

        calc::PunchDayEngine engine;
        engine.setTrailEnabled(false);
        calc::CardRecord cardRecord;
        QList<db::Row> rows;
        for (QDate date = kFirst; date <= kLast; date = date.addDays(1)) {
            if (date.dayOfWeek() > 5)
                continue;
            // Counts calendar days from January 1, weekends included, so d jumps by 3 from a
            // Friday to the next Monday.
            const int d = int(kFirst.daysTo(date));
            for (int e = 0; e < kEmployees; ++e) {
                // A repeatable spread of -5 to 5 minutes without random numbers: e = 3 and d = 2
                // give 27 % 11 - 5 = 0.
                const int jitter = (e * 7 + d * 3) % 11 - 5;
                // One combination in nine starts 12 minutes later than the others.
                const int late = (e + d) % 9 == 0 ? 12 : 0;
                punch::NewPunchDay n;
                calc::PunchDayRecord& day = n.day;
                day.Num_succ = 1;
                day.Date_trav = date;
                day.Succ_rsp = 1;
                day.Num_emp = 1000 + e;
                day.Num_dep = 10 + e % 7;
                day.Deb_arrond = stored.Deb_arrond;
                day.Fin_arrond = stored.Fin_arrond;
                // The integer division leaves -2 to 2 minutes, so normal starts fall from 7:53 to
                // 7:57 and late ones from 8:05 to 8:09. In minutes past eight, the late ones lie
                // from 5 to 9, between the stored threshold of 5 and the edited 10.
                day.Deb_jour = hm(7, 55 + jitter / 2 + late);
                // Both break punches move by the same jitter, so the break lasts exactly 30
                // minutes each day, from 12:00 to 12:30 at the earliest and 12:10 to 12:40 at the
                // latest.
                day.Out1 = hm(12, 5 + jitter);
                day.In1 = hm(12, 35 + jitter);
                day.Fin_jour = hm(16, 35 + jitter);
                n.finJourWritten = true;
                n.Modele = QStringLiteral("JOUR");
                n.Num_car = 50000 + e;
                engine.evaluate(day, &stored.rules, &cardRecord);
                // The engine is reused for every day, so its results must be copied before the
                // next evaluate() call.
                n.Hrs_trav = engine.results().workedHours;
                n.Hrs_prime = engine.results().premiumHours;
                rows.append({0, punch::punchDayValues(n)});
                ++days;
            }
        }
        const db::TableDef* punchDef = nullptr;
        (void)db::Database::tableDef(QStringLiteral("punch.DB"), &punchDef);
        // All rows are collected first and stored in one call. A failure ends the program, as
        // there would be nothing to simulate.
        if (db::DbError e = db.insertRows(*punchDef, rows))
            qFatal("cannot store the punch days: %s", qPrintable(e.message));
        (void)tx.commit();
    }
};

void BM_SimulateYear(benchmark::State& state) {
    static Fixture f;
    int changed = 0;
    for (auto _ : state) {
        // A new object per iteration makes each round set the model and the period again and
        // repeat the whole preview.
        punch::Simulation simulation(f.db);
        simulation.setEditedModel(f.edited);
        simulation.setPeriod(kFirst, kLast);
        // run() returns true on success, the reverse of the DbError tests in the fixture.
        if (!simulation.run())
            state.SkipWithError(qPrintable(simulation.lastError()));
        changed = simulation.changedDays();
        // Guards the timing: a run that skipped days would look faster than it is.
        if (simulation.totalBefore().days != f.days)
            state.SkipWithError("not every day was compared");
    }
    state.counters["punch_days"] = f.days;
    // Taken from the last iteration. The stored days and the edited model are the same in each
    // one.
    state.counters["changed_days"] = changed;
}
BENCHMARK(BM_SimulateYear)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
