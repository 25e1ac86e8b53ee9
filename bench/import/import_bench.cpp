// Punch data file import: a file of 1,000,000 lines into an empty Import.DB, beside raw prepared
// appends of the same rows into the same table with the same indexes, on the same connection, in
// the same run; and the same file again, when every line is a duplicate and goes to the reject
// file. The machine may be shared: the ratio of the two rates, taken side by side, is the figure
// that holds from one run to the next.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "clock/punchrecord.h"
#include "db/database.h"
#include "db/sqlitebackend.h"
#include "db/storeaddress.h"
#include "import/importdatafile.h"
#include "teststore.h"

using namespace chronodex::clock;

using namespace chronodex;

namespace {

constexpr int kLines = 1'000'000;

// What a line of the data file becomes in the store; the other fields are the same on every line.
struct StoredPunch {
    int card;
    std::int64_t julianDay;
    double time;  // fraction of a day
};

// 5,000 cards of one branch, four punches a day over 50 days, in the order a clock gives them.
struct Punches {
    QByteArray file;
    std::vector<StoredPunch> rows;
};

Punches punches(int lines) {
    Punches out;
    out.file.reserve(qsizetype(lines) * 60);
    out.rows.reserve(size_t(lines));
    const QDate first(2026, 1, 5);
    int line = 0;
    for (int day = 0; line < lines; ++day) {
        const QDate date = first.addDays(day);
        const QByteArray dateText = date.toString(QStringLiteral("yyMMdd")).toLatin1();
        for (int punch = 0; punch < 4 && line < lines; ++punch) {
            for (int card = 0; card < 5000 && line < lines; ++card, ++line) {
                const int minutes = 7 * 60 + punch * 150 + card % 13;
                PunchRecord r;
                r.kind = "@";
                r.branch = "1";
                r.date = dateText;
                r.time = QByteArray::number(minutes / 60 * 100 + minutes % 60).rightJustified(4, '0');
                r.dst = "0";
                r.superId = "0";
                r.cardId = QByteArray::number(10000 + card);
                r.superCode = "0";
                r.codeVal = "0";
                out.file += r.dataFileLine();
                out.rows.push_back({10000 + card, date.toJulianDay(), minutes / 1440.0});
            }
        }
    }
    return out;
}

// The data file and its rows, made once for each size before any timing.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    std::vector<StoredPunch> rows;

    explicit Fixture(int lines) {
        Punches p = punches(lines);
        file = dir.filePath(QStringLiteral("punches-%1.dat").arg(lines));
        QFile f(file);
        (void)f.open(QIODevice::WriteOnly);
        f.write(p.file);
        rows = std::move(p.rows);
    }
};

Fixture& fixture(int lines) {
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture>& f = made[lines];
    if (!f)
        f = std::make_unique<Fixture>(lines);
    return *f;
}

// A new data folder for each run, so that no run inherits another's free pages.
struct DataFolder {
    QTemporaryDir dir;
    db::Database db;

    DataFolder() {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
    }

    bool importFile(import::ImportDataFile& importer, const QString& file) {
        importer.setRejectFilePath(dir.filePath("Reject.dat"));
        return importer.ImportData(file);
    }
};

