// Conversion of a 14-day period of 5,000 employees: four imported punches a working day each
// (about 280,000 punches in all), into punch days with their tardiness and department-hours
// records. Each run rebuilds the same period, as a recalculation does. The second case has four
// weeks of earlier punches in Import.DB as well, which a conversion must not have to read. A
// third asks for the same days as a period from year 1 to 9999.
//
// Beside each conversion runs its raw counterpart on the same store and connection: for each
// date, the same deletions, a read of the same imported punches and inserts of as many punch-day,
// tardiness and department-hours rows as the conversion wrote, all through prepared statements,
// in one transaction a date. The machine may be shared: the ratio of the two, taken side by side
// in one run, tells what the conversion itself costs whatever the load.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "db/database.h"
#include "db/sqlitebackend.h"
#include "db/table.h"
#include "punch/converttopunch.h"
#include "punch/handcorrection.h"
#include "teststore.h"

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

    Fixture(int earlierDays, int employees) {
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
        for (int e = 0; e < employees; ++e)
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
            for (int e = 0; e < employees; ++e) {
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

Fixture& fixture(int earlierDays, int employees) {
    static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& f = made[{earlierDays, employees}];
    if (!f)
        f = std::make_unique<Fixture>(earlierDays, employees);
    return *f;
}

// A prepared statement of the raw counterpart, finalized at the end.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* h, const QByteArray& sql) {
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            qFatal("cannot prepare %s: %s", sql.constData(), sqlite3_errmsg(h));
    }
    ~Statement() { sqlite3_finalize(s); }
    // Steps to the end; the number of rows read.
    int run() {
        int rows = 0, rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            qFatal("raw statement failed: %s", sqlite3_errmsg(sqlite3_db_handle(s)));
        return rows;
    }
};

const db::TableDef& tableDef(const char* file) {
    const db::TableDef* def = nullptr;
    (void)db::Database::tableDef(QString::fromLatin1(file), &def);
    return *def;
}

QByteArray insertSql(const db::TableDef& t) {
    QByteArray sql = "INSERT INTO \"" + t.sqlName.toUtf8() + "\" VALUES (NULL";
    for (int i = 0; i < t.fields.size(); ++i)
        sql += ", ?";
    return sql + ')';
}

// Binds plausible values of each field's stored kind: `n` varies the key fields.
void bindRow(sqlite3_stmt* s, const db::TableDef& t, int n, std::int64_t julianDay, double time) {
    const bool punchDays = t.fileName == QLatin1String("punch.DB");
    for (int i = 0; i < t.fields.size(); ++i) {
        // A conversion writes the hand-set fields blank, so the next one finds no correction to
        // name; the raw rows stand for its own and keep them blank too.
        if (punchDays && std::find(punch::kHandSetFields.begin(), punch::kHandSetFields.end(), i) !=
                             punch::kHandSetFields.end()) {
            sqlite3_bind_int64(s, i + 1, db::SqliteBackend::kBlankInteger);
            continue;
        }
        switch (t.fields[i].type) {
            case db::FieldType::Alpha:
                sqlite3_bind_text(s, i + 1, "JOUR", 4, SQLITE_STATIC);
                break;
            case db::FieldType::Number:
            case db::FieldType::Time:
                sqlite3_bind_double(s, i + 1, time);
                break;
            case db::FieldType::Date:
                sqlite3_bind_int64(s, i + 1, julianDay);
                break;
            default:
                sqlite3_bind_int64(s, i + 1,
                                   t.fields[i].name == QLatin1String("Num_succ") ? 1
                                   : i < 6                                       ? n
                                                                                 : 1);
                break;
        }
    }
}

// How many rows of each result table the conversion wrote for each date.
struct Written {
    int punchDays = 0, tardiness = 0, deptHours = 0;
};

