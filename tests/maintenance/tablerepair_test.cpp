/*
 * Damages the store of a freshly set up demo installation, runs verification and repair on it, and
 * checks the log lines, the repair outcome, the copy of the store and the rows left. The same
 * cases run on an embedded SQLite file and on a PostgreSQL server where the damage is possible on
 * both. Most go the same way: SetUp builds the store, SQL or a broken page damages it, run()
 * repairs it and leaves its results in m_outcome and m_storeCopy, and row counts are then read
 * over a separate connection. The last case does this through the command line program instead.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

#include "core/installationsetup.h"
#include "damagedstore.h"
#include "db/aliasstore.h"
#include "db/catalogue.h"
#include "fileio/leftoverfiles.h"
#include "maintenance/repairlog.h"
#include "maintenance/tablerepair.h"
#include "testpaths.h"
#include "teststore.h"

using namespace chronodex;
namespace store = chronodex::testing;

namespace {

// Closes the log, also when the run stops early at a table it cannot check.
const QString kTerminated = QStringLiteral("Vérification/Réparation terminée");

// The base SetUp creates the store from m_kind, so a derived fixture has to set m_kind first and
// call the base afterwards.
class TableRepairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<TestStore>(m_kind, m_dir.path());
        if (!m_store->skipReason().isEmpty())
            GTEST_SKIP() << m_store->skipReason().toStdString();
        // The copy of a store on a server goes beside the settings file.
        qputenv("CHRONODEX_CONFIG", m_dir.filePath("chronodex.ini").toUtf8());
        // Settings go to the same file that CHRONODEX_CONFIG names, so a program started by a case
        // is pointed at them too.
        db::AliasStore aliases(m_dir.filePath("chronodex.ini"));
        core::InstallationSetup setup;
        setup.dataFolder = folder();
        setup.exportFolder = m_dir.filePath("export");
        setup.demo = true;
        // A given date instead of the clock, so that the setup works from the same day in every
        // run.
        setup.today = QDate(2026, 12, 15);
        QStringList report;
        // run gives something true on failure, hence the negated check; the same holds for
        // CheckAllTables and the database calls below.
        ASSERT_FALSE(setup.run(aliases, &report));
    }
    // The data folder, or the address of the store on the server.
    QString folder() const { return m_store->location(); }
    // Where the copy is expected: inside the data folder for the embedded store, beside the
    // settings file for a server, which has no folder of its own to hold it.
    QString copyFolder() const {
        return m_kind == StoreKind::Server ? m_dir.filePath("Backup") : QDir(folder()).filePath("Backup");
    }

    // Verifies the whole store and returns the log. attach comes first because it installs the
    // log's own OnRepairTable; the wrapper then keeps the outcome for the checks and passes the
    // call on, so the log stays complete. It captures locals by reference, which is fine only
    // because repair does not outlive this function. A damaged or busy table is no error of
    // CheckAllTables: it must report none in those cases too.
    QStringList run(bool repairDamaged = true, int waitMs = 5000) {
        maintenance::TableRepair repair;
        repair.setDataFolder(folder());
        repair.setBusyWaitMs(waitMs);
        maintenance::RepairLog log;
        log.attach(repair, repairDamaged);
        const auto onRepair = repair.OnRepairTable;
        repair.OnRepairTable = [&](const QString& table, const maintenance::RepairOutcome& outcome) {
            m_outcome = outcome;
            onRepair(table, outcome);
        };
        EXPECT_FALSE(repair.CheckAllTables());
        m_storeCopy = repair.storeCopy();
        log.finished();
        return log.lines();
    }

    // The log of a run that finds nothing wrong: an OK line and an empty line for each table, then
    // the closing line, so three tables would give seven lines. Tables marked dbase in the
    // catalogue have no line.
    static QStringList soundLog() {
        QStringList lines;
        for (const db::TableDef& t : db::Catalogue::tables())
            if (!t.dbase)
                lines << QStringLiteral("Table : %1 ...  OK").arg(t.fileName) << QString();
        return lines << kTerminated;
    }

    StoreKind m_kind = StoreKind::Embedded;
    // Declared before m_store, so the folder still exists while the store in it is being
    // destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store;
    // The last repair reported. A run that repairs nothing leaves it as it was, whereas
    // m_storeCopy is set anew by each run.
    maintenance::RepairOutcome m_outcome;
    QString m_storeCopy;
};

TEST_F(TableRepairTest, SoundFolderGivesOneOkLinePerTable) {
    EXPECT_EQ(run(), soundLog());
    EXPECT_TRUE(m_storeCopy.isEmpty()) << "no copy is taken when nothing is rebuilt";
}

// Damage done behind the data engine's back, on each store the way it can happen there: on the
// embedded store a torn page as well, on a server a table, column or index changed by hand.
struct Damage {
    // Becomes part of the GoogleTest name, so it must hold no spaces or punctuation.
    const char* name;
    const char* table;  // file name
    const char* sql;    // run on the embedded store; null: corrupt the tree `tree`
    const char* tree;
    const char* serverSql;  // run on the server; null: no such damage there
    // Run on both stores, so it has to be SQL that SQLite and PostgreSQL both accept.
    const char* countSql;
    qint64 rowsAfter;
    // Rows the rebuild cannot keep; above zero, the file of refused rows is checked as well.
    int refused;
};

class DamagedTable : public TableRepairTest,
                     public ::testing::WithParamInterface<std::tuple<Damage, StoreKind>> {
protected:
    void SetUp() override {
        m_kind = std::get<1>(GetParam());
        TableRepairTest::SetUp();
    }
};

TEST_P(DamagedTable, IsFoundRepairedAndSoundAfterwards) {
    const Damage d = std::get<0>(GetParam());
    if (m_kind == StoreKind::Server) {
        if (!d.serverSql)
            GTEST_SKIP() << "the server keeps its own pages sound";
        ASSERT_TRUE(store::onStore(folder(), d.serverSql));
    } else if (d.sql) {
        ASSERT_TRUE(store::onStore(folder(), d.sql));
    } else {
        ASSERT_TRUE(store::corruptTree(folder(), d.tree));
    }

    // The outcome and copy checked below come from this run; the second run further down finds
    // nothing to rebuild and clears the path of the copy.
    const QStringList lines = run();
    const QString damagedLine =
        QStringLiteral("Table : %1 ...  est endommagée. Réparation en cours ... Table reparée !")
            .arg(d.table);
    ASSERT_TRUE(lines.contains(damagedLine)) << qPrintable(lines.join('\n')) << qPrintable(m_outcome.error);
    EXPECT_EQ(lines.last(), kTerminated);
    EXPECT_EQ(m_outcome.status, maintenance::RepairStatus::Repaired) << qPrintable(m_outcome.error);
    EXPECT_EQ(m_outcome.rowsRefused, d.refused);
    EXPECT_EQ(store::countRows(folder(), d.countSql), d.rowsAfter);
    EXPECT_TRUE(QFile::exists(m_storeCopy)) << "the store is copied before anything is rebuilt";
    // The trailing star also catches a journal beside the temporary file, as in "x.part-journal",
    // and QDir::Hidden catches names that begin with a dot.
    EXPECT_EQ(QDir(copyFolder()).entryList({"*.part*"}, QDir::Files | QDir::Hidden), QStringList())
        << "the copy is written under a temporary name that goes once it is whole";
    EXPECT_TRUE(m_storeCopy.startsWith(copyFolder() + '/')) << qPrintable(m_storeCopy);
    if (d.refused) {
        // The refused rows are named in the log and kept in a file that `load` reads back.
        ASSERT_FALSE(m_outcome.keyviolFile.isEmpty());
        EXPECT_TRUE(lines.join('\n').contains(m_outcome.keyviolFile));
        QFile keyviol(m_outcome.keyviolFile);
        ASSERT_TRUE(keyviol.open(QIODevice::ReadOnly));
        // trimmed drops the final line end, which would otherwise add an empty entry. What is left
        // is the header and one line per refused row: two lines for the duplicate card.
        const QList<QByteArray> rows = keyviol.readAll().trimmed().split('\n');
        EXPECT_EQ(rows.size(), 1 + d.refused);
        EXPECT_TRUE(rows.first().startsWith("Num_succ,"));
        EXPECT_TRUE(rows.last().contains("Double")) << "the later row of the repeated key is refused";
    }

    // The next run finds every table sound, and so does the store's check of the whole file.
    EXPECT_EQ(run(), soundLog());
    // SQLite's integrity check gives the single row 'ok' for a sound file, so any other row counts
    // as a remaining fault.
    if (m_kind == StoreKind::Embedded) {
        EXPECT_EQ(store::countRows(
                      folder(), "SELECT COUNT(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"),
                  0);
    }
}

// Six kinds of damage on two stores make twelve cases, one of them skipped: the corrupt page has
// no server statement. The duplicate card needs the unique index gone first, then a copy of card
// 100 under a new row id; of the 41 rows, the 40 not named 'Double' must remain and one is
// refused. A dropped column comes back without its old values: all four departments then hold the
// smallest 64-bit integer in it. A dropped table comes back empty, so zero rows are expected.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedTable,
    ::testing::Combine(
        ::testing::Values(
            Damage{"DuplicateUnderDroppedUniqueIndex", "Card.DB",
                   "DROP INDEX \"Card$primary\";"
                   "CREATE TEMP TABLE twin AS SELECT * FROM \"Card\" WHERE \"Num_emp\" = 100;"
                   "UPDATE twin SET \"_rid\" = NULL, \"Prenom\" = 'Double';"
                   "INSERT INTO \"Card\" SELECT * FROM twin;",
                   nullptr,
                   "DROP INDEX \"Card$primary\";"
                   "CREATE TEMP TABLE twin AS SELECT * FROM \"Card\" WHERE \"Num_emp\" = 100;"
                   "UPDATE twin SET \"_rid\" = \"_rid\" + 100000, \"Prenom\" = 'Double';"
                   "INSERT INTO \"Card\" SELECT * FROM twin;",
                   "SELECT COUNT(*) FROM \"Card\" WHERE \"Prenom\" <> 'Double'", 40, 1},
            Damage{"CorruptIndexPage", "Departement.db", nullptr, "Departement$primary", nullptr,
                   "SELECT COUNT(*) FROM \"Departement\"", 4, 0},
            Damage{"MissingIndex", "Departement.db", "DROP INDEX \"Departement$primary\";", nullptr,
                   "DROP INDEX \"Departement$primary\";", "SELECT COUNT(*) FROM \"Departement\"", 4, 0},
            Damage{"IndexOfOtherFields", "Code.db",
                   "DROP INDEX \"Code$primary\";"
                   "CREATE UNIQUE INDEX \"Code$primary\" ON \"Code\" (\"_rid\");",
                   nullptr,
                   "DROP INDEX \"Code$primary\";"
                   "CREATE UNIQUE INDEX \"Code$primary\" ON \"Code\" (\"_rid\");",
                   "SELECT COUNT(*) FROM \"Code\"", 3, 0},
            Damage{"MissingColumn", "Departement.db", "ALTER TABLE \"Departement\" DROP COLUMN \"CExclude\";",
                   nullptr, "ALTER TABLE \"Departement\" DROP COLUMN \"CExclude\";",
                   "SELECT COUNT(*) FROM \"Departement\" WHERE \"CExclude\" = -9223372036854775808", 4, 0},
            Damage{"MissingTable", "Budget.db", "DROP TABLE \"Budget\";", nullptr, "DROP TABLE \"Budget\";",
                   "SELECT COUNT(*) FROM \"Budget\"", 0, 0}),
        ::testing::Values(StoreKind::Embedded, StoreKind::Server)),
    [](const ::testing::TestParamInfo<std::tuple<Damage, StoreKind>>& info) {
        // The kind is added to the name because each damage runs on both stores and GoogleTest
        // needs names that differ.
        return std::string(std::get<0>(info.param).name) + storeKindName(std::get<1>(info.param));
    });

// A run killed while it copied the store leaves the copy's temporary file and its journal: the
// next run removes them, but not the copy that a run still going is writing.
class KilledRepairCopy : public TableRepairTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        m_kind = GetParam();
        TableRepairTest::SetUp();
    }
};

TEST_P(KilledRepairCopy, IsRemovedByTheNextRun) {
    ASSERT_TRUE(QDir().mkpath(copyFolder()));
    const QDir copies(copyFolder());
    // This file and its journal stand for the killed run; the next one differs only in being held
    // open and marked in use during the run.
    const QString killed = copies.filePath("chronodex-20261214-235959.sqlite.0a1b2c3d.part");
    const QString running = copies.filePath("chronodex-20261215-000001.sqlite.4e5f6a7b.part");
    for (const QString& file :
         {killed, killed + "-journal", running, copies.filePath("chronodex-20261214-235959.sqlite")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // The descriptor stays open until run() is over, as it would in a run still going; closing it
    // earlier could give up the mark. O_CLOEXEC keeps it out of programs started meanwhile.
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(fileio::LeftoverFiles::markInUse(held));
    // Some table has to be damaged, as a run with nothing to rebuild takes no copy.
    ASSERT_TRUE(store::onStore(folder(), "DROP TABLE \"Budget\";"));
    run();
    ::close(held);
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_FALSE(QFile::exists(killed + "-journal"));
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_TRUE(QFile::exists(copies.filePath("chronodex-20261214-235959.sqlite"))) << "a whole copy stays";
    EXPECT_TRUE(QFile::exists(m_storeCopy));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KilledRepairCopy, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const auto& info) { return storeKindName(info.param); });

// A column of another type cannot be rebuilt in place on the server without guessing at its
// values: the clerk is told that the table is still damaged, and nothing is changed.
class ServerTableRepair : public TableRepairTest {
protected:
    void SetUp() override {
        m_kind = StoreKind::Server;
        TableRepairTest::SetUp();
    }
};

TEST_F(ServerTableRepair, ColumnOfAnotherTypeIsReportedNotRepaired) {
    // The index is dropped as well, though it could be rebuilt by itself: that it is still missing
    // at the end shows that a failed repair leaves no half of its work behind.
    ASSERT_TRUE(store::onStore(folder(),
                               "DROP INDEX \"Departement$primary\";"
                               "ALTER TABLE \"Departement\" ALTER COLUMN \"Nom_dep\" TYPE varchar(30);"));
    // The lines are joined before the search because contains on the list would need a whole line
    // to match, and here only its beginning is fixed.
    const QStringList lines = run();
    EXPECT_TRUE(
        lines.join('\n').contains("Table : Departement.db ...  est endommagée. Réparation en cours ..."))
        << qPrintable(lines.join('\n'));
    EXPECT_EQ(m_outcome.status, maintenance::RepairStatus::Failed);
    EXPECT_TRUE(m_outcome.error.contains("Nom_dep")) << qPrintable(m_outcome.error);
    EXPECT_EQ(
        store::countRows(folder(), "SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'Departement$primary'"),
        0)
        << "the rebuild that failed changed nothing";
}

TEST_F(TableRepairTest, WithoutRepairADamagedTableIsOnlyReported) {
    ASSERT_TRUE(store::onStore(folder(), "DROP INDEX \"Departement$primary\";"));
    // Repair is switched off, so the missing index must still be missing afterwards and no copy
    // may have been taken.
    const QStringList lines = run(false);
    EXPECT_TRUE(lines.contains(QStringLiteral("Table : Departement.db ...  est endommagée.")))
        << qPrintable(lines.join('\n'));
    EXPECT_TRUE(m_storeCopy.isEmpty());
    EXPECT_EQ(
        store::countRows(folder(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Departement$primary'"),
        0);
}

TEST_F(TableRepairTest, TableHeldByAWriterInAnotherProgramStopsTheRun) {
    // The writer holds its transaction until its destructor closes the other program's input at
    // the end of the case, thus for the whole run.
    store::StoreWriter writer;
    ASSERT_TRUE(writer.start(folder()));
    const QStringList expected = {QStringLiteral("Table : System.db ... "),
                                  QStringLiteral(" Impossible de vérifier .Probablement en utilisation ..."),
                                  kTerminated};
    // 200 ms instead of the usual 5 seconds keeps the case short, as the writer does not let go in
    // the meantime. The list is compared whole: no table after System.db may be mentioned.
    EXPECT_EQ(run(true, 200), expected);
}

// A store file comes from outside too (a restored archive, a copied folder): index names made
// to break out of their quotes, with semicolons and comment marks, are read as the names they are.
// Verification names them as they are, the repair makes the table what the catalogue says, and no
// other table or index is touched.
class CraftedIndexNames : public TableRepairTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        m_kind = GetParam();
        TableRepairTest::SetUp();
    }
};

const char* const kCraftedIndexes =
    "CREATE INDEX \"Departement$primary\"\"; DROP TABLE \"\"Card\"\"; --\" ON \"Departement\" (\"Nom_dep\");"
    "CREATE INDEX \"x\"\") /* ; */ --'\" ON \"Departement\" (\"CExclude\");";

