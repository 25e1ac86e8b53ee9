#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "db/table.h"
#include "migration/foldermigration.h"
#include "migration/paradoxtablereader.h"
#include "migration/paradoxvalue.h"
#include "paradoxfolders.h"
#include "paradoxwriter.h"

namespace {

using namespace chronodex;
using migration::FolderMigration;
using migration::TableOutcome;

// A Paradox folder and an empty store beside it.
class FolderMigrationTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. openStore() tests false on success,
    // hence ASSERT_FALSE.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(paradoxFolder()));
        ASSERT_FALSE(FolderMigration::openStore(dataFolder(), db));
    }
    QString paradoxFolder() const { return dir.filePath("old data"); }
    QString dataFolder() const { return dir.filePath("data"); }

    // Reads a table back through a new cursor on the store. It uses EXPECT because ASSERT returns
    // without a value and cannot stand in a function that returns one; after a failure the list
    // may be empty.
    QList<QList<db::Value>> stored(const QString& table) {
        db::Table t(db, table);
        EXPECT_FALSE(t.open());
        QList<db::Row> rows;
        EXPECT_FALSE(t.fetchAll(&rows));
        QList<QList<db::Value>> values;
        for (const db::Row& r : rows)
            values.append(r.values);
        return values;
    }

    // Gives null when the table has no outcome. The comparison is case-sensitive, so the name must
    // be spelt as in the outcome: "punch.DB", not the "punch.db" of the file on disk.
    const TableOutcome* outcome(const FolderMigration& m, const QString& table) {
        for (const TableOutcome& o : m.outcomes())
            if (o.fileName == table)
                return &o;
        return nullptr;
    }

    // Declared before db, so the database object is destroyed before the folder that holds its
    // store is removed.
    QTemporaryDir dir;
    db::Database db;
};

// Turns each row into one line of text and sorts the lines, so two sets of rows can be compared
// whatever their order. Duplicates are kept, so a row stored twice still shows as a difference.
QStringList sortedTexts(const QList<QList<db::Value>>& rows) {
    QStringList out;
    for (const QList<db::Value>& row : rows) {
        QStringList fields;
        for (const db::Value& v : row)
            fields.append(v.debugText());
        out.append(fields.join('|'));
    }
    out.sort();
    return out;
}

TEST_F(FolderMigrationTest, SoundFolderRoundTripsEveryValueOfEveryTable) {
    const auto written = chronodex::testing::writeSoundFolder(paradoxFolder());
    ASSERT_EQ(written.size(), 13);
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    EXPECT_EQ(migration.outcomes().size(), 13);
    for (const TableOutcome& o : migration.outcomes()) {
        EXPECT_FALSE(o.failed) << o.fileName.toStdString() << ": " << o.error.toStdString();
        EXPECT_EQ(o.read, 4) << o.fileName.toStdString();
        EXPECT_EQ(o.stored, 4) << o.fileName.toStdString();
        EXPECT_EQ(o.refused, 0) << o.fileName.toStdString();
        // The counts alone would miss a value altered on the way, so the contents are compared
        // too.
        EXPECT_EQ(sortedTexts(stored(o.fileName)), sortedTexts(written.value(o.fileName)))
            << o.fileName.toStdString();
    }
    EXPECT_EQ(migration.report().size(), 0) << migration.report().toCsv().toStdString();
}

