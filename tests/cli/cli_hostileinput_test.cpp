// Hostile input to each command of chronodex-cli: a device that never ends, a FIFO that no
// program writes, a line longer than any line of its kind, a settings file behind a link that
// leads nowhere, values that are options, alias names the settings file cannot keep and numbers
// out of range. Each is refused at once with a message naming what was wrong, and nothing stored
// changes: neither the tables nor the settings file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "clirunner.h"

namespace {

using chronodex::testing::CliRun;

// The cases fill this by position, so the order of the fields matters. The last two have defaults
// and may be left out, but a case that sets input must also spell out config, as CalcDevZero does
// with "{ini}".
struct HostileCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores only.
    const char* name;
    QStringList args;  // "{dir}" stands for the test's folder
    // In the table below, 1 goes with a file that cannot be used and 2 with refused arguments, but
    // also with too long a standard input and with the dangling settings link.
    int status;
    // A part of the message is enough: ConvertNegativeEmployee stops before the range that
    // ConvertNegativeBranch spells out.
    QString message;           // found in the error output, "{dir}" replaced too
    QString config = "{ini}";  // the settings file of the run
    QString input;             // standard input
};

// GoogleTest builds a new fixture for each case, so every case has its own folder and store, and a
// change made by one cannot reach the next.
class CliHostileInput : public ::testing::TestWithParam<HostileCase> {
protected:
    // A fatal failure here, even one inside write(), keeps the test body from running, so no
    // command meets a half-built folder.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(cli({"init", path("data"), "--demo"}, path("chronodex.ini")).status, 0);
        // Nothing opens the other end, so a plain blocking open for reading would hang the run
        // instead of failing it. The temporary from encodeName lives until the call ends, which
        // keeps the pointer valid.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
        // The first argument is the target, the second the link. A symbolic link may name a target
        // whose folders do not exist, and the test checks afterwards that they still do not.
        ASSERT_TRUE(QFile::link(path("missing/folder/chronodex.ini"), path("dangling.ini")));
        // A blank first line, then one no punch data file or CSV file holds.
        write("long.dat", "\r\n" + QByteArray(200000, '"') + "\r\n");
        write("long.csv", "Num_succ,Num_emp,Num_car,Nom\n1,900,900,Roy\n1,901,901," +
                              QByteArray(200000, 'x') + "\n1,902,902,Morin\n");
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The text is taken by value because replace() changes it in place. Text without a
    // placeholder, such as "/dev/zero" or "-1", comes back unchanged.
    QString expand(QString text) const {
        return text.replace("{ini}", path("chronodex.ini")).replace("{dir}", m_dir.path());
    }
    // ASSERT returns from this function alone, not from its caller. Comparing the sizes catches a
    // short write, and the file is flushed and closed when f goes out of scope.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // The working directory is the test's folder, so a file or folder made under a relative name
    // lands where the test looks for it.
    CliRun cli(const QStringList& args, const QString& config, const QString& input = {}) {
        return chronodex::testing::runCli(
            args, {.configFile = config, .workingDirectory = m_dir.path(), .inputFile = input});
    }
    // What is stored: the tables a hostile run could write and the settings file.
    QString stored() {
        // The dumps go through chronodex.ini even when the run under test was given another
        // settings file, so the text before and after comes from the same store.
        QString out;
        for (const char* table : {"Import.DB", "Card.DB", "punch.DB"})
            out += cli({"dump", table}, path("chronodex.ini")).out;
        QFile ini(path("chronodex.ini"));
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
        EXPECT_TRUE(ini.open(QIODevice::ReadOnly));
        return out + QString::fromUtf8(ini.readAll());
    }
    QTemporaryDir m_dir;
};

TEST_P(CliHostileInput, IsRefusedAtOnceNamingWhatWasWrongAndChangesNothing) {
    const HostileCase& c = GetParam();
    // Taken after SetUp and before the command, so a difference at the end can come only from the
    // run in between.
    const QString before = stored();
    QStringList args;
    for (const QString& a : c.args)
        args << expand(a);
    // Arguments and settings path are expanded but the input is passed as it stands, so a
    // placeholder there would not be replaced.
    const CliRun run = cli(args, expand(c.config), c.input);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(expand(c.message))) << run.err.toStdString();
    // Runs the dumps again and compares the whole text, so an added, lost or altered row shows as
    // well as a changed line of the settings.
    EXPECT_EQ(stored(), before);
    EXPECT_FALSE(QFileInfo::exists(path("missing"))) << "nothing is made behind a dangling link";
    // AliasFolderIsAnOption puts --driver where the folder goes; had it been taken for a folder
    // name and created, it would be here.
    EXPECT_FALSE(QFileInfo::exists(path("--driver")));
}

