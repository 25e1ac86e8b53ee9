// Data engine benchmarks: appends through the cursor against raw SQLite, moves and record
// numbers on a large table, key lookups, and counts under a filter. The cases named .../Server
// run the same on a PostgreSQL database of the server that CHRONODEX_TEST_PGURL names
// (scripts/bench-server.sh starts a throwaway one); without it they report an error and end.
// The cases named .../EmbeddedInReadScope make their batch of reads inside one read scope, as the
// grids, reports and lookup loops do; the others read outside any scope, each statement alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "db/database.h"
#include "db/readscope.h"
#include "db/storeaddress.h"
#include "db/table.h"
#include "teststore.h"

using namespace chronodex::db;

namespace {

constexpr int kImportRows = 1'000'000;
constexpr int kPunchDays = 1'000'000;
constexpr int kCards = 100'000;

struct ImportValues {
    int branch, card;
    QDate date;
    double time;
};

ImportValues importRow(int i) {
    return {1 + i % 4, 1000 + (i / 7) % 5000, QDate(2026, 1, 1).addDays(i / 40000), (i % 1440) / 1440.0};
}

void fillImportThroughCursor(Database& db) {
    Table t(db, "Import.DB");
    (void)t.open();
    Transaction tx(db);
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        (void)t.append();
        (void)t.setValue(0, v.branch);
        (void)t.setValue(1, v.card);
        (void)t.setValue(2, v.date);
        (void)t.setValue(3, v.time);
        (void)t.setValue(4, i);
        (void)t.setValue(5, QStringLiteral("@"));
        for (int f = 6; f < 10; ++f)
            (void)t.setValue(f, 0);
        (void)t.setValue(10, QStringLiteral("000000"));
        (void)t.setValue(11, QStringLiteral("000"));
        (void)t.setValue(12, QStringLiteral("0"));
        (void)t.setValue(13, QStringLiteral("0"));
        (void)t.post();
    }
    (void)tx.commit();
}