TEST_F(FolderMigrationTest, DamagedTablesAreReportedAndTheSoundOnesMigrated) {
    ASSERT_EQ(chronodex::testing::writeSoundFolder(paradoxFolder()).size(), 13);
    const QDir folder(paradoxFolder());
    // Not a table at all, under a table's name.
    QFile::remove(folder.filePath("card.db"));
    QFile text(folder.filePath("Card.DB"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Nom;Prenom\nTremblay;Marie\n");
    text.close();
    // Cut short, as by a full disk, in the middle of its last record.
    const QString punch = folder.filePath("punch.db");
    ASSERT_TRUE(chronodex::testing::resizeFile(punch, chronodex::testing::endOfRecords(punch) - 5));
    // Headers that announce more and fewer records than the blocks hold.
    ASSERT_TRUE(chronodex::testing::setHeaderRecordCount(folder.filePath("Model.DB"), 9));
    ASSERT_TRUE(chronodex::testing::setHeaderRecordCount(folder.filePath("code.db"), 2));

    FolderMigration migration(db);
    migration.setSilenceLimitMs(5000);
    EXPECT_FALSE(migration.run(paradoxFolder()));
    const QStringList damaged{"Card.DB", "punch.DB", "Model.DB", "Code.db"};
    ASSERT_EQ(migration.outcomes().size(), 13);
    for (const TableOutcome& o : migration.outcomes()) {
        if (damaged.contains(o.fileName)) {
            EXPECT_TRUE(o.failed) << o.fileName.toStdString();
            EXPECT_EQ(o.stored, 0);
            EXPECT_TRUE(stored(o.fileName).isEmpty()) << o.fileName.toStdString();
            bool reported = false;
            for (const migration::ReportLine& l : migration.report().lines())
                reported = reported || (l.table == o.fileName && l.reason == o.error);
            EXPECT_TRUE(reported) << o.fileName.toStdString();
        } else {
            EXPECT_FALSE(o.failed) << o.fileName.toStdString() << ": " << o.error.toStdString();
            EXPECT_EQ(o.stored, 4) << o.fileName.toStdString();
        }
    }
    EXPECT_TRUE(outcome(migration, "punch.DB")->error.contains("tronqué"));
    EXPECT_TRUE(outcome(migration, "Model.DB")->error.contains("9"));
    EXPECT_TRUE(outcome(migration, "Code.db")->error.contains("annonce 2"));
}

// A reader that hangs, crashes or talks nonsense costs its table and nothing else.
// Only the hanging reader is given a short silence limit: the others must be told by what they
// do, not by how fast a loaded machine starts them.
struct ReaderFault {
    const char* name;
    const char* script;
    const char* reason;
    int silenceLimitMs = 0;  // 0: the migration's own
};

class ReaderFaultTest : public FolderMigrationTest, public ::testing::WithParamInterface<ReaderFault> {};

TEST_P(ReaderFaultTest, FailsTheTableOnly) {
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(
                    QDir(paradoxFolder()).filePath("Code.db"), *db::Catalogue::find(u"Code.db"),
                    chronodex::testing::soundRows(*db::Catalogue::find(u"Code.db")))
                    .isEmpty());
    const QString script = dir.filePath("reader.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\n") + GetParam().script + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FolderMigration migration(db);
    migration.setReaderProgram(script);
    if (GetParam().silenceLimitMs > 0)
        migration.setSilenceLimitMs(GetParam().silenceLimitMs);
    EXPECT_FALSE(migration.run(paradoxFolder()));
    ASSERT_EQ(migration.outcomes().size(), 1);
    EXPECT_TRUE(migration.outcomes()[0].failed);
    EXPECT_TRUE(migration.outcomes()[0].error.contains(QString::fromUtf8(GetParam().reason)))
        << migration.outcomes()[0].error.toStdString();
    EXPECT_TRUE(stored("Code.db").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderFaultTest,
    ::testing::Values(ReaderFault{"Hangs", "exec sleep 30", "ne répond plus", 1000},
                      ReaderFault{"Crashes", "kill -SEGV $$", "brutalement"},
                      ReaderFault{"Garbage", "printf 'H\\377\\377\\377\\377'", "incohérentes"},
                      ReaderFault{"StopsEarly", "exit 3", "avant la fin"}),
    [](const ::testing::TestParamInfo<ReaderFault>& info) { return std::string(info.param.name); });

TEST_F(FolderMigrationTest, ValuesAndRowsTheStoreRefusesGoToTheReport) {
    const db::TableDef& card = *db::Catalogue::find(u"Card.DB");
    // Card.DB as an installation may have it: a longer first name, a fractional employee
    // number field, a field of its own, and Hrs_Auto missing.
    QList<chronodex::testing::ParadoxColumn> columns = chronodex::testing::paradoxColumns(card);
    // 40 lets the file hold the name of 33 characters used below, which the store then refuses.
    columns[card.fieldIndex(u"Prenom")].length = 40;
    columns[card.fieldIndex(u"Num_emp")] = {"NUM_EMP", 0x06, 8};
    // Removed after the two changes by index. Columns behind it move up by one, so the indexes
    // taken from card further down fit only fields that stand before Hrs_Auto.
    columns.removeAt(card.fieldIndex(u"Hrs_Auto"));
    columns.append({"Remarque", 0x01, 10});
    chronodex::testing::ParadoxTableWriter writer;
    ASSERT_TRUE(writer.create(QDir(paradoxFolder()).filePath("CARD.DB"), columns, 1252, 6)) << "";
    // A row the store accepts, for the cases below to spoil in one place. The number car enters
    // the first six values, so rows with different numbers have different keys: row(1) starts 1,
    // 11, 1, 0, JOUR, 7.
    const auto row = [&](int car) {
        QList<db::Value> r(columns.size());
        r[0] = 1;
        r[1] = 10 + car;
        r[2] = car;
        r[3] = 0;
        r[4] = QStringLiteral("JOUR");
        r[5] = 7;
        r[card.fieldIndex(u"Nom")] = QStringLiteral("Côté");
        // Times are in milliseconds: 8 hours are 28800000.
        r[card.fieldIndex(u"Deb_emp")] = 8 * 3600000;
        r[columns.size() - 1] = QStringLiteral("note");
        return r;
    };
    ASSERT_TRUE(writer.append(row(1)));
    auto longName = row(2);
    longName[card.fieldIndex(u"Prenom")] = QStringLiteral("Marie-Ève-Geneviève-Élisabeth-Jos");  // 33
    ASSERT_TRUE(writer.append(longName));
    auto fraction = row(3);
    // Column 1 is the employee number, which the changed column can hold as 12.5.
    fraction.replace(1, db::Value(12.5));
    ASSERT_TRUE(writer.append(fraction));
    auto lateTime = row(4);
    // 25 hours are 90000000 ms, past the 86400000 of a full day; the report shows this number.
    lateTime[card.fieldIndex(u"Deb_emp")] = 25 * 3600000;
    ASSERT_TRUE(writer.append(lateTime));
    QByteArray badLogical = writer.encode(row(5));
    // Offset of CSuper in the encoded record: the sum of the lengths of the columns before it. The
    // byte is overwritten after encoding and added raw, because no value passed to append() stands
    // for it.
    int csuper = 0;
    for (int i = 0; i < card.fieldIndex(u"CSuper"); ++i)
        csuper += columns[i].length;
    badLogical[csuper] = 0x42;
    ASSERT_TRUE(writer.appendRaw(badLogical));
    auto tab = row(6);
    tab[card.fieldIndex(u"Nom")] = QStringLiteral("Roy\tPierre");
    ASSERT_TRUE(writer.append(tab));
    ASSERT_TRUE(writer.append(row(1)));  // the first row's key again
    ASSERT_TRUE(writer.close());

    const db::TableDef& budget = *db::Catalogue::find(u"Budget.db");
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(QDir(paradoxFolder()).filePath("Budget.db"), budget,
                                                      {{1, 10, std::int64_t(-5), QDate(2024, 1, 1), 40.0}})
                    .isEmpty());

    FolderMigration migration(db);
    // True in spite of the refusals: a refused row does not fail its table.
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    const TableOutcome* cards = outcome(migration, "Card.DB");
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->read, 7);
    EXPECT_EQ(cards->stored, 1);
    // Rows 2 to 7 are refused, one for each case, and the first row alone is stored: 7 read, 1
    // stored, 6 refused.
    EXPECT_EQ(cards->refused, 6);
    EXPECT_EQ(stored("Card.DB").size(), 1);
    EXPECT_EQ(stored("Card.DB")[0][card.fieldIndex(u"Nom")], db::Value(QStringLiteral("Côté")));
    const TableOutcome* budgets = outcome(migration, "Budget.db");
    EXPECT_EQ(budgets->refused, 1);

    // Table, record, field and the value as it stood.
    QStringList lines;
    for (const migration::ReportLine& l : migration.report().lines())
        lines.append(QStringLiteral("%1|%2|%3|%4").arg(l.table).arg(l.record).arg(l.field, l.value));
    // Record 0 stands for the table as a whole, here a column too many and one missing; records
    // count from 1. The repeated key is reported with its fields joined by semicolons. The order
    // counts too, as the list is not sorted before the comparison.
    const QStringList expected{
        "Card.DB|0|Remarque|",
        "Card.DB|0|Hrs_Auto|",
        "Card.DB|2|Prenom|Marie-Ève-Geneviève-Élisabeth-Jos",
        "Card.DB|3|Num_emp|12.5",
        "Card.DB|4|Deb_emp|90000000",
        "Card.DB|5|CSuper|0x42",
        "Card.DB|6|Nom|Roy\tPierre",
        "Card.DB|7|Num_succ;Num_emp;Num_car;Succ_rsp;Model;Num_dep|1;11;1;0;JOUR;7",
        "Budget.db|1|Date_deb|-5",
    };
    EXPECT_EQ(lines, expected) << migration.report().toCsv().toStdString();
}