TEST_P(CraftedIndexNames, AreNamedAsTheyAreAndTheRepairTouchesNothingElse) {
    ASSERT_TRUE(store::onStore(folder(), kCraftedIndexes));
    const bool server = m_kind == StoreKind::Server;
    const char* const cardCount = "SELECT COUNT(*) FROM \"Card\"";
    // Rows and indexes of Card are counted before the repair and again at the end, since Card is
    // the table the first name mentions.
    const qint64 cards = store::countRows(folder(), cardCount);
    ASSERT_GT(cards, 0);
    const char* const cardIndexes = server ? "SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'Card'"
                                           : "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'Card'";
    const qint64 cardIndexCount = store::countRows(folder(), cardIndexes);

    if (!server) {
        // The check is called directly to see its findings, which the log does not show. The block
        // ends the connection before run() opens the store.
        db::Database db;
        ASSERT_FALSE(db.openForMaintenance(folder()));
        db::TableCheck check;
        ASSERT_FALSE(db.checkTableStorage(*db::Catalogue::find(u"Departement.db"), 5000, &check));
        EXPECT_EQ(check.status, db::TableCheck::Status::Damaged);
        EXPECT_TRUE(check.findings.contains(
            "Absent du catalogue : index Departement$primary\"; DROP TABLE \"Card\"; -- (Nom_dep)"))
            << qPrintable(check.findings.join('\n'));
        EXPECT_TRUE(check.findings.contains("Absent du catalogue : index x\") /* ; */ --' (CExclude)"))
            << qPrintable(check.findings.join('\n'));
        // Exactly the two crafted indexes: the table's own index must not be reported with them.
        EXPECT_EQ(check.findings.size(), 2) << qPrintable(check.findings.join('\n'));
    }

    const QStringList lines = run();
    if (server) {
        // The server's check looks at the catalogue's indexes only: others are its owner's.
        EXPECT_EQ(lines, soundLog());
        // The two crafted indexes are still there beside the two the table had before.
        EXPECT_EQ(
            store::countRows(folder(), "SELECT COUNT(*) FROM pg_indexes WHERE tablename = 'Departement'"),
            2 + 2);
    } else {
        EXPECT_TRUE(lines.contains(
            "Table : Departement.db ...  est endommagée. Réparation en cours ... Table reparée !"))
            << qPrintable(lines.join('\n'));
        EXPECT_EQ(m_outcome.status, maintenance::RepairStatus::Repaired) << qPrintable(m_outcome.error);
        // The table's proper index is left out of the count, so zero means that no other index
        // survived the rebuild.
        EXPECT_EQ(store::countRows(folder(),
                                   "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'Departement' "
                                   "AND type = 'index' AND name <> 'Departement$primary'"),
                  0)
            << "the indexes the catalogue does not name are gone";
        EXPECT_EQ(run(), soundLog());
    }
    EXPECT_EQ(store::countRows(folder(), "SELECT COUNT(*) FROM \"Departement\""), 4);
    EXPECT_EQ(store::countRows(folder(), cardCount), cards);
    EXPECT_EQ(store::countRows(folder(), cardIndexes), cardIndexCount);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CraftedIndexNames, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return std::string(storeKindName(info.param));
                         });

