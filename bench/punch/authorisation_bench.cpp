// The supervisors' transactions over a large pay period: 10,000 employees with 14 punch days each
// (140,000 punch days), and an authorisation record (30 extra minutes) on one punch day in ten,
// 14,000 records in all. Each run applies the same records again, as a second pass does; the
// days come back to the same values. The same pass runs on the embedded store and on a server
// copy of it (CHRONODEX_TEST_PGURL; run it through scripts/bench-server.sh) side by side in one
// run: server_vs_embedded is the ratio of their times (1 when the server is as quick). The server
// half skips without a server.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "punch/authorisation.h"
#include "punch/converttopunch.h"
#include "teststore.h"

using namespace chronodex;

namespace {

constexpr int kEmployees = 10000;
constexpr int kDays = 14;
constexpr int kEveryTenth = 10;
const QDate kFirst(2026, 3, 2);  // a Monday

// A time of day as a fraction of 24 hours, the form Punch_time takes: hm(16, 0) is 960 / 1440, or
// 0.6667.
double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// Adds one record, setting its fields by name between append() and post(). The table must be open;
// the rows become permanent with the caller's transaction.
void append(db::Table& t, std::initializer_list<std::pair<const char*, db::Value>> fields) {
    (void)t.append();
    for (const auto& [name, value] : fields)
        (void)t.setValue(QString::fromLatin1(name), value);
    (void)t.post();
}

// The last date counts as part of the period, hence kDays - 1: 14 days run from 2 to 15 March
// 2026. The employee range takes in all the numbers used here, 1000 to 10999.
const db::PeriodChoice kPeriod{.branch = 1,
                               .firstDate = kFirst,
                               .lastDate = kFirst.addDays(kDays - 1),
                               .firstEmployee = 0,
                               .lastEmployee = 999999};

// Both stores with the same contents, built once and kept for the whole process. Members are
// destroyed in reverse order, so both databases go before the server store and the temporary
// folder they depend on.
struct Stores {
    QTemporaryDir dir;
    db::Database embedded;
    std::unique_ptr<TestStore> serverStore;
    db::Database server;
    QString serverError;
    int records = 0;

