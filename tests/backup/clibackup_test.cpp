// chronodex-cli backup create, info and restore, run as a user runs them.
#include "archivetestsupport.h"

#include <QProcess>
#include "testpaths.h"

using namespace ArchiveTest;

namespace {

// These tests start the built command-line program as a child process, with "backup" put before
// the given arguments, and judge it by its exit status, its two output streams and the files it
// leaves. The expected statuses are 0 for success, 1 for an operation that fails and 2 for an
// option value that is refused. Within a test the runs build on one another: the archive made
// first is the one that later runs read.
struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

CliResult cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
                  QStringList{"backup"} + args);
    CliResult result;
    // A program that does not start, or still runs after 60 seconds, gives status -1 with empty
    // texts, so a test that expects 0, 1 or 2 fails instead of hanging.
    if (!process.waitForFinished(60000))
        return result;
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(CliBackup, CreateInfoAndRestoreAFolder) {
    QTemporaryDir dir;
    writeFile(dir.filePath("data/Card.DB"), "cards", fixedDate());
    // With the 5 bytes of "cards" the data comes to 40005 bytes, so the expected total still
    // begins with "40" as long as the list adds less than 995.
    writeFile(dir.filePath("data/punch.dat"), QByteArray(40000, 'p'), fixedDate());
    const QString archive = dir.filePath("save.bck");

    const CliResult created =
        cli({"create", archive, "--folder", dir.filePath("data"), "--title", "Fin de mois"});
    ASSERT_EQ(created.status, 0) << qPrintable(created.err);
    // The total counts the file-ID list too.
    EXPECT_TRUE(created.out.startsWith("2 fichiers, 40") &&
                created.out.endsWith(" octets sauvegardés dans " + archive + "\n"))
        << qPrintable(created.out);

    const CliResult info = cli({"info", archive});
    ASSERT_EQ(info.status, 0) << qPrintable(info.err);
    EXPECT_TRUE(info.out.startsWith("Titre : Fin de mois\nFichiers : 2\n")) << qPrintable(info.out);
    // The file was written as Card.DB: the archive lists it in lower case, and the restore below
    // creates it under that name.
    EXPECT_TRUE(info.out.contains("/data/card.db  2024-03-15 13:45:30  5 octets")) << qPrintable(info.out);

    const CliResult restored =
        cli({"restore", archive, "--to", dir.filePath("back"), "--mode", "no-overwrite"});
    ASSERT_EQ(restored.status, 0) << qPrintable(restored.err);
    EXPECT_EQ(restored.out.toStdString(), "2 fichiers restaurés\n");
    EXPECT_EQ(readAll(dir.filePath("back/card.db")), QByteArray("cards"));
}

TEST(CliBackup, MissingVolumeIsNamedAndBadInputIsRefused) {
    QTemporaryDir dir;
    writeFile(dir.filePath("data/big.bin"), QByteArray(3 * 16384, 'b'));
    const QString archive = dir.filePath("save.bck");
    ASSERT_EQ(
        cli({"create", archive, "--folder", dir.filePath("data"), "--max-size", "100", "--level", "none"})
            .status,
        0);
    // Removing the second volume also proves that the archive was split, since the removal fails
    // if there is no save.002.
    ASSERT_TRUE(QFile::remove(dir.filePath("save.002")));
    const CliResult restored = cli({"restore", archive, "--to", dir.filePath("back")});
    EXPECT_EQ(restored.status, 1);
    EXPECT_TRUE(restored.err.contains("le volume 2 manque : " + dir.filePath("save.002")))
        << qPrintable(restored.err);

    // A wrong option value ends with 2, while an archive that cannot be read ends with 1.
    EXPECT_EQ(cli({"create", archive, "--folder", dir.filePath("data"), "--level", "best"}).status, 2);
    EXPECT_EQ(cli({"restore", archive, "--mode", "sometimes"}).status, 2);
    const CliResult missing = cli({"info", dir.filePath("none.bck")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("n'existe pas"));
    EXPECT_EQ(cli({"--help"}).status, 0);
}

}  // namespace