TEST_F(FolderMigrationTest, RecordsOfManyBlocksComeWholeAndInOrder) {
    const db::TableDef& code = *db::Catalogue::find(u"Code.db");
    QList<QList<db::Value>> rows;
    // Seven blocks hold 490 records and the eighth the last 10. The keys 0, 3, up to 1497 rise
    // with i, so the stored rows can be compared without sorting.
    for (int i = 0; i < 500; ++i)  // 70 records to a block: seven full blocks and a part
        rows.append({i * 3, QStringLiteral("Code n° %1").arg(i)});
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(QDir(paradoxFolder()).filePath("Code.db"), code, rows)
                    .isEmpty());
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    EXPECT_EQ(stored("Code.db"), rows);
}

// The table is written in code page 850, where é is the byte 0x82 and Ñ is 0xA5. Read as 1252 they
// would come out as a low quotation mark and a yen sign, so the comparison fails if the table's
// own code page is ignored.
TEST_F(FolderMigrationTest, TextsAreReadInTheTablesCodePage) {
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(QDir(paradoxFolder()).filePath("Departement.db"), dep,
                                                      {{1, QStringLiteral("Hélène Ñúñez"), false}}, 850)
                    .isEmpty());
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    ASSERT_EQ(stored("Departement.db").size(), 1);
    EXPECT_EQ(stored("Departement.db")[0][1], db::Value(QStringLiteral("Hélène Ñúñez")));
}