// Some cases also fix an order of checks. ImportRejectIsAnOption names long.dat, which alone gives
// status 1, yet expects 2: the options are judged before the file is read.
// SettingsFileIsAFifoForImport names the same file and expects the FIFO in the message, so the
// settings come first too. In ConvertBranchBeyond32Bits, 4294967297 is 2^32 + 1, which cut to 32
// bits would pass as branch 1. A value like "-1" is reported as a bad number, one like "--to" as
// an option.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliHostileInput,
    ::testing::Values(
        HostileCase{"ImportDevZero",
                    {"import", "/dev/zero"},
                    1,
                    "/dev/zero n'est pas un fichier ordinaire mais un périphérique"},
        HostileCase{"ImportFifo",
                    {"import", "{dir}/fifo"},
                    1,
                    "{dir}/fifo n'est pas un fichier ordinaire mais un tube nommé"},
        HostileCase{
            "ImportFolder", {"import", "{dir}"}, 1, "{dir} n'est pas un fichier ordinaire mais un dossier"},
        HostileCase{"ImportOverlongLine",
                    {"import", "{dir}/long.dat"},
                    1,
                    "{dir}/long.dat, ligne 2 : la ligne dépasse 1024 caractères"},
        HostileCase{"ImportRejectIsAnOption",
                    {"import", "{dir}/long.dat", "--reject", "--json"},
                    2,
                    "« --json » ressemble à une option et non à la valeur attendue pour --reject"},
        HostileCase{"LoadDevZero",
                    {"load", "Card.DB", "/dev/zero"},
                    1,
                    "/dev/zero n'est pas un fichier ordinaire mais un périphérique"},
        HostileCase{"LoadFifo",
                    {"load", "Card.DB", "{dir}/fifo"},
                    1,
                    "{dir}/fifo n'est pas un fichier ordinaire mais un tube nommé"},
        // The row before the long line is not kept either: the load is one transaction.
        HostileCase{"LoadOverlongLine",
                    {"load", "Card.DB", "{dir}/long.csv"},
                    1,
                    "{dir}/long.csv, ligne 3 : la ligne dépasse 65536 caractères"},
        HostileCase{
            "CalcDevZero", {"calc"}, 2, "l'entrée standard dépasse 262144 octets", "{ini}", "/dev/zero"},
        HostileCase{"SettingsFileIsAFifo",
                    {"alias", "list"},
                    1,
                    "{dir}/fifo n'est pas un fichier ordinaire mais un tube nommé",
                    "{dir}/fifo"},
        HostileCase{"SettingsFileIsAFifoForImport",
                    {"import", "{dir}/long.dat"},
                    1,
                    "{dir}/fifo n'est pas un fichier ordinaire mais un tube nommé",
                    "{dir}/fifo"},
        HostileCase{
            "SettingsFileIsADanglingLink",
            {"alias", "set", "QTB", "{dir}/export"},
            2,
            "{dir}/dangling.ini est un lien vers {dir}/missing/folder/chronodex.ini, qui n'existe pas",
            "{dir}/dangling.ini"},
        HostileCase{
            "AliasFolderIsAnOption", {"alias", "set", "QTA", "--driver"}, 2, "--driver demande une valeur"},
        HostileCase{"AliasDriverIsAnOption",
                    {"alias", "set", "QTB", "{dir}/export", "--driver", "--json"},
                    2,
                    "« --json » ressemble à une option et non à la valeur attendue pour --driver"},
        HostileCase{"AliasDriverMissing",
                    {"alias", "set", "QTB", "{dir}/export", "--driver"},
                    2,
                    "--driver demande une valeur"},
        HostileCase{"AliasNameEmpty",
                    {"alias", "set", "", "{dir}/export"},
                    2,
                    "le nom d'un alias ne peut pas être vide"},
        HostileCase{"AliasNameWithLineBreak",
                    {"alias", "set", "QTA\nPATH=/etc", "{dir}/export"},
                    2,
                    "contient le caractère de code U+000A"},
        HostileCase{"AliasNameWithTab",
                    {"alias", "set", "Q\tA", "{dir}/export"},
                    2,
                    "contient le caractère de code U+0009"},
        HostileCase{"AliasFolderWithLineBreak",
                    {"alias", "set", "QTB", "{dir}/a\nb"},
                    2,
                    "contient le caractère de code U+000A"},
        HostileCase{"ConvertNegativeBranch",
                    {"convert", "--branch", "-1", "--from", "2026-12-01", "--to", "2026-12-02"},
                    2,
                    "--branch « -1 » n'est pas un nombre entier de 0 à 2147483647"},
        HostileCase{"ConvertBranchBeyond32Bits",
                    {"convert", "--branch", "4294967297"},
                    2,
                    "--branch « 4294967297 » n'est pas un nombre entier"},
        HostileCase{"ConvertNegativeEmployee",
                    {"convert", "--emp-from", "-5"},
                    2,
                    "--emp-from « -5 » n'est pas un nombre entier"},
        HostileCase{"ConvertDateIsAnOption",
                    {"convert", "--from", "--to", "2026-12-02"},
                    2,
                    "« --to » ressemble à une option et non à la valeur attendue pour --from"},
        HostileCase{
            "DeleteNegativeBranch", {"delete", "--branch", "-1"}, 2, "--branch « -1 » n'est pas un nombre"},
        HostileCase{"AuthoriseNegativeBranch",
                    {"authorise", "--branch", "-1"},
                    2,
                    "--branch « -1 » n'est pas un nombre"},
        HostileCase{"ReportNegativeDepartment",
                    {"report", "daily", "--text", "--dep-from", "-1"},
                    2,
                    "--dep-from « -1 » n'est pas un nombre"},
        HostileCase{"ExportBranchIsAnOption",
                    {"export", "sage", "--branch", "--from", "2026-12-01", "--to", "2026-12-02"},
                    2,
                    "« --from » ressemble à une option"},
        HostileCase{"BackupFolderIsAnOption",
                    {"backup", "create", "{dir}/a.bck", "--folder", "--title", "x"},
                    2,
                    "« --title » ressemble à une option et non à la valeur attendue pour --folder"},
        HostileCase{"VerifyFolderIsAnOption",
                    {"verify", "--folder", "--repair"},
                    2,
                    "« --repair » ressemble à une option"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
