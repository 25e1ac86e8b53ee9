#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/table.h"
#include "migration/foldermigration.h"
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
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(paradoxFolder()));
        ASSERT_FALSE(FolderMigration::openStore(dataFolder(), db));
    }
    QString paradoxFolder() const { return dir.filePath("old data"); }
    QString dataFolder() const { return dir.filePath("data"); }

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

    const TableOutcome* outcome(const FolderMigration& m, const QString& table) {
        for (const TableOutcome& o : m.outcomes())
            if (o.fileName == table)
                return &o;
        return nullptr;
    }

    QTemporaryDir dir;
    db::Database db;
};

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
    // Cut short, as by a full disk.
    const QString punch = folder.filePath("punch.db");
    ASSERT_TRUE(chronodex::testing::resizeFile(punch, QFileInfo(punch).size() - 700));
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
    columns[card.fieldIndex(u"Prenom")].length = 40;
    columns[card.fieldIndex(u"Num_emp")] = {"NUM_EMP", 0x06, 8};
    columns.removeAt(card.fieldIndex(u"Hrs_Auto"));
    columns.append({"Remarque", 0x01, 10});
    chronodex::testing::ParadoxTableWriter writer;
    ASSERT_TRUE(writer.create(QDir(paradoxFolder()).filePath("CARD.DB"), columns, 1252, 6)) << "";
    const auto row = [&](int car) {
        QList<db::Value> r(columns.size());
        r[0] = 1;
        r[1] = 10 + car;
        r[2] = car;
        r[3] = 0;
        r[4] = QStringLiteral("JOUR");
        r[5] = 7;
        r[card.fieldIndex(u"Nom")] = QStringLiteral("Côté");
        r[card.fieldIndex(u"Deb_emp")] = 8 * 3600000;
        r[columns.size() - 1] = QStringLiteral("note");
        return r;
    };
    ASSERT_TRUE(writer.append(row(1)));
    auto longName = row(2);
    longName[card.fieldIndex(u"Prenom")] = QStringLiteral("Marie-Ève-Geneviève-Élisabeth-Jos");  // 33
    ASSERT_TRUE(writer.append(longName));
    auto fraction = row(3);
    fraction.replace(1, db::Value(12.5));
    ASSERT_TRUE(writer.append(fraction));
    auto lateTime = row(4);
    lateTime[card.fieldIndex(u"Deb_emp")] = 25 * 3600000;
    ASSERT_TRUE(writer.append(lateTime));
    QByteArray badLogical = writer.encode(row(5));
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
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    const TableOutcome* cards = outcome(migration, "Card.DB");
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->read, 7);
    EXPECT_EQ(cards->stored, 1);
    EXPECT_EQ(cards->refused, 6);
    EXPECT_EQ(stored("Card.DB").size(), 1);
    EXPECT_EQ(stored("Card.DB")[0][card.fieldIndex(u"Nom")], db::Value(QStringLiteral("Côté")));
    const TableOutcome* budgets = outcome(migration, "Budget.db");
    EXPECT_EQ(budgets->refused, 1);

    // Table, record, field and the value as it stood.
    QStringList lines;
    for (const migration::ReportLine& l : migration.report().lines())
        lines.append(QStringLiteral("%1|%2|%3|%4").arg(l.table).arg(l.record).arg(l.field, l.value));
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
    for (int i = 0; i < 500; ++i)  // 70 records to a block: seven full blocks and a part
        rows.append({i * 3, QStringLiteral("Code n° %1").arg(i)});
    ASSERT_TRUE(chronodex::testing::writeParadoxTable(QDir(paradoxFolder()).filePath("Code.db"), code, rows)
                    .isEmpty());
    FolderMigration migration(db);
    ASSERT_TRUE(migration.run(paradoxFolder())) << migration.error().toStdString();
    EXPECT_EQ(stored("Code.db"), rows);
}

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
        FolderMigration first(db);
        ASSERT_TRUE(first.run(paradoxFolder()));
    }
    FolderMigration again(db);
    EXPECT_FALSE(again.run(paradoxFolder()));
    EXPECT_TRUE(again.error().contains("journées de pointage"));
    EXPECT_TRUE(again.outcomes().isEmpty());
    EXPECT_EQ(stored("punch.DB").size(), 4);

    again.setReplace(true);
    EXPECT_TRUE(again.run(paradoxFolder())) << again.error().toStdString();
    EXPECT_EQ(stored("punch.DB").size(), 4);  // replaced, not added to
}

}  // namespace