    // Built on the first call, so the benchmark calls it ahead of its timed loop.
    static Stores& get() {
        static Stores stores;
        return stores;
    }

private:
    // The order matters: model, cards and punches first, then the conversion that makes punch days
    // of them, then the authorisation records that apply to those days, and last the copy to the
    // server, which thus starts from the same state.
    Stores() {
        const QString folder = dir.filePath("data");
        (void)db::Database::createDataFolder(folder);
        (void)embedded.open(folder);
        {
            // One transaction for all the rows spares a commit per row; its block ends before the
            // conversion starts on the same database.
            db::Transaction tx(embedded);
            db::Table model(embedded, "Model.DB"), card(embedded, "Card.DB"), import(embedded, "Import.DB");
            (void)model.open();
            (void)card.open();
            (void)import.open();
            append(model, {{"Num_succ", 1},     {"Model", "JOUR"},     {"Thresh_deb", 5},    {"Thresh_fin", 5},
                           {"Thresh_fin2", 5},  {"Au_deb", 15},        {"Min_pause", 15},    {"M3", 15},
                           {"M6", 30},          {"Din30", 30},         {"Din60", 60},        {"Thresh_dnr", 5},
                           {"CDin_pcn", true},  {"Deb_arrond", "Q"},   {"Fin_arrond", "Q"},  {"CCal_ret_ent", true},
                           {"CAuthorisation", true}});
            for (int e = 0; e < kEmployees; ++e)
                append(card, {{"Num_succ", 1},
                              {"Num_emp", 1000 + e},
                              {"Num_car", 50000 + e},
                              {"Succ_rsp", 1},
                              {"Model", "JOUR"},
                              {"Num_dep", 10 + e % 7},
                              {"Prenom", "Prénom"},
                              {"Nom", "Nom"}});
            // Two punches a day, in and out. The entry is at 8:12 instead of 8:00 when (e + d) is
            // a multiple of 9: employee 0 on day 0, employee 8 on day 1. Card_id matches the
            // Num_car given to the employee's card above.
            for (int d = 0; d < kDays; ++d)
                for (int e = 0; e < kEmployees; ++e)
                    for (double t : {hm(8, (e + d) % 9 == 0 ? 12 : 0), hm(16, 0)})
                        append(import, {{"Num_succ", 1},
                                        {"Card_id", 50000 + e},
                                        {"Date_trav", kFirst.addDays(d)},
                                        {"Punch_time", t},
                                        {"Code_val", 0},
                                        {"Id", "@"},
                                        {"Security", 1}});
            (void)tx.commit();
        }
        punch::ConvertToPunch conversion(embedded);
        conversion.setPeriod(kPeriod);
        // The day after the period's last date, so every day converted is already past.
        conversion.setToday(kFirst.addDays(kDays));
        (void)conversion.Convert();
        {
            db::Transaction tx(embedded);
            db::Table import(embedded, "Import.DB");
            (void)import.open();
            // The starting employee moves with the date: day 0 takes 0, 10, 20 and so on, day 3
            // takes 3, 13, 23, and day 10 starts at 0 again. Each date gets 1,000 records.
            for (int d = 0; d < kDays; ++d)
                for (int e = d % kEveryTenth; e < kEmployees; e += kEveryTenth) {
                    append(import, {{"Num_succ", 1},
                                    {"Card_id", 50000 + e},
                                    {"Date_trav", kFirst.addDays(d)},
                                    {"Punch_time", hm(16, 1)},
                                    {"Code_val", 30},
                                    {"Id", "A"},
                                    {"Security", 1},
                                    {"Super_code", 15}});
                    // Counts what was appended; the benchmark holds each pass's applied() against
                    // it.
                    ++records;
                }
            (void)tx.commit();
        }
        serverStore = std::make_unique<TestStore>(StoreKind::Server, dir.path());
        serverError = serverStore->skipReason();
        // Each step runs only if the one before left no error, so serverError keeps the first
        // reason and the server database is opened only on a complete copy.
        if (serverError.isEmpty())
            if (db::DbError e = db::Database::copyStore(folder, serverStore->location()))
                serverError = e.message;
        if (serverError.isEmpty())
            if (db::DbError e = server.open(serverStore->location()))
                serverError = e.message;
    }
};

void BM_AuthorisationBothStores(benchmark::State& state) {
    Stores& stores = Stores::get();
    double embeddedWall = 0, serverWall = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (db::Database* db : {&stores.embedded, &stores.server}) {
            const bool onServer = db == &stores.server;
            // Without a usable server its database was never opened, so only the embedded pass
            // runs.
            if (onServer && !stores.serverError.isEmpty())
                continue;
            punch::Authorisation pass(*db);
            pass.setPeriod(kPeriod);
            clock.start();
            // A pass that succeeds but applies fewer or more records than were laid down would
            // give a meaningless time, so it counts as an error too.
            if (!pass.Calculate() || pass.applied() != stores.records)
                state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 records applied: %3")
                                                   .arg(pass.applied())
                                                   .arg(stores.records)
                                                   .arg(pass.lastError())));
            (onServer ? serverWall : embeddedWall) += clock.nsecsElapsed() / 1e9;
        }
    }
    state.counters["records"] = stores.records;
    state.counters["embedded_ms"] = embeddedWall * 1000 / double(state.iterations());
    // Leaves before the ratio, as serverWall is still 0 here.
    if (!stores.serverError.isEmpty()) {
        state.SetLabel(qPrintable(QStringLiteral("server skipped: ") + stores.serverError));
        return;
    }
    state.counters["server_ms"] = serverWall * 1000 / double(state.iterations());
    // Embedded time over server time: 2 s against 4 s gives 0.5, so a higher figure means a
    // quicker server.
    state.counters["server_vs_embedded"] = embeddedWall / serverWall;
}
// Wall time, because the client's CPU time would leave out the work done in the server's process.
BENCHMARK(BM_AuthorisationBothStores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
