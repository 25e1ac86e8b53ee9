// Deletion of a large period: 2,000 employees over 90 work dates (180,000 punch days and
// 360,000 imported records of the branch), plus as many records of a second branch that must
// stay. Each run deletes from a fresh copy of the prepared data folder; the copy is not timed.
// Beside DeletePunch (whole dates, committed in batches) runs the former way for comparison: both
// tables' records of the period removed by one statement each, in one transaction.
// BM_DeleteBothStores deletes the same period with DeletePunch on a copy of the embedded store and
// on a server copy (CHRONODEX_TEST_PGURL; run it through scripts/bench-server.sh), side by side in
// one run; server_vs_embedded is the ratio of their times. The server half skips without a server.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "punch/deletepunch.h"
#include "teststore.h"

using namespace chronodex;

namespace {

constexpr int kEmployees = 2000;
constexpr int kDates = 90;
const QDate kFirstDate(2026, 9, 1);

void appendPeriod(db::Database& db, int branch) {
    db::Table punch(db, "punch.DB");
    db::Table import(db, "Import.DB");
    (void)punch.open();
    (void)import.open();
    for (int d = 0; d < kDates; ++d) {
        const QDate date = kFirstDate.addDays(d);
        for (int e = 1; e <= kEmployees; ++e) {
            (void)punch.append();
            (void)punch.setValue("Num_succ", branch);
            (void)punch.setValue("Date_trav", date);
            (void)punch.setValue("Succ_rsp", branch);
            (void)punch.setValue("Num_emp", e);
            (void)punch.setValue("Num_dep", 1 + e % 20);
            (void)punch.setValue("Hrs_trav", 8.0);
            (void)punch.post();
            for (double t : {8.0 / 24, 16.0 / 24}) {
                (void)import.append();
                (void)import.setValue("Num_succ", branch);
                (void)import.setValue("Card_id", 100000 + e);
                (void)import.setValue("Date_trav", date);
                (void)import.setValue("Punch_time", t);
                (void)import.setValue("Code_val", 0);
                (void)import.setValue("Id", QStringLiteral("@"));
                (void)import.post();
            }
        }
    }
}

class PreparedFolder {
public:
    static PreparedFolder& get() {
        static PreparedFolder folder;
        return folder;
    }
    QString path() const { return m_dir.filePath("data"); }

private:
    PreparedFolder() {
        (void)db::Database::createDataFolder(path(), m_dir.filePath("export"));
        db::Database db;
        (void)db.open(path());
        db::Transaction tx(db);
        appendPeriod(db, 1);
        appendPeriod(db, 2);
        (void)tx.commit();
    }
    QTemporaryDir m_dir;
};

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::remove(to + "/" + name);
        if (!QFile::copy(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

const db::PeriodChoice kPeriod{
    .branch = 1, .firstDate = kFirstDate, .lastDate = kFirstDate.addDays(kDates - 1)};

// The deletion as it was: one transaction, one statement per table. Returns the records removed.
std::int64_t deleteInOneTransaction(db::Database& db) {
    const db::Condition period = db::Condition::between("Date_trav", kPeriod.firstDate, kPeriod.lastDate) &&
                                 db::Condition::eq("Num_succ", kPeriod.branch);
    db::Transaction tx(db);
    std::int64_t total = 0;
    for (const char* table : {"punch.DB", "Import.DB"}) {
        const db::TableDef* def = nullptr;
        std::int64_t removed = 0;
        if (db::Database::tableDef(table, &def) || db.removeWhere(*def, period, &removed))
            return -1;
        total += removed;
    }
    return tx.commit() ? -1 : total;
}

// batchRecords 0: the former one-transaction deletion.
void BM_DeleteLargePeriod(benchmark::State& state) {
    const int batchRecords = int(state.range(0));
    const QString prepared = PreparedFolder::get().path();
    QTemporaryDir work;
    std::int64_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = work.filePath("run");
        QDir(folder).removeRecursively();
        if (!copyFolder(prepared, folder)) {
            state.SkipWithError("cannot copy the prepared data folder");
            return;
        }
        db::Database db;
        if (db.open(folder)) {
            state.SkipWithError("cannot open the copy");
            return;
        }
        state.ResumeTiming();
        if (batchRecords == 0) {
            deleted = deleteInOneTransaction(db);
        } else {
            punch::DeletePunch deletion(db);
            deletion.setPeriod(kPeriod);
            deletion.setBatchRecords(batchRecords);
            deleted = deletion.run() ? deletion.punchDaysDeleted() + deletion.importsDeleted() : -1;
        }
        if (deleted != std::int64_t(kEmployees) * kDates * 3) {
            state.SkipWithError("the period was not deleted whole");
            return;
        }
    }
    state.counters["records"] = double(deleted);
    state.SetItemsProcessed(state.iterations() * deleted);
}

BENCHMARK(BM_DeleteLargePeriod)
    ->ArgName("batchRecords")
    ->Arg(0)
    ->Arg(20000)
    ->Arg(punch::DeletePunch::kDefaultBatchRecords)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

std::int64_t deleteWithDeletePunch(db::Database& db) {
    punch::DeletePunch deletion(db);
    deletion.setPeriod(kPeriod);
    return deletion.run() ? deletion.punchDaysDeleted() + deletion.importsDeleted() : -1;
}

void BM_DeleteBothStores(benchmark::State& state) {
    const QString prepared = PreparedFolder::get().path();
    QTemporaryDir work;
    double embeddedWall = 0, serverWall = 0;
    QString serverError;
    QElapsedTimer clock;
    for (auto _ : state) {
        const QString folder = work.filePath("run");
        QDir(folder).removeRecursively();
        db::Database embedded;
        if (!copyFolder(prepared, folder) || embedded.open(folder)) {
            state.SkipWithError("cannot copy the prepared data folder");
            return;
        }
        TestStore store(StoreKind::Server, work.path());
        db::Database server;
        serverError = store.skipReason();
        if (serverError.isEmpty())
            if (db::DbError e = db::Database::copyStore(prepared, store.location()))
                serverError = e.message;
        if (serverError.isEmpty())
            if (db::DbError e = server.open(store.location()))
                serverError = e.message;
        for (db::Database* db : {&embedded, &server}) {
            const bool onServer = db == &server;
            if (onServer && !serverError.isEmpty())
                continue;
            clock.start();
            const std::int64_t deleted = deleteWithDeletePunch(*db);
            (onServer ? serverWall : embeddedWall) += clock.nsecsElapsed() / 1e9;
            if (deleted != std::int64_t(kEmployees) * kDates * 3) {
                state.SkipWithError("the period was not deleted whole");
                return;
            }
        }
    }
    state.counters["embedded_ms"] = embeddedWall * 1000 / double(state.iterations());
    if (!serverError.isEmpty()) {
        state.SetLabel(qPrintable(QStringLiteral("server skipped: ") + serverError));
        return;
    }
    state.counters["server_ms"] = serverWall * 1000 / double(state.iterations());
    state.counters["server_vs_embedded"] = embeddedWall / serverWall;
}
// The copies are made inside the timed loop; the counters time the deletions alone.
BENCHMARK(BM_DeleteBothStores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