// The same rows with prepared statements on the SQLite C API, in the store's own layout.
void fillImportRaw(const QString& folder) {
    sqlite3* db = nullptr;
    sqlite3_open(QDir(folder).filePath(Database::kStoreFileName).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"Import\" (\"Num_succ\", \"Card_id\", \"Date_trav\", \"Punch_time\", \"Code_val\", "
        "\"Id\", \"Security\", \"DST\", \"Super_id\", \"Super_code\", \"Field10\", \"Field12\", "
        "\"Field13\", \"Field14\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &s, nullptr);
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        sqlite3_bind_int64(s, 1, v.branch);
        sqlite3_bind_int64(s, 2, v.card);
        sqlite3_bind_int64(s, 3, v.date.toJulianDay());
        sqlite3_bind_double(s, 4, v.time);
        sqlite3_bind_int64(s, 5, i);
        sqlite3_bind_text(s, 6, "@", 1, SQLITE_STATIC);
        for (int f = 7; f <= 10; ++f)
            sqlite3_bind_int64(s, f, 0);
        sqlite3_bind_text(s, 11, "000000", 6, SQLITE_STATIC);
        sqlite3_bind_text(s, 12, "000", 3, SQLITE_STATIC);
        sqlite3_bind_text(s, 13, "0", 1, SQLITE_STATIC);
        sqlite3_bind_text(s, 14, "0", 1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_AppendImportThroughCursor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        (void)Database::createDataFolder(dir.path());
        Database db;
        (void)db.open(dir.path());
        state.ResumeTiming();
        fillImportThroughCursor(db);
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_AppendImportThroughCursor)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AppendImportRawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        (void)Database::createDataFolder(dir.path());
        state.ResumeTiming();
        fillImportRaw(dir.path());
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_AppendImportRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rows in batches through the store's bulk append: COPY on the server, prepared
// inserts on the embedded store. With `bulkLoad` as a bulk load into the empty table (a store
// copy, a restore): the indexes are built after the rows are in.
void fillImportBulk(Database& db, bool bulkLoad = false) {
    const TableDef& def = *Catalogue::find(u"Import.DB");
    Transaction tx(db);
    if (bulkLoad && db.backend().beginBulkLoad(def))
        return;
    QList<Row> batch;
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        Row row;
        row.values = {v.branch,
                      v.card,
                      v.date,
                      v.time,
                      i,
                      QStringLiteral("@"),
                      0,
                      0,
                      0,
                      0,
                      QStringLiteral("000000"),
                      QStringLiteral("000"),
                      QStringLiteral("0"),
                      QStringLiteral("0")};
        batch.append(std::move(row));
        if (batch.size() == 10000 || i + 1 == kImportRows) {
            if (db.backend().insertMany(def, batch))
                return;
            batch.clear();
        }
    }
    if (bulkLoad && db.backend().endBulkLoad(def))
        return;
    (void)tx.commit();
}

// Ordinary appends with the five indexes live (`bulkLoad` false), or a bulk load.
void BM_AppendImportBulk(benchmark::State& state, StoreKind kind, bool bulkLoad) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        TestStore store(kind, dir.path());
        if (!store.skipReason().isEmpty()) {
            state.SkipWithError(store.skipReason().toUtf8().constData());
            break;
        }
        (void)Database::createDataFolder(store.location());
        Database db;
        (void)db.open(store.location());
        state.ResumeTiming();
        fillImportBulk(db, bulkLoad);
        state.PauseTiming();
        Table t(db, "Import.DB");
        (void)t.open();
        if (t.recordCount() != kImportRows)
            state.SkipWithError("not every row was appended");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK_CAPTURE(BM_AppendImportBulk, Embedded, StoreKind::Embedded, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_AppendImportBulk, Server, StoreKind::Server, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_AppendImportBulk, LoadEmbedded, StoreKind::Embedded, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_AppendImportBulk, LoadServer, StoreKind::Server, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// psql's own \copy of the same rows into the same table with the same five indexes, on a fresh
// store of the same server: the server's limit for these rows, beside BM_AppendImportBulk/Server
// in one run (--benchmark_filter=AppendImport). The rows are written to a file in COPY's text
// form first, untimed; psql's start is timed with its copy, as a user running it would see it.
QString importCopyFile(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("import.copy"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        chunk += QByteArray::number(v.branch) + '\t' + QByteArray::number(v.card) + '\t' +
                 v.date.toString(Qt::ISODate).toLatin1() + '\t' + QByteArray::number(v.time, 'g', 17) + '\t' +
                 QByteArray::number(i) + "\t@\t0\t0\t0\t0\t000000\t000\t0\t0\n";
        if (chunk.size() > (1 << 20) || i + 1 == kImportRows) {
            if (file.write(chunk) != chunk.size())
                return {};
            chunk.clear();
        }
    }
    return file.flush() ? path : QString();
}

void BM_AppendImportPsqlCopy(benchmark::State& state) {
    QTemporaryDir files;
    const QString rows = importCopyFile(files.path());
    if (rows.isEmpty()) {
        state.SkipWithError("cannot write the rows' file");
        return;
    }
    const TableDef& def = *Catalogue::find(u"Import.DB");
    QByteArray columns;
    for (const FieldDef& f : def.fields)
        columns += (columns.isEmpty() ? "\"" : ", \"") + f.name.toUtf8() + '"';
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        TestStore store(StoreKind::Server, dir.path());
        if (!store.skipReason().isEmpty()) {
            state.SkipWithError(store.skipReason().toUtf8().constData());
            break;
        }
        (void)Database::createDataFolder(store.location());
        StoreAddress address;
        (void)StoreAddress::parse(store.location(), &address);
        QStringList conninfo;
        for (const auto& [key, value] : address.connectionParams())
            conninfo << QString::fromUtf8(key + "='" + value + "'");
        QProcess psql;
        const QString copy = QStringLiteral("\\copy \"%1\" (%2) FROM '%3'")
                                 .arg(def.sqlName, QString::fromUtf8(columns), rows);
        state.ResumeTiming();
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-d"), conninfo.join(' '), QStringLiteral("-c"), copy});
        const bool done = psql.waitForFinished(-1) && psql.exitStatus() == QProcess::NormalExit &&
                          psql.exitCode() == 0;
        state.PauseTiming();
        Database db;
        (void)db.open(store.location());
        Table t(db, "Import.DB");
        (void)t.open();
        if (!done || t.recordCount() != kImportRows)
            state.SkipWithError(("psql's copy failed: " + psql.readAllStandardError()).constData());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_AppendImportPsqlCopy)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Single appends through the cursor on the server, a round trip each: fewer rows.
void BM_AppendImportThroughCursorServer(benchmark::State& state) {
    constexpr int kRows = 20000;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        TestStore store(StoreKind::Server, dir.path());
        if (!store.skipReason().isEmpty()) {
            state.SkipWithError(store.skipReason().toUtf8().constData());
            break;
        }
        (void)Database::createDataFolder(store.location());
        Database db;
        (void)db.open(store.location());
        Table t(db, "Import.DB");
        (void)t.open();
        state.ResumeTiming();
        Transaction tx(db);
        for (int i = 0; i < kRows; ++i) {
            const ImportValues v = importRow(i);
            (void)t.append();
            (void)t.setValue(0, v.branch);
            (void)t.setValue(1, v.card);
            (void)t.setValue(2, v.date);
            (void)t.setValue(3, v.time);
            (void)t.setValue(4, i);
            (void)t.setValue(5, QStringLiteral("@"));
            (void)t.post();
        }
        (void)tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AppendImportThroughCursorServer)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// One data folder with a million punch days (400 employees, 2 branches) and 100,000 cards.
// On the server the rows go in through the bulk append: a cursor's round trip per row would
// take minutes.
class LargeFolder {
public:
    static LargeFolder& get(StoreKind kind = StoreKind::Embedded) {
        static LargeFolder embedded(StoreKind::Embedded);
        if (kind == StoreKind::Embedded)
            return embedded;
        static LargeFolder server(StoreKind::Server);
        return server;
    }
    Database db;
    QDate firstDay{2024, 1, 1};
    QString skipReason;

private:
    explicit LargeFolder(StoreKind kind) : m_store(kind, m_dir.path()) {
        skipReason = m_store.skipReason();
        if (!skipReason.isEmpty())
            return;
        (void)Database::createDataFolder(m_store.location());
        (void)db.open(m_store.location());
        if (kind == StoreKind::Server)
            fillInBulk();
        else
            fillThroughCursors();
    }

    void fillInBulk() {
        Transaction tx(db);
        const TableDef& punchDef = *Catalogue::find(u"punch.DB");
        const TableDef& cardDef = *Catalogue::find(u"Card.DB");
        QList<Row> batch;
        const auto flush = [&](const TableDef& def) {
            (void)db.insertRows(def, batch);
            batch.clear();
        };
        for (int i = 0; i < kPunchDays; ++i) {
            Row row;
            row.values.resize(punchDef.fields.size());
            row.values[punchDef.fieldIndex(u"Num_succ")] = 1 + i % 2;
            row.values[punchDef.fieldIndex(u"Date_trav")] = firstDay.addDays(i / 800);
            row.values[punchDef.fieldIndex(u"Succ_rsp")] = 1 + i % 2;
            row.values[punchDef.fieldIndex(u"Num_emp")] = (i % 800) / 2;
            row.values[punchDef.fieldIndex(u"Num_dep")] = 1 + i % 5;
            row.values[punchDef.fieldIndex(u"Deb_jour")] = 0.33;
            row.values[punchDef.fieldIndex(u"Fin_jour")] = 0.7;
            row.values[punchDef.fieldIndex(u"Hrs_trav")] = 7.5;
            batch.append(std::move(row));
            if (batch.size() == 10000)
                flush(punchDef);
        }
        flush(punchDef);
        for (int i = 0; i < kCards; ++i) {
            Row row;
            row.values.resize(cardDef.fields.size());
            row.values[cardDef.fieldIndex(u"Num_succ")] = 1 + i % 2;
            row.values[cardDef.fieldIndex(u"Num_emp")] = i;
            row.values[cardDef.fieldIndex(u"Num_car")] = 100000 + i;
            row.values[cardDef.fieldIndex(u"Model")] = QStringLiteral("JOUR");
            row.values[cardDef.fieldIndex(u"Prenom")] = QStringLiteral("Prénom %1").arg(i);
            row.values[cardDef.fieldIndex(u"Nom")] = QStringLiteral("Nom %1").arg(i);
            batch.append(std::move(row));
            if (batch.size() == 10000)
                flush(cardDef);
        }
        flush(cardDef);
        (void)tx.commit();
    }

    void fillThroughCursors() {
        Transaction tx(db);
        Table punch(db, "punch.DB");
        (void)punch.open();
        for (int i = 0; i < kPunchDays; ++i) {
            (void)punch.append();
            (void)punch.setValue("Num_succ", 1 + i % 2);
            (void)punch.setValue("Date_trav", firstDay.addDays(i / 800));
            (void)punch.setValue("Succ_rsp", 1 + i % 2);
            (void)punch.setValue("Num_emp", (i % 800) / 2);
            (void)punch.setValue("Num_dep", 1 + i % 5);
            (void)punch.setValue("Deb_jour", 0.33);
            (void)punch.setValue("Fin_jour", 0.7);
            (void)punch.setValue("Hrs_trav", 7.5);
            (void)punch.post();
        }
        Table card(db, "Card.DB");
        (void)card.open();
        for (int i = 0; i < kCards; ++i) {
            (void)card.append();
            (void)card.setValue("Num_succ", 1 + i % 2);
            (void)card.setValue("Num_emp", i);
            (void)card.setValue("Num_car", 100000 + i);
            (void)card.setValue("Model", QStringLiteral("JOUR"));
            (void)card.setValue("Prenom", QStringLiteral("Prénom %1").arg(i));
            (void)card.setValue("Nom", QStringLiteral("Nom %1").arg(i));
            (void)card.post();
        }
        (void)tx.commit();
    }
    QTemporaryDir m_dir;
    TestStore m_store;
};

// The large folder of a kind, or null after telling the benchmark why there is none.
LargeFolder* largeFolder(benchmark::State& state, StoreKind kind) {
    LargeFolder& folder = LargeFolder::get(kind);
    if (folder.skipReason.isEmpty())
        return &folder;
    state.SkipWithError(folder.skipReason.toUtf8().constData());
    return nullptr;
}

// A punch window opened on the last record, then a hundred steps back with the record number.
void lastThenHundredPriorWithRecNo(Database& db, bool scoped) {
    std::optional<ReadScope> scope;
    if (scoped)
        scope.emplace(db);
    Table t(db, "punch.DB");
    (void)t.open();
    (void)t.last();
    std::int64_t sum = t.recNo();
    for (int i = 0; i < 100; ++i) {
        (void)t.prior();
        sum += t.recNo();
    }
    benchmark::DoNotOptimize(sum);
}

// The window opened again on a store that did not change meanwhile: a store that keeps a
// change mark does not count the million records again.
void BM_PunchLastThenHundredPriorWithRecNo(benchmark::State& state, StoreKind kind, bool scoped) {
    LargeFolder* folder = largeFolder(state, kind);
    if (!folder)
        return;
    for (auto _ : state)
        lastThenHundredPriorWithRecNo(folder->db, scoped);
}
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNo, Embedded, StoreKind::Embedded, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNo, EmbeddedInReadScope, StoreKind::Embedded, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNo, Server, StoreKind::Server, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same after a write to the store (another table) just before: the count is paid each time.
void BM_PunchLastThenHundredPriorWithRecNoCold(benchmark::State& state, StoreKind kind, bool scoped) {
    LargeFolder* folder = largeFolder(state, kind);
    if (!folder)
        return;
    Table codes(folder->db, "Code.db");
    (void)codes.open();
    for (auto _ : state) {
        state.PauseTiming();
        (void)codes.append();
        (void)codes.setValue("Code", 999);
        (void)codes.post();
        (void)codes.remove();
        state.ResumeTiming();
        lastThenHundredPriorWithRecNo(folder->db, scoped);
    }
}
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNoCold, Embedded, StoreKind::Embedded, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNoCold, EmbeddedInReadScope, StoreKind::Embedded, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchLastThenHundredPriorWithRecNoCold, Server, StoreKind::Server, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Key lookups on one cursor, as a conversion makes them for its whole run: the cursor lives
// across the runs of the case and has looked up cards first, so that a server store's one read of
// the cards is not in the timing; BM_CardLookupTenThousandOnNewCursor shows that cost.
void BM_CardLookupByCardNumber(benchmark::State& state, StoreKind kind, bool scoped) {
    LargeFolder* folder = largeFolder(state, kind);
    if (!folder)
        return;
    static std::map<StoreKind, std::unique_ptr<Table>> cursors;
    std::unique_ptr<Table>& t = cursors[kind];
    if (!t) {
        t = std::make_unique<Table>(folder->db, "Card.DB");
        (void)t->open();
        (void)t->setIndexName("ixCardNumCar");
        for (int n = 0; n < 10'000; ++n)
            (void)t->findKey({1 + n % 2, 100000 + n});
    }
    std::mt19937 random(7);
    std::int64_t found = 0;
    std::optional<ReadScope> scope;
    if (scoped)
        scope.emplace(folder->db);
    for (auto _ : state) {
        const int i = int(random() % kCards);
        found += t->findKey({1 + i % 2, 100000 + i});
    }
    if (found != state.iterations())
        state.SkipWithError("a card was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CardLookupByCardNumber, Embedded, StoreKind::Embedded, false);
BENCHMARK_CAPTURE(BM_CardLookupByCardNumber, EmbeddedInReadScope, StoreKind::Embedded, true);
BENCHMARK_CAPTURE(BM_CardLookupByCardNumber, Server, StoreKind::Server, false)->UseRealTime();

// Ten thousand lookups on a new cursor: on a server store, round trips until they have cost
// about what one read of the 100,000 cards costs, then that read, which answers the rest.
void BM_CardLookupTenThousandOnNewCursor(benchmark::State& state, StoreKind kind, bool scoped) {
    LargeFolder* folder = largeFolder(state, kind);
    if (!folder)
        return;
    constexpr int kLookups = 10'000;
    std::int64_t found = 0;
    for (auto _ : state) {
        std::optional<ReadScope> scope;
        if (scoped)
            scope.emplace(folder->db);
        Table t(folder->db, "Card.DB");
        (void)t.open();
        (void)t.setIndexName("ixCardNumCar");
        for (int n = 0; n < kLookups; ++n) {
            const int i = int((n * 7919LL) % kCards);
            found += t.findKey({1 + i % 2, 100000 + i});
        }
    }
    if (found != kLookups * state.iterations())
        state.SkipWithError("a card was not found");
    state.SetItemsProcessed(kLookups * state.iterations());
}
BENCHMARK_CAPTURE(BM_CardLookupTenThousandOnNewCursor, Embedded, StoreKind::Embedded, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardLookupTenThousandOnNewCursor, EmbeddedInReadScope, StoreKind::Embedded, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardLookupTenThousandOnNewCursor, Server, StoreKind::Server, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PunchCountFourteenDaysOneBranch(benchmark::State& state, StoreKind kind) {
    LargeFolder* found = largeFolder(state, kind);
    if (!found)
        return;
    LargeFolder& folder = *found;
    Table t(folder.db, "punch.DB");
    (void)t.open();
    int week = 0;
    for (auto _ : state) {
        const QDate from = folder.firstDay.addDays(7 * (week++ % 150));
        (void)t.setFilter(Condition::between("Date_trav", from, from.addDays(13)) &&
                          Condition::eq("Num_succ", 1));
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK_CAPTURE(BM_PunchCountFourteenDaysOneBranch, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchCountFourteenDaysOneBranch, Server, StoreKind::Server)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A report's walk: a filter on the responsible branch and two weeks, in employee order, which
// is another index than the one the filter would pick.
void BM_PunchWalkFilteredInEmployeeOrder(benchmark::State& state, StoreKind kind, bool scoped) {
    LargeFolder* found = largeFolder(state, kind);
    if (!found)
        return;
    LargeFolder& folder = *found;
    Table t(folder.db, "punch.DB");
    (void)t.open();
    (void)t.setIndexName("ixPunchNumEmp");
    (void)t.setFilter(
        Condition::eq("Succ_rsp", 1) &&
        Condition::between("Date_trav", folder.firstDay.addDays(140), folder.firstDay.addDays(153)));
    std::int64_t rows = 0;
    for (auto _ : state) {
        std::optional<ReadScope> scope;
        if (scoped)
            scope.emplace(folder.db);
        for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
            ++rows;
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK_CAPTURE(BM_PunchWalkFilteredInEmployeeOrder, Embedded, StoreKind::Embedded, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchWalkFilteredInEmployeeOrder, EmbeddedInReadScope, StoreKind::Embedded, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PunchWalkFilteredInEmployeeOrder, Server, StoreKind::Server, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