TEST_F(FolderMigrationTest, StoreWithPunchDaysIsOnlyReplacedWhenAsked) {
    ASSERT_EQ(chronodex::testing::writeSoundFolder(paradoxFolder()).size(), 13);
    {
        // The block ends the first migration object before the second starts, so the refusal has
        // to come from what is in the store.
        FolderMigration first(db);
        ASSERT_TRUE(first.run(paradoxFolder()));
    }
    FolderMigration again(db);
    EXPECT_FALSE(again.run(paradoxFolder()));
    EXPECT_TRUE(again.error().contains("journées de pointage"));
    // No outcomes: the refusal comes before a single table is handled, and the four punch days are
    // still there.
    EXPECT_TRUE(again.outcomes().isEmpty());
    EXPECT_EQ(stored("punch.DB").size(), 4);

    // The same object runs again after its refusal, so run() must not be held back by the earlier
    // error.
    again.setReplace(true);
    EXPECT_TRUE(again.run(paradoxFolder())) << again.error().toStdString();
    EXPECT_EQ(stored("punch.DB").size(), 4);  // replaced, not added to
}

// Five hundred codes over eight blocks, for the tests that reshape a file.
QList<QList<db::Value>> manyCodes() {
    QList<QList<db::Value>> rows;
    for (int i = 0; i < 500; ++i)
        rows.append({i * 3, QStringLiteral("Code n° %1").arg(i)});
    return rows;
}

// Files as real installations have them, and as damage leaves them: each reads whole, value for
// value in the order of its block list, or fails its table with the reason.
struct FileShape {
    const char* name;
    std::function<bool(const QString& file)> reshape;
    const char* failure;  // nullptr: read whole
};

class FileShapeTest : public FolderMigrationTest, public ::testing::WithParamInterface<FileShape> {};

