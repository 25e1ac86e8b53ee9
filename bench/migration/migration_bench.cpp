// Migration of a Paradox punch.DB beside the data engine's bulk append of the same rows into the
// same kind of store, both in one run: the ratio (migrated rows per second over appended rows per
// second) is the figure that counts, as both rates follow the machine.
//
// CHRONODEX_BENCH_PUNCH_DAYS sets the number of punch days (default 1,000,000).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "db/valuefit.h"
#include "migration/foldermigration.h"
#include "paradoxwriter.h"

using namespace chronodex;

namespace {

int punchDayCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("CHRONODEX_BENCH_PUNCH_DAYS", &ok);
    return ok && n > 0 ? n : 1'000'000;
}

// A day of one employee: four punches, hours, a few blanks as real tables have them.
QList<db::Value> punchDay(const db::TableDef& punch, int i) {
    QList<db::Value> v(punch.fields.size());
    const auto set = [&](const char* name, const db::Value& value) {
        v[punch.fieldIndex(QString::fromLatin1(name))] = value;
    };
    const double minute = 1.0 / 1440.0;
    set("Num_succ", 1 + i % 3);
    set("Date_trav", QDate(2000, 1, 3).addDays(i / 3000));
    set("Succ_rsp", 1);
    set("Num_emp", 1000 + (i / 3) % 1000);
    set("Num_dep", 10 + i % 7);
    set("Modele", QStringLiteral("JOUR"));
    set("Num_car", 5000 + (i / 3) % 1000);
    set("CExclure", false);
    set("CDin_30", i % 2 == 0);
    set("Deb_arrond", QStringLiteral("S"));
    set("Min_av", 0);
    set("Min_ap", 15);
    set("Deb_jour", 8 * 60 * minute + (i % 13) * minute);
    set("Out1", 12 * 60 * minute);
    set("In1", (12 * 60 + 30) * minute);
    set("Fin_jour", (16 * 60 + 30) * minute + (i % 17) * minute);
    set("Hrs_trav", 7.5 + (i % 4) * 0.25);
    set("Hrs_prime", 0.0);
    return v;
}

struct Fixture {
    QTemporaryDir dir;
    int days = punchDayCount();
    QString paradoxFolder() const { return dir.filePath("paradox"); }
    bool ready = false;

    Fixture() {
        const db::TableDef& punch = *db::Catalogue::find(u"punch.DB");
        QDir().mkpath(paradoxFolder());
        testing::ParadoxTableWriter writer;
        writer.setWriteBlocksDirectly(true);
        // 32 KB blocks: a million days in the 65,535 blocks a header can count.
        if (!writer.create(QDir(paradoxFolder()).filePath("punch.DB"), testing::paradoxColumns(punch), 1252,
                           5, 32))
            return;
        for (int i = 0; i < days; ++i)
            if (!writer.append(punchDay(punch, i)))
                return;
        ready = writer.close();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The data engine's own path for many rows, as the punch file import takes it: each value fitted
// to its field, the row straight into the store, one transaction.
double appendRate(const QString& folder, int days) {
    const db::TableDef& punch = *db::Catalogue::find(u"punch.DB");
    QList<db::Row> rows;
    rows.reserve(days);
    for (int i = 0; i < days; ++i)
        rows.append(db::Row{0, punchDay(punch, i)});
    db::Database db;
    if (migration::FolderMigration::openStore(folder, db))
        return 0;
    QElapsedTimer clock;
    clock.start();
    db::Transaction tx(db);
    for (db::Row& row : rows) {
        for (int f = 0; f < row.values.size(); ++f)
            if (db::fitValue(punch, f, row.values[f]))
                return 0;
        if (db.insertRow(punch, row))
            return 0;
    }
    if (tx.commit())
        return 0;
    return days / (clock.nsecsElapsed() / 1e9);
}

double migrateRate(const QString& folder, const QString& paradoxFolder, int days) {
    db::Database db;
    if (migration::FolderMigration::openStore(folder, db))
        return 0;
    migration::FolderMigration migration(db);
    QElapsedTimer clock;
    clock.start();
    if (!migration.run(paradoxFolder) || migration.outcomes().value(0).stored != days) {
        qWarning("migration: %s %s (%lld stored)", qPrintable(migration.error()),
                 qPrintable(migration.outcomes().value(0).error), migration.outcomes().value(0).stored);
        return 0;
    }
    return days / (clock.nsecsElapsed() / 1e9);
}

void BM_MigratePunchDaysBesideBulkAppend(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("cannot write the Paradox punch.DB");
        return;
    }
    int run = 0;
    double append = 0, migrate = 0;
    for (auto _ : state) {
        ++run;
        const QString base = f.dir.filePath(QStringLiteral("run%1").arg(run));
        append = appendRate(base + "-append", f.days);
        migrate = migrateRate(base + "-migrate", f.paradoxFolder(), f.days);
        QDir(base + "-append").removeRecursively();
        QDir(base + "-migrate").removeRecursively();
        if (append <= 0 || migrate <= 0) {
            state.SkipWithError("the append or the migration failed");
            return;
        }
    }
    state.counters["days"] = f.days;
    state.counters["append_rows_per_s"] = append;
    state.counters["migrate_rows_per_s"] = migrate;
    state.counters["migrate_over_append"] = migrate / append;
}
BENCHMARK(BM_MigratePunchDaysBesideBulkAppend)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