// The counterpart: one prepared INSERT on the store's own connection, each row's values bound as
// the store keeps them, a commit every `batch` rows or, with `batchMs`, after so many milliseconds
// of work, looked at every 1,024 rows (the importer's rule: another writer waits at most that
// long). Returns false when a statement fails.
bool rawAppend(db::Database& database, const std::vector<StoredPunch>& rows, int batch, int batchMs) {
    const db::TableDef* def = nullptr;
    if (db::Database::tableDef(QStringLiteral("Import.DB"), &def))
        return false;
    sqlite3* h = dynamic_cast<db::SqliteBackend&>(database.backend()).handle();
    QByteArray sql = "INSERT INTO \"" + def->sqlName.toUtf8() + "\" (";
    for (int i = 0; i < def->fields.size(); ++i)
        sql += (i ? ", \"" : "\"") + def->fields[i].name.toUtf8() + '"';
    sql += ") VALUES (?";
    for (int i = 1; i < def->fields.size(); ++i)
        sql += ", ?";
    sql += ')';
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    int inBatch = 0;
    QElapsedTimer age;
    age.start();
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        const StoredPunch& r = rows[i];
        sqlite3_bind_int64(s, 1, 1);
        sqlite3_bind_int64(s, 2, r.card);
        sqlite3_bind_int64(s, 3, r.julianDay);
        sqlite3_bind_double(s, 4, r.time);
        sqlite3_bind_int64(s, 5, 0);
        sqlite3_bind_text(s, 6, "@", 1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 7, 1);
        for (int f = 8; f <= 10; ++f)
            sqlite3_bind_int64(s, f, 0);
        for (int f = 11; f <= 14; ++f)
            sqlite3_bind_text(s, f, "", 0, SQLITE_STATIC);
        ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        ++inBatch;
        if (ok && (inBatch == batch || (batchMs > 0 && inBatch % 1024 == 0 && age.hasExpired(batchMs)))) {
            inBatch = 0;
            age.start();
            ok = sqlite3_exec(h, "COMMIT; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ok = sqlite3_exec(h, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_finalize(s);
    return ok;
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Arguments: the lines of the file, and the lines per transaction (0: the importer's own rule of
// 1,000,000 lines or five seconds, which the raw appends then follow too). Each iteration runs
// the raw appends and the import
// into fresh data folders, one after the other; the rates are those of the timed parts, and
// import_vs_raw is the import's rate over the raw rate, over all iterations.
void BM_ImportBesideRawAppend(benchmark::State& state) {
    const int lines = int(state.range(0));
    const int batch = int(state.range(1));
    const Fixture& f = fixture(lines);
    double rawSeconds = 0, importSeconds = 0, rawCpu = 0, importCpu = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        {
            DataFolder raw;
            const double cpu = processSeconds();
            clock.start();
            if (!rawAppend(raw.db, f.rows, batch > 0 ? batch : 1'000'000, batch > 0 ? 0 : 5000))
                state.SkipWithError("the raw appends failed");
            rawSeconds += clock.nsecsElapsed() / 1e9;
            rawCpu += processSeconds() - cpu;
        }
        DataFolder folder;
        import::ImportDataFile importer(folder.db);
        if (batch > 0) {
            importer.setBatchSize(batch);
            importer.setBatchTime(3'600'000);
        }
        const double cpu = processSeconds();
        clock.start();
        if (!folder.importFile(importer, f.file) || importer.imported() != lines)
            state.SkipWithError(qPrintable(importer.lastError()));
        importSeconds += clock.nsecsElapsed() / 1e9;
        importCpu += processSeconds() - cpu;
    }
    const double rows = double(state.iterations()) * lines;
    state.counters["raw_rows_per_s"] = rows / rawSeconds;
    state.counters["import_lines_per_s"] = rows / importSeconds;
    state.counters["import_vs_raw"] = rawSeconds / importSeconds;
    // The processor time of each side: what the load of other programs disturbs least.
    state.counters["import_vs_raw_cpu"] = rawCpu / importCpu;
    state.counters["lines_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportBesideRawAppend)
    ->ArgNames({"lines", "batch"})
    ->Args({kLines, 0})
    ->Args({kLines, kLines})
    ->Args({kLines, 200'000})
    ->Args({kLines, 20'000})
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();
// A small file for instruction counts under callgrind (--benchmark_filter=Small).
BENCHMARK(BM_ImportBesideRawAppend)
    ->Name("BM_ImportBesideRawAppendSmall")
    ->ArgNames({"lines", "batch"})
    ->Args({50'000, 50'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same file of 1,000,000 lines imported into a store on a PostgreSQL server
// (CHRONODEX_TEST_PGURL; run it through scripts/bench-server.sh), beside psql's own \copy of the
// same rows into the same table with the same indexes of another fresh store of that server.
// import_vs_psql_copy is the ratio of the two rates; psql's start is timed with its copy.
void BM_ImportOnServerBesidePsqlCopy(benchmark::State& state) {
    const Fixture& f = fixture(kLines);
    const db::TableDef* def = nullptr;
    if (db::Database::tableDef(QStringLiteral("Import.DB"), &def)) {
        state.SkipWithError("no Import.DB");
        return;
    }
    // The rows as the importer stores them, in COPY's text form: the fields it leaves blank are
    // the empty text on the server.
    const QString copyFile = f.dir.filePath(QStringLiteral("rows.copy"));
    {
        QFile out(copyFile);
        QByteArray text;
        for (const StoredPunch& r : f.rows)
            text += "1\t" + QByteArray::number(r.card) + '\t' +
                    QDate::fromJulianDay(r.julianDay).toString(Qt::ISODate).toLatin1() + '\t' +
                    QByteArray::number(r.time, 'g', 17) + "\t0\t@\t1\t0\t0\t0\t\t\t\t\n";
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
            state.SkipWithError("cannot write the rows' file");
            return;
        }
    }
    QByteArray columns;
    for (const db::FieldDef& field : def->fields)
        columns += (columns.isEmpty() ? "\"" : ", \"") + field.name.toUtf8() + '"';
    double importSeconds = 0, copySeconds = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        QTemporaryDir dir;
        TestStore copied(StoreKind::Server, dir.path());
        TestStore imported(StoreKind::Server, dir.path());
        if (!copied.skipReason().isEmpty()) {
            state.SkipWithError(qPrintable(copied.skipReason()));
            return;
        }
        (void)db::Database::createDataFolder(copied.location());
        (void)db::Database::createDataFolder(imported.location());
        db::StoreAddress address;
        (void)db::StoreAddress::parse(copied.location(), &address);
        QStringList conninfo;
        for (const auto& [key, value] : address.connectionParams())
            conninfo << QString::fromUtf8(key + "='" + value + "'");
        QProcess psql;
        clock.start();
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), conninfo.join(' '), QStringLiteral("-c"),
                    QStringLiteral("\\copy \"%1\" (%2) FROM '%3'")
                        .arg(def->sqlName, QString::fromUtf8(columns), copyFile)});
        const bool copiedAll =
            psql.waitForFinished(-1) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0;
        copySeconds += clock.nsecsElapsed() / 1e9;
        if (!copiedAll) {
            state.SkipWithError(("psql's copy failed: " + psql.readAllStandardError()).constData());
            return;
        }
        db::Database store;
        (void)store.open(imported.location());
        import::ImportDataFile importer(store);
        importer.setRejectFilePath(dir.filePath("Reject.dat"));
        clock.start();
        if (!importer.ImportData(f.file) || importer.imported() != kLines)
            state.SkipWithError(qPrintable(importer.lastError()));
        importSeconds += clock.nsecsElapsed() / 1e9;
    }
    const double rows = double(state.iterations()) * kLines;
    state.counters["import_lines_per_s"] = rows / importSeconds;
    state.counters["psql_copy_rows_per_s"] = rows / copySeconds;
    state.counters["import_vs_psql_copy"] = copySeconds / importSeconds;
}
BENCHMARK(BM_ImportOnServerBesidePsqlCopy)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportDuplicates(benchmark::State& state) {
    const Fixture& f = fixture(kLines);
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<DataFolder>();
        import::ImportDataFile first(folder->db);
        (void)folder->importFile(first, f.file);
        state.ResumeTiming();
        import::ImportDataFile importer(folder->db);
        if (!folder->importFile(importer, f.file) || importer.refused() != kLines)
            state.SkipWithError("the second import did not refuse every line");
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportDuplicates)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