TEST_P(FileShapeTest, ReadsWholeOrFailsWithTheReason) {
    const QString file = QDir(paradoxFolder()).filePath("Code.db");
    const auto rows = manyCodes();
    ASSERT_TRUE(
        chronodex::testing::writeParadoxTable(file, *db::Catalogue::find(u"Code.db"), rows).isEmpty());
    ASSERT_TRUE(GetParam().reshape(file));
    FolderMigration migration(db);
    const bool ok = migration.run(paradoxFolder());
    ASSERT_EQ(migration.outcomes().size(), 1);
    const TableOutcome& o = migration.outcomes()[0];
    if (!GetParam().failure) {
        EXPECT_TRUE(ok) << o.error.toStdString();
        EXPECT_EQ(stored("Code.db"), rows);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(o.failed);
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(GetParam().failure))) << o.error.toStdString();
        EXPECT_TRUE(stored("Code.db").isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FileShapeTest,
    ::testing::Values(
        FileShape{"AsWritten", [](const QString&) { return true; }, nullptr},
        FileShape{"UnusedTailOfTheLastBlockMissing",
                  [](const QString& f) {
                      return chronodex::testing::resizeFile(f, chronodex::testing::endOfRecords(f));
                  },
                  nullptr},
        FileShape{"LastRecordCut",
                  [](const QString& f) {
                      return chronodex::testing::resizeFile(f, chronodex::testing::endOfRecords(f) - 1);
                  },
                  "tronqué"},
        FileShape{"LongerThanItsHeaderSays",
                  [](const QString& f) {
                      QFile file(f);
                      return file.open(QIODevice::Append) && file.write(QByteArray(5000, '\x55')) == 5000;
                  },
                  nullptr},
        FileShape{"BlocksNotInFileOrder",
                  [](const QString& f) { return chronodex::testing::reverseBlocks(f); }, nullptr},
        FileShape{"BlockListLoops", [](const QString& f) { return chronodex::testing::linkBlock(f, 3, 2); },
                  "revient au bloc 2"},
        FileShape{"BlockListLoopsOnItself",
                  [](const QString& f) { return chronodex::testing::linkBlock(f, 1, 1); },
                  "revient au bloc 1"},
        FileShape{"BlockListLeadsPastTheEnd",
                  [](const QString& f) { return chronodex::testing::linkBlock(f, 8, 4000); }, "tronqué"}),
    [](const ::testing::TestParamInfo<FileShape>& info) { return std::string(info.param.name); });

// Entries under a table's name that are no table file: each is tried, fails its table with its
// reason and fails the run, and the sound table beside it is migrated.
struct HostileEntry {
    const char* name;
    std::function<bool(const QDir& folder)> make;
    const char* reason;
};

class HostileEntryTest : public FolderMigrationTest, public ::testing::WithParamInterface<HostileEntry> {};

TEST_P(HostileEntryTest, FailsItsTableWithTheReason) {
    const QDir folder(paradoxFolder());
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(folder.filePath("Code.db"),
                                                      *db::Catalogue::find(u"Code.db"), manyCodes())
                    .isEmpty());
    if (QString::fromUtf8(GetParam().name) == QLatin1String("Unreadable") && geteuid() == 0)
        GTEST_SKIP() << "run as root, which reads any file whatever its permissions";
    ASSERT_TRUE(GetParam().make(folder));

    FolderMigration migration(db);
    EXPECT_FALSE(migration.run(paradoxFolder()));
    const TableOutcome* card = outcome(migration, "Card.DB");
    ASSERT_TRUE(card) << "the table is not tried";
    EXPECT_TRUE(card->failed);
    EXPECT_TRUE(card->error.contains(QString::fromUtf8(GetParam().reason))) << card->error.toStdString();
    bool reported = false;
    for (const migration::ReportLine& l : migration.report().lines())
        reported = reported || (l.table == "Card.DB" && l.reason == card->error);
    EXPECT_TRUE(reported);
    EXPECT_EQ(stored("Code.db").size(), 500);
}