// Exit code and standard output of one call of the program; what it writes to standard error is
// not kept.
struct CliRun {
    int status;
    QString out;
};

// Runs verify in a folder of its own, which must stay empty: verify writes nowhere but the store
// and its Backup folder.
CliRun verifyCli(const QStringList& args) {
    QTemporaryDir workingFolder;
    QProcess p;
    p.setWorkingDirectory(workingFolder.path());
    // The program inherits this process's environment, and with it the CHRONODEX_CONFIG set in
    // SetUp.
    p.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"), QStringList{"verify"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QDir(workingFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{});
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

TEST_F(TableRepairTest, CommandLinePrintsTheSameLogAndFailsUntilRepaired) {
    ASSERT_TRUE(store::corruptTree(folder(), "Code$primary"));
    const CliRun check = verifyCli({"--folder", folder()});
    // Damage that is found but not repaired gives status 1; a successful repair and a sound store
    // give 0.
    EXPECT_EQ(check.status, 1);
    // The line end directly after "endommagée." shows that no repair was begun.
    EXPECT_TRUE(check.out.contains("Table : Code.db ...  est endommagée.\n")) << qPrintable(check.out);
    const CliRun repair = verifyCli({"--folder", folder(), "--repair"});
    EXPECT_EQ(repair.status, 0);
    EXPECT_TRUE(repair.out.contains(
        "Table : Code.db ...  est endommagée. Réparation en cours ... Table reparée !\n"));
    EXPECT_TRUE(repair.out.contains(kTerminated + "\n"));
    const CliRun again = verifyCli({"--folder", folder()});
    EXPECT_EQ(again.status, 0);
    // The output ends with a line end, so split gives at least one more entry than the log has
    // lines; the comparison is cut to the length of the log.
    EXPECT_EQ(again.out.split('\n').mid(0, soundLog().size()), soundLog());
}

}  // namespace
