#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "clirunner.h"
#include "core/tablecsv.h"
#include "paradoxfolders.h"

namespace {

using namespace chronodex;
using chronodex::testing::CliRun;

class MigrationCli : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(args, {.configFile = dir.filePath("chronodex.ini")});
    }
    // What `chronodex-cli dump` prints for rows: the header, then the rows in key order
    // (compared sorted here, as the rows were written in no particular order).
    static QStringList dumpLines(const db::TableDef& table, const QList<QList<db::Value>>& rows) {
        QStringList lines;
        for (const QList<db::Value>& row : rows) {
            QStringList fields;
            for (int f = 0; f < table.fields.size(); ++f)
                fields.append(core::csvField(core::exchangeText(table.fields[f], row[f])));
            lines.append(fields.join(','));
        }
        lines.sort();
        return lines;
    }
    static QStringList sortedRows(const QString& dump) {
        QStringList lines = dump.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        lines.sort();
        return lines;
    }
    QTemporaryDir dir;
};

TEST_F(MigrationCli, SoundFolderDumpsAsWrittenAndIsOnlyReplacedWhenAsked) {
    // A folder name with spaces, reached through a link.
    const QString paradox = dir.filePath("ancien dossier/Données QTA");
    const auto written = chronodex::testing::writeSoundFolder(paradox);
    ASSERT_EQ(written.size(), 13);
    ASSERT_TRUE(QFile::link(paradox, dir.filePath("lien vers QTA")));
    const QString data = dir.filePath("nouvelles données");
    ASSERT_EQ(cli({"init", data}).status, 0);

    const CliRun run =
        cli({"migrate", dir.filePath("lien vers QTA"), "--report", dir.filePath("rapport.csv")});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("punch.DB: 4 read, 4 stored, 0 refused")) << run.out.toStdString();
    EXPECT_EQ(run.out.count(": 4 read, 4 stored, 0 refused"), 13);
    QFile report(dir.filePath("rapport.csv"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), "Table,Record,Field,Value,Reason\n");

    for (const db::TableDef& t : db::Catalogue::tables()) {
        if (t.dbase)
            continue;
        const CliRun dump = cli({"dump", t.fileName});
        ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
        EXPECT_EQ(sortedRows(dump.out), dumpLines(t, written.value(t.fileName))) << t.fileName.toStdString();
    }

    const CliRun again = cli({"migrate", paradox, "--into", data});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("--replace")) << again.err.toStdString();
    const CliRun replaced = cli({"migrate", paradox, "--into", data, "--replace"});
    EXPECT_EQ(replaced.status, 0) << replaced.err.toStdString();
    EXPECT_EQ(sortedRows(cli({"dump", "punch.DB"}).out).size(), 4);
}

TEST_F(MigrationCli, DamagedFolderMigratesTheSoundTablesAndFails) {
    const QString paradox = dir.filePath("old");
    ASSERT_EQ(chronodex::testing::writeSoundFolder(paradox).size(), 13);
    QFile::remove(QDir(paradox).filePath("card.db"));
    QFile text(QDir(paradox).filePath("Card.DB"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(5000, 'x'));
    text.close();
    const QString data = dir.filePath("new/data");  // made on the way

    const CliRun run = cli({"migrate", paradox, "--into", data, "--report", dir.filePath("report.csv")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("Card.DB: FAILED")) << run.out.toStdString();
    EXPECT_EQ(run.out.count(": 4 read, 4 stored, 0 refused"), 12);
    QFile report(dir.filePath("report.csv"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("Card.DB,,,,"));
}

// The report named as what is not a regular file: a device is written into and stays a device
// (/dev/null), a named pipe without a reader and a folder are refused with their name; none is
// replaced by a regular file.
TEST_F(MigrationCli, TheReportIsNeverPutInPlaceOfADevicePipeOrFolder) {
    const QString paradox = dir.filePath("old");
    ASSERT_EQ(chronodex::testing::writeSoundFolder(paradox).size(), 13);
    const QString data = dir.filePath("data");
    ASSERT_EQ(cli({"init", data}).status, 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    struct Case {
        QString path;
        mode_t kind;
        int status;
    };
    for (const Case& c : {Case{QStringLiteral("/dev/null"), S_IFCHR, 0},
                          Case{dir.filePath("fifo"), S_IFIFO, 1}, Case{dir.filePath("folder"), S_IFDIR, 1}}) {
        const CliRun run = cli({"migrate", paradox, "--into", data, "--replace", "--report", c.path});
        EXPECT_EQ(run.status, c.status) << c.path.toStdString() << run.err.toStdString();
        if (c.status != 0) {
            EXPECT_TRUE(run.err.contains(c.path)) << run.err.toStdString();
        }
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.path.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList{"fifo.*", "folder.*"}, QDir::AllEntries), QStringList());
}

TEST_F(MigrationCli, RefusesAFolderWithoutTables) {
    const CliRun run = cli({"migrate", dir.path(), "--into", dir.filePath("data")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("no Paradox table")) << run.err.toStdString();
    EXPECT_EQ(cli({"migrate"}).status, 2);
}

}  // namespace