bool writeCards(const QString& file) {
    const db::TableDef& card = *db::Catalogue::find(u"Card.DB");
    return chronodex::testing::writeParadoxTable(file, card, chronodex::testing::soundRows(card)).isEmpty();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileEntryTest,
    ::testing::Values(
        HostileEntry{"Folder", [](const QDir& d) { return d.mkdir("Card.DB"); }, "dossier"},
        HostileEntry{"DanglingLink",
                     [](const QDir& d) { return QFile::link(d.filePath("gone.db"), d.filePath("Card.DB")); },
                     "ne mène à aucun fichier"},
        HostileEntry{"LoopingLink",
                     [](const QDir& d) {
                         return QFile::link(d.filePath("card.db"), d.filePath("Card.DB")) &&
                                QFile::link(d.filePath("Card.DB"), d.filePath("card.db"));
                     },
                     "plusieurs noms"},
        HostileEntry{"LinkToItself",
                     [](const QDir& d) { return QFile::link(d.filePath("Card.DB"), d.filePath("Card.DB")); },
                     "renvoie à lui-même"},
        HostileEntry{"Fifo",
                     [](const QDir& d) {
                         return mkfifo(QFile::encodeName(d.filePath("Card.DB")).constData(), 0600) == 0;
                     },
                     "tube"},
        HostileEntry{"Unreadable",
                     [](const QDir& d) {
                         return writeCards(d.filePath("Card.DB")) &&
                                QFile::setPermissions(d.filePath("Card.DB"), QFile::WriteOwner);
                     },
                     "droit de lire"},
        HostileEntry{"TwoSpellings",
                     [](const QDir& d) {
                         return writeCards(d.filePath("Card.DB")) && writeCards(d.filePath("CARD.db"));
                     },
                     "CARD.db, Card.DB"}),
    [](const ::testing::TestParamInfo<HostileEntry>& info) { return std::string(info.param.name); });