std::vector<Written> writtenByDate(sqlite3* h) {
    std::vector<Written> out(kDays);
    const char* counts[] = {"SELECT COUNT(*) FROM \"punch\" WHERE \"Date_trav\" = ?",
                            "SELECT COUNT(*) FROM \"Retard\" WHERE \"Date_ret\" = ?",
                            "SELECT COUNT(*) FROM \"Hrsdept\" WHERE \"Date_per\" = ?"};
    for (int d = 0; d < kDays; ++d) {
        int* into[] = {&out[d].punchDays, &out[d].tardiness, &out[d].deptHours};
        for (int k = 0; k < 3; ++k) {
            Statement count(h, counts[k]);
            sqlite3_bind_int64(count.s, 1, kFirst.addDays(d).toJulianDay());
            if (sqlite3_step(count.s) == SQLITE_ROW)
                *into[k] = sqlite3_column_int(count.s, 0);
        }
    }
    return out;
}

// The store work of a conversion without the conversion: per date, delete the date's results,
// read the punches of the date and the next, write as many result rows as the conversion did.
void rawConvert(db::Database& database, const std::vector<Written>& written) {
    sqlite3* h = dynamic_cast<db::SqliteBackend&>(database.backend()).handle();
    const db::TableDef &punchDef = tableDef("punch.DB"), &retardDef = tableDef("Retard.DB"),
                       &hrsdeptDef = tableDef("Hrsdept.DB"), &importDef = tableDef("Import.DB");
    Statement clearPunch(h,
                         "DELETE FROM \"punch\" WHERE \"Date_trav\" = ?1 AND \"Num_succ\" = 1 AND "
                         "\"Num_emp\" BETWEEN 0 AND 999999");
    Statement clearRetard(h,
                          "DELETE FROM \"Retard\" WHERE \"Date_ret\" = ?1 AND \"Num_succ\" = 1 AND "
                          "\"Num_emp\" BETWEEN 0 AND 999999");
    Statement clearHrsdept(h,
                           "DELETE FROM \"Hrsdept\" WHERE \"Date_per\" = ?1 AND \"Num_succ\" = 1 AND "
                           "\"Num_emp\" BETWEEN 0 AND 999999");
    QByteArray select = "SELECT *";
    select +=
        " FROM \"Import\" WHERE \"Num_succ\" = 1 AND \"Id\" = '@' AND "
        "(\"Date_trav\" = ?1 OR \"Date_trav\" = ?2)";
    Statement read(h, select);
    Statement insertPunch(h, insertSql(punchDef)), insertRetard(h, insertSql(retardDef)),
        insertHrsdept(h, insertSql(hrsdeptDef));
    const int columns = int(importDef.fields.size()) + 1;
    for (int d = 0; d < kDays; ++d) {
        const std::int64_t day = kFirst.addDays(d).toJulianDay();
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (Statement* clear : {&clearPunch, &clearRetard, &clearHrsdept}) {
            sqlite3_bind_int64(clear->s, 1, day);
            clear->run();
        }
        sqlite3_bind_int64(read.s, 1, day);
        sqlite3_bind_int64(read.s, 2, day + 1);
        std::vector<double> times;
        times.reserve(size_t(written[d].punchDays) * 4);
        while (sqlite3_step(read.s) == SQLITE_ROW) {
            double sum = 0;
            for (int c = 0; c < columns; ++c)
                sum += sqlite3_column_type(read.s, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(read.s, c))
                                                                     : sqlite3_column_double(read.s, c);
            times.push_back(sqlite3_column_double(read.s, 4) + sum * 0);
        }
        sqlite3_reset(read.s);
        const struct {
            Statement* insert;
            const db::TableDef* def;
            int rows;
        } writes[] = {{&insertPunch, &punchDef, written[d].punchDays},
                      {&insertRetard, &retardDef, written[d].tardiness},
                      {&insertHrsdept, &hrsdeptDef, written[d].deptHours}};
        for (const auto& w : writes) {
            for (int n = 0; n < w.rows; ++n) {
                bindRow(w.insert->s, *w.def, 1000 + n, day,
                        times.empty() ? 0.0 : times[size_t(n) % times.size()]);
                w.insert->run();
            }
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void BM_ConvertFourteenDaysFiveThousandEmployees(benchmark::State& state) {
    const int employees = int(state.range(1));
    Fixture& f = fixture(int(state.range(0)), employees);
    sqlite3* h = dynamic_cast<db::SqliteBackend&>(f.db.backend()).handle();
    std::vector<Written> written;
    double convertWall = 0, convertCpu = 0, rawWall = 0, rawCpu = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        punch::ConvertToPunch conversion(f.db);
        conversion.setPeriod({.branch = 1,
                              .firstDate = kFirst,
                              .lastDate = kFirst.addDays(kDays - 1),
                              .firstEmployee = 0,
                              .lastEmployee = 999999});
        conversion.setToday(kFirst.addDays(kDays));
        double cpu = processSeconds();
        clock.start();
        if (!conversion.Convert() || conversion.punchDaysWritten() != kDays * employees)
            state.SkipWithError(qPrintable(conversion.lastError()));
        convertWall += clock.nsecsElapsed() / 1e9;
        convertCpu += processSeconds() - cpu;
        if (written.empty())
            written = writtenByDate(h);
        // The raw counterpart replaces the results with its own rows; the next conversion deletes
        // them again as it deletes its own.
        cpu = processSeconds();
        clock.start();
        rawConvert(f.db, written);
        rawWall += clock.nsecsElapsed() / 1e9;
        rawCpu += processSeconds() - cpu;
    }
    const double punches = double(state.iterations()) * f.punches;
    state.counters["punches"] = f.punches;
    state.counters["punches_per_s_wall"] = punches / convertWall;
    state.counters["punches_per_s_cpu"] = punches / convertCpu;
    state.counters["raw_punches_per_s_wall"] = punches / rawWall;
    state.counters["raw_punches_per_s_cpu"] = punches / rawCpu;
    state.counters["convert_vs_raw_wall"] = rawWall / convertWall;
    state.counters["convert_vs_raw_cpu"] = rawCpu / convertCpu;
    state.counters["all_punches_per_s"] = benchmark::Counter(punches * 2, benchmark::Counter::kIsRate);
}
// The arguments are the days of earlier punches already in Import.DB and the employees.
BENCHMARK(BM_ConvertFourteenDaysFiveThousandEmployees)
    ->ArgNames({"earlier_days", "employees"})
    ->Args({0, kEmployees})
    ->Args({28, kEmployees})
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
// A small period for instruction counts under callgrind (--benchmark_filter=Small).
BENCHMARK(BM_ConvertFourteenDaysFiveThousandEmployees)
    ->Name("BM_ConvertSmall")
    ->ArgNames({"earlier_days", "employees"})
    ->Args({0, 300})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same conversion on a database of a PostgreSQL server (CHRONODEX_TEST_PGURL; run it through
// scripts/bench-server.sh): the embedded fixture's tables are copied there with `store copy`.
// There is no raw counterpart; the client's share of the wall time (client_cpu_share) says how
// much of it is spent waiting for the server's answers, one round trip per statement.
struct ServerFixture {
    QTemporaryDir dir;
    TestStore store{StoreKind::Server, dir.path()};
    db::Database db;
    QString error;

    explicit ServerFixture(const QString& from) {
        error = store.skipReason();
        if (error.isEmpty())
            if (db::DbError e = db::Database::copyStore(from, store.location()))
                error = e.message;
        if (error.isEmpty())
            if (db::DbError e = db.open(store.location()))
                error = e.message;
    }
};

void BM_ConvertOnServer(benchmark::State& state) {
    const int employees = int(state.range(1));
    Fixture& source = fixture(int(state.range(0)), employees);
    static std::map<std::pair<int, int>, std::unique_ptr<ServerFixture>> made;
    std::unique_ptr<ServerFixture>& f = made[{int(state.range(0)), employees}];
    if (!f)
        f = std::make_unique<ServerFixture>(source.dir.filePath("data"));
    if (!f->error.isEmpty()) {
        state.SkipWithError(qPrintable(f->error));
        return;
    }
    double wall = 0, cpu = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        punch::ConvertToPunch conversion(f->db);
        conversion.setPeriod({.branch = 1,
                              .firstDate = kFirst,
                              .lastDate = kFirst.addDays(kDays - 1),
                              .firstEmployee = 0,
                              .lastEmployee = 999999});
        conversion.setToday(kFirst.addDays(kDays));
        const double cpuStart = processSeconds();
        clock.start();
        if (!conversion.Convert() || conversion.punchDaysWritten() != kDays * employees)
            state.SkipWithError(qPrintable(conversion.lastError()));
        wall += clock.nsecsElapsed() / 1e9;
        cpu += processSeconds() - cpuStart;
    }
    const double punches = double(state.iterations()) * source.punches;
    state.counters["punches"] = source.punches;
    state.counters["punches_per_s_wall"] = punches / wall;
    state.counters["client_cpu_share"] = cpu / wall;
}
BENCHMARK(BM_ConvertOnServer)
    ->ArgNames({"earlier_days", "employees"})
    ->Args({0, kEmployees})
    ->Args({0, 300})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Both stores side by side in one run, from 100,000 to 4,000,000 punches (56 an employee over
// the 14 days): the embedded conversion, then the same on a server copy of its store.
// server_vs_embedded is the ratio of their rates (1 when the server is as quick); both rates stay
// flat across the sizes when the cost is linear. The server half skips without a server.
void BM_ConvertBothStores(benchmark::State& state) {
    const int employees = int(state.range(0) / (4 * kDays));
    Fixture& source = fixture(0, employees);
    static std::map<int, std::unique_ptr<ServerFixture>> made;
    std::unique_ptr<ServerFixture>& server = made[employees];
    if (!server)
        server = std::make_unique<ServerFixture>(source.dir.filePath("data"));
    double embeddedWall = 0, serverWall = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (db::Database* db : {&source.db, &server->db}) {
            const bool onServer = db == &server->db;
            if (onServer && !server->error.isEmpty())
                continue;
            punch::ConvertToPunch conversion(*db);
            conversion.setPeriod({.branch = 1,
                                  .firstDate = kFirst,
                                  .lastDate = kFirst.addDays(kDays - 1),
                                  .firstEmployee = 0,
                                  .lastEmployee = 999999});
            conversion.setToday(kFirst.addDays(kDays));
            clock.start();
            if (!conversion.Convert() || conversion.punchDaysWritten() != kDays * employees)
                state.SkipWithError(qPrintable(conversion.lastError()));
            (onServer ? serverWall : embeddedWall) += clock.nsecsElapsed() / 1e9;
        }
    }
    const double punches = double(state.iterations()) * source.punches;
    state.counters["punches"] = source.punches;
    state.counters["embedded_punches_per_s"] = punches / embeddedWall;
    if (!server->error.isEmpty()) {
        state.SetLabel(qPrintable(QStringLiteral("server skipped: ") + server->error));
        return;
    }
    state.counters["server_punches_per_s"] = punches / serverWall;
    state.counters["server_vs_embedded"] = embeddedWall / serverWall;
}
BENCHMARK(BM_ConvertBothStores)
    ->ArgNames({"punches"})
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The same 14 days asked as a period from year 1 to 9999: the conversion passes over the dates
// that hold nothing, so the period costs what its data costs. Beside it in the same run, the
// exact period; centuries_vs_exact is the ratio of their wall times (1 when the walk is bounded
// by the data, tens of seconds more when every calendar date is walked).
void BM_ConvertCenturies(benchmark::State& state) {
    Fixture& f = fixture(0, int(state.range(0)));
    double centuries = 0, exact = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        for (const bool huge : {true, false}) {
            punch::ConvertToPunch conversion(f.db);
            conversion.setPeriod({.branch = 1,
                                  .firstDate = huge ? QDate(1, 1, 1) : kFirst,
                                  .lastDate = huge ? QDate(9999, 12, 31) : kFirst.addDays(kDays - 1),
                                  .firstEmployee = 0,
                                  .lastEmployee = 999999});
            conversion.setToday(kFirst.addDays(kDays));
            clock.start();
            if (!conversion.Convert())
                state.SkipWithError(qPrintable(conversion.lastError()));
            (huge ? centuries : exact) += clock.nsecsElapsed() / 1e9;
        }
    }
    state.counters["centuries_s"] = centuries / double(state.iterations());
    state.counters["exact_s"] = exact / double(state.iterations());
    state.counters["centuries_vs_exact"] = centuries / exact;
}
BENCHMARK(BM_ConvertCenturies)
    ->ArgNames({"employees"})
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
