#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "clirunner.h"
#include "core/tablecsv.h"
#include "paradoxfolders.h"
#include "testpaths.h"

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
        // Builds the expected lines with the exchangeText() and csvField() of core, so quoting and
        // number formats are not spelt out again here. A row must have a value for each field of
        // the table.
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
    // The header goes before sorting, as it would otherwise end up among the rows. Splitting by
    // line suits only values without line breaks; an empty dump gives an empty list.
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
    EXPECT_TRUE(run.out.contains("punch.DB : 4 lues, 4 enregistrées, 0 refusées")) << run.out.toStdString();
    EXPECT_EQ(run.out.count(" : 4 lues, 4 enregistrées, 0 refusées"), 13);
    QFile report(dir.filePath("rapport.csv"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), "Table,Record,Field,Value,Reason\n");

    for (const db::TableDef& t : db::Catalogue::tables()) {
        if (t.dbase || t.fileName == "Journal.DB")
            continue;
        const CliRun dump = cli({"dump", t.fileName});
        ASSERT_EQ(dump.status, 0) << dump.err.toStdString();
        EXPECT_EQ(sortedRows(dump.out), dumpLines(t, written.value(t.fileName))) << t.fileName.toStdString();
    }

    // The journal holds the migration's one entry: a line per table with what became of it.
    const CliRun journal = cli({"journal", "--json"});
    ASSERT_EQ(journal.status, 0) << journal.err.toStdString();
    const QJsonArray entries = QJsonDocument::fromJson(journal.out.toUtf8()).array();
    ASSERT_EQ(entries.size(), 1) << journal.out.toStdString();
    EXPECT_EQ(entries[0]["operation"].toString(), "Migration");
    EXPECT_EQ(entries[0]["count"].toInt(), 13);
    EXPECT_EQ(entries[0]["changes"].toArray().size(), 13);
    EXPECT_EQ(entries[0]["changes"].toArray().first()["after"].toString(), "4 enregistrés, 0 refusés");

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
    EXPECT_TRUE(run.out.contains("Card.DB : ÉCHEC")) << run.out.toStdString();
    EXPECT_EQ(run.out.count(" : 4 lues, 4 enregistrées, 0 refusées"), 12);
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
    EXPECT_TRUE(run.err.contains("aucune table Paradox")) << run.err.toStdString();
    EXPECT_EQ(cli({"migrate"}).status, 2);
}

// The parent of a process, from /proc; 0 when it is gone.
qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return after.size() > 1 ? after[1].toLongLong() : 0;
}

QByteArray stateOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

// The reader of a table being migrated, once it runs under `parent`; 0 when none shows.
qint64 readerOf(qint64 parent) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && parentOf(pid) == parent &&
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                    .symLinkTarget()
                    .endsWith("chronodex-pxread"))
                return pid;
        }
        QThread::msleep(10);
    }
    return 0;
}

// A migration killed while its reader is busy leaves no reader behind. The reader's output goes
// (through a wrapper that becomes the reader) into a named pipe that this test holds open and
// never reads, so that neither a closed pipe nor the end of the table can end it.
TEST_F(MigrationCli, KilledMigrationLeavesNoReaderBehind) {
    const QString paradox = dir.filePath("old");
    ASSERT_TRUE(QDir().mkpath(paradox));
    const db::TableDef& punch = *db::Catalogue::find(u"punch.DB");
    chronodex::testing::ParadoxTableWriter writer;
    writer.setWriteBlocksDirectly(true);
    ASSERT_TRUE(writer.create(QDir(paradox).filePath("punch.DB"), chronodex::testing::paradoxColumns(punch),
                              1252, 6));
    QList<db::Value> row = chronodex::testing::soundRows(punch)[0];
    for (int i = 0; i < 10000; ++i) {
        row[4] = i;  // Num_emp, part of the key
        ASSERT_TRUE(writer.append(row));
    }
    ASSERT_TRUE(writer.close());

    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int held = open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const QString wrapper = dir.filePath("reader.sh");
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec \"" CHRONODEX_BINARY_DIR "/programs/pxread/chronodex-pxread\" \"$1\" > \"" +
                 QFile::encodeName(pipe) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess migration;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CHRONODEX_CONFIG", dir.filePath("chronodex.ini"));
    env.insert("CHRONODEX_PXREAD", wrapper);
    migration.setProcessEnvironment(env);
    migration.start(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli",
                    {"migrate", paradox, "--into", dir.filePath("data")});
    ASSERT_TRUE(migration.waitForStarted(60000));
    const qint64 reader = readerOf(migration.processId());
    ASSERT_GT(reader, 0) << "no reader ran under the migration";
    // A full pipe: the reader has set its bounds, filled the pipe and waits in its write.
    const int capacity = fcntl(held, F_GETPIPE_SZ);
    int queued = 0;
    QDeadlineTimer filled(60000);
    while (ioctl(held, FIONREAD, &queued) == 0 && queued < capacity && !filled.hasExpired())
        QThread::msleep(10);
    ASSERT_GE(queued, capacity) << "the reader did not fill the pipe";
    // Its own bound on processor time, against a file that would keep it busy for ever.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(reader));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    QByteArray cpu;
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max cpu time"))
            cpu = line.simplified();
    EXPECT_FALSE(cpu.isEmpty() || cpu.contains("unlimited")) << cpu.toStdString();
    migration.kill();
    ASSERT_TRUE(migration.waitForFinished(60000));
    // Gone, or a zombie that no one has reaped: either way it runs no more.
    QDeadlineTimer deadline(60000);
    while (!stateOf(reader).isEmpty() && stateOf(reader) != "Z" && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(stateOf(reader).isEmpty() || stateOf(reader) == "Z") << "reader " << reader << " still runs";
    close(held);
}

// An entry under a table's name that cannot be read fails that table, and the run exits 1; a
// pipe does not hold the migration.
TEST_F(MigrationCli, TableThatCannotBeOpenedFailsTheRun) {
    const QString paradox = dir.filePath("old");
    ASSERT_EQ(chronodex::testing::writeSoundFolder(paradox).size(), 13);
    QFile::remove(QDir(paradox).filePath("card.db"));
    ASSERT_EQ(mkfifo(QFile::encodeName(QDir(paradox).filePath("Card.DB")).constData(), 0600), 0);
    const CliRun run = cli({"migrate", paradox, "--into", dir.filePath("data")});
    EXPECT_EQ(run.status, 1) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Card.DB : ÉCHEC, ce n'est pas un fichier mais un tube"))
        << run.out.toStdString();
    EXPECT_EQ(run.out.count(" : 4 lues, 4 enregistrées, 0 refusées"), 12);
}
}  // namespace