// A reader whose migration is killed ends with it, even when it is stuck writing to a pipe that
// nobody reads any more.
TEST_F(FolderMigrationTest, ReaderEndsWhenItsParentIsKilled) {
    const QString file = QDir(paradoxFolder()).filePath("punch.DB");
    const db::TableDef& punch = *db::Catalogue::find(u"punch.DB");
    chronodex::testing::ParadoxTableWriter writer;
    writer.setWriteBlocksDirectly(true);
    ASSERT_TRUE(writer.create(file, chronodex::testing::paradoxColumns(punch), 1252, 6));
    QList<db::Value> row = chronodex::testing::soundRows(punch)[0];
    for (int i = 0; i < 10000; ++i) {
        row[4] = i;  // Num_emp, part of the key
        ASSERT_TRUE(writer.append(row));
    }
    ASSERT_TRUE(writer.close());
    ASSERT_GT(QFileInfo(file).size(), 1 << 20);  // far more than a pipe holds

    // The parent: a shell that starts the reader with its output on a named pipe, says the
    // reader's number, and waits. This test holds the pipe's other end and never reads it, so
    // that the pipe stays open when the parent dies: only the parent's death can end the reader.
    // The shell names itself as the reader's parent, as the migration does, so that a parent
    // killed before the reader has asked to die with it (a slow start) is seen too.
    QProcess parent;
    parent.setProgram("/bin/sh");
    parent.setArguments({"-c",
                         "mkfifo \"$2\" || exit 1; CHRONODEX_PXREAD_PARENT=$$ \"$0\" \"$1\" > \"$2\" & echo $!; "
                         "exec sleep 600",
                         migration::ParadoxTableReader::defaultProgram(), file, dir.filePath("pipe")});
    parent.start();
    ASSERT_TRUE(parent.waitForStarted(30000));
    ASSERT_TRUE(parent.waitForReadyRead(30000));
    const qint64 reader = parent.readLine().trimmed().toLongLong();
    ASSERT_GT(reader, 0);
    QDeadlineTimer made(60000);
    while (!QFileInfo(dir.filePath("pipe")).exists() && !made.hasExpired())
        QThread::msleep(10);
    const int pipe =
        open(QFile::encodeName(dir.filePath("pipe")).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe, 0);
    const QString state = QStringLiteral("/proc/%1/stat").arg(reader);
    // Wait until the reader runs the program (not the shell's fork) and is stuck on the pipe.
    const auto readerState = [&]() -> QByteArray {
        const QByteArray stat = chronodex::testing::readAll(state);
        const qsizetype close = stat.lastIndexOf(')');
        return close < 0 ? QByteArray() : stat.mid(close + 2, 1);
    };
    QDeadlineTimer started(60000);
    while (
        !QFileInfo(QStringLiteral("/proc/%1/exe").arg(reader)).symLinkTarget().endsWith("chronodex-pxread") &&
        !started.hasExpired())
        QThread::msleep(10);
    ASSERT_FALSE(started.hasExpired()) << "the reader did not start";
    // A full pipe: the reader has filled it and waits in its write, long past its start.
    const int capacity = fcntl(pipe, F_GETPIPE_SZ);
    int queued = 0;
    QDeadlineTimer filled(60000);
    while (ioctl(pipe, FIONREAD, &queued) == 0 && queued < capacity && !filled.hasExpired())
        QThread::msleep(10);
    ASSERT_GE(queued, capacity) << "the reader did not fill the pipe";
    parent.kill();
    ASSERT_TRUE(parent.waitForFinished(30000));
    // Gone, or a zombie that no one has reaped: either way it runs no more.
    QDeadlineTimer ended(60000);
    while (QFile::exists(state) && readerState() != "Z" && !ended.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(!QFile::exists(state) || readerState() == "Z") << "the reader still runs";
    close(pipe);
}

// A store whose making stops on a full disk leaves nothing behind, and the next run makes it.
TEST_F(FolderMigrationTest, StoreStoppedByAFullDiskIsMadeAgainByTheNextRun) {
    const QString fresh = dir.filePath("new data");
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // A file may not grow past 4 KB: writing more fails as on a full disk.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, previous.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    db::Database first;
    const db::DbError e = FolderMigration::openStore(fresh, first);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(e) << "the store was made in 4 KB";
    EXPECT_FALSE(QFile::exists(db::Database::storeFile(fresh)));

    ASSERT_TRUE(chronodex::testing::writeParadoxTable(QDir(paradoxFolder()).filePath("Code.db"),
                                                      *db::Catalogue::find(u"Code.db"), manyCodes())
                    .isEmpty());
    db::Database again;
    ASSERT_FALSE(FolderMigration::openStore(fresh, again));
    FolderMigration migration(again);
    EXPECT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
}

// A store file left empty by an earlier run is made again, not taken for a store.
TEST_F(FolderMigrationTest, EmptyStoreFileIsMadeAgain) {
    const QString fresh = dir.filePath("left");
    ASSERT_TRUE(QDir().mkpath(fresh));
    ASSERT_TRUE(chronodex::testing::writeAll(db::Database::storeFile(fresh), {}));
    db::Database store;
    ASSERT_FALSE(FolderMigration::openStore(fresh, store));
    db::Table code(store, QStringLiteral("Code.db"));
    EXPECT_FALSE(code.open());
}

// Texts in the code pages the old engine wrote, and a code page no converter knows, which fails
// only the texts that need one.
struct CodePageCase {
    const char* name;
    int codePage;
    QString text;
};

class CodePageTest : public FolderMigrationTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePageTest, TextsReadAsWritten) {
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(
                    QDir(paradoxFolder()).filePath("Departement.db"), dep,
                    {{1, GetParam().text, false}, {2, QStringLiteral("Atelier"), true}}, GetParam().codePage)
                    .isEmpty());
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    ASSERT_EQ(stored("Departement.db").size(), 2);
    EXPECT_EQ(stored("Departement.db")[0][1], db::Value(GetParam().text));
    EXPECT_EQ(stored("Departement.db")[1][1], db::Value(QStringLiteral("Atelier")));
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageTest,
                         ::testing::Values(CodePageCase{"Dos437", 437, QStringLiteral("Çà é ü £")},
                                           CodePageCase{"Dos850", 850, QStringLiteral("Hélène Ñúñez")},
                                           CodePageCase{"Dos852", 852, QStringLiteral("Łódź Žižka")},
                                           CodePageCase{"Dos866", 866, QStringLiteral("Привет")},
                                           CodePageCase{"Windows1250", 1250, QStringLiteral("Łódź")},
                                           CodePageCase{"Windows1251", 1251, QStringLiteral("Привет")},
                                           CodePageCase{"Windows1252", 1252, QStringLiteral("Café €")},
                                           CodePageCase{"Chinese936", 936, QStringLiteral("中文")},
                                           CodePageCase{"Japanese932", 932, QStringLiteral("日本")},
                                           CodePageCase{"Korean949", 949, QStringLiteral("한국")},
                                           CodePageCase{"Taiwan950", 950, QStringLiteral("中文")}),
                         [](const ::testing::TestParamInfo<CodePageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FolderMigrationTest, UnknownCodePageRefusesOnlyTheTextsThatNeedIt) {
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    chronodex::testing::ParadoxTableWriter writer;
    ASSERT_TRUE(writer.create(QDir(paradoxFolder()).filePath("Departement.db"),
                              chronodex::testing::paradoxColumns(dep), 1252, 1));
    ASSERT_TRUE(writer.append({1, QStringLiteral("Atelier"), false}));
    ASSERT_TRUE(writer.append({2, QStringLiteral("Bureau é"), false}));
    ASSERT_TRUE(writer.close());
    ASSERT_TRUE(
        chronodex::testing::setHeaderCodePage(QDir(paradoxFolder()).filePath("Departement.db"), 9999));
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    ASSERT_EQ(stored("Departement.db").size(), 1);
    EXPECT_EQ(stored("Departement.db")[0][1], db::Value(QStringLiteral("Atelier")));
    ASSERT_EQ(migration.report().size(), 1) << migration.report().toCsv().toStdString();
    const migration::ReportLine& line = migration.report().lines()[0];
    EXPECT_EQ(line.record, 2);
    EXPECT_TRUE(line.reason.contains("9999")) << line.reason.toStdString();
}

// A header without a code page that names a language driver: the driver's code page decides.
TEST_F(FolderMigrationTest, LanguageDriverDecidesWhenTheCodePageIsZero) {
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    const QString file = QDir(paradoxFolder()).filePath("Departement.db");
    chronodex::testing::ParadoxTableWriter writer;
    ASSERT_TRUE(writer.create(file, chronodex::testing::paradoxColumns(dep), 1252, 1));
    // "Š½ƒ¶" in HP Roman-8; the same bytes are "ëø¾ô" in Windows-1252.
    QByteArray record = writer.encode({1, QString(), false});
    record.replace(4, 4, QByteArray::fromHex("ebf8bef4"));
    ASSERT_TRUE(writer.appendRaw(record));
    ASSERT_TRUE(writer.close());
    ASSERT_TRUE(chronodex::testing::setHeaderCodePage(file, 0));
    ASSERT_TRUE(chronodex::testing::setLanguageDriver(file, "hp8"));
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    ASSERT_EQ(stored("Departement.db").size(), 1);
    EXPECT_EQ(stored("Departement.db")[0][1], db::Value(QStringLiteral("Š½ƒ¶")));
}

// The version 7 header keeps a table name of up to 260 characters (the writer puts the file's
// path there) before the field names: what follows it is read in its place.
TEST_F(FolderMigrationTest, Version7HeaderWithALongTableNameReadsWhole) {
    const QString folder = QDir(paradoxFolder()).filePath(QString(70, 'a') + "/" + QString(70, 'b'));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath("Departement.db");
    const db::TableDef& dep = *db::Catalogue::find(u"Departement.db");
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(file, dep, {{7, QStringLiteral("Hélène"), true}}, 850)
                    .isEmpty());
    const QByteArray bytes = chronodex::testing::readAll(file);
    ASSERT_EQ(quint8(bytes[0x39]), 0x0C) << "not a version 7 header";
    // The name follows the field descriptions and the pointers pxlib leaves in the header, whose
    // bytes (heap addresses) may hold zeros: it is found by its text, not by a fixed offset.
    const qsizetype name = bytes.indexOf(QFile::encodeName(folder));
    ASSERT_GT(name, 0x78) << "the table name is not in the header";
    ASSERT_GT(bytes.indexOf('\0', name) - name, 140) << "the table name is not long";
    // Without its code page, the header's language driver, found past the long name, decides.
    ASSERT_TRUE(chronodex::testing::setHeaderCodePage(file, 0));
    ASSERT_TRUE(chronodex::testing::setLanguageDriver(file, "intl850"));
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(folder)) << migration.error().toStdString();
    EXPECT_EQ(stored("Departement.db"), (QList<QList<db::Value>>{{7, QStringLiteral("Hélène"), true}}));
}
}  // namespace
