// Every option that names an output file, against what is not a regular file there: a device
// node is written into and stays a device, a named pipe without a reader and a folder are
// refused at once with an error naming them, and none of them is unlinked or replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "clirunner.h"

using chronodex::testing::CliOptions;
using chronodex::testing::CliRun;
using chronodex::testing::runCli;

namespace {

const QStringList kPeriod = {"--branch", "1", "--from", "2026-12-07", "--to", "2026-12-13"};

// How a command is given the output path: its arguments with PATH where the path goes, or (for
// an export, whose file name is fixed) PATH put in the export folder under the file's name.
struct Command {
    const char* name;
    QStringList args;
    bool intoExportFolder;
};

enum class Target { DeviceNode, PipeWithoutReader, Folder };

struct Case {
    Command command;
    Target target;
};

mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class OutputPath : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_options.configFile = m_dir.filePath("chronodex.ini");
        m_options.workingDirectory = m_dir.path();
        m_options.cLocale = true;
        ASSERT_EQ(cli({"init", m_dir.filePath("data"), "--export", exportFolder()}).status, 0);
        ASSERT_EQ(cli({"load", "Card.DB",
                       write("cards.csv",
                             "Num_succ,Num_emp,Num_car,Succ_rsp,Model,Num_dep,Prenom,Nom\n"
                             "1,10,1010,1,JOUR,3,Hélène,Lévesque\n")})
                      .status,
                  0);
        const CliRun days = cli({"load", "punch.DB",
                                 write("days.csv",
                                       "Num_succ,Date_trav,Succ_rsp,Num_emp,Num_dep,Modele,Deb_jour,Fin_jour,"
                                       "Hrs_trav\n1,2026-12-07,1,10,3,JOUR,08:00:00,16:00:00,7.5\n")});
        ASSERT_EQ(days.status, 0) << days.err.toStdString();
        // One punch line twice: the second is refused and goes to the reject file.
        const QByteArray line =
            "\"@\",\"001\",\"1\",\"261207\",\"0800\",\"0\",\"0\",\"1010\",\"0\",\"\",\"0\",\"\",\"\","
            "\"\"\r\n";
        write("punches.dat", line + line);
    }

    CliRun cli(const QStringList& args) const { return runCli(args, m_options); }
    QString exportFolder() const { return m_dir.filePath("export"); }
    QString write(const QString& name, const QByteArray& text) const {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }

    // Where the command writes: for an export, the file its first run wrote (then removed).
    QString outputPath(const Command& command) {
        if (!command.intoExportFolder)
            return m_dir.filePath("output");
        const QStringList before = QDir(exportFolder()).entryList(QDir::Files);
        const CliRun first = cli(command.args);
        EXPECT_EQ(first.status, 0) << first.err.toStdString();
        QStringList written = QDir(exportFolder()).entryList(QDir::Files);
        for (const QString& name : before)
            written.removeAll(name);
        EXPECT_EQ(written.size(), 1) << written.join(' ').toStdString();
        const QString path = QDir(exportFolder()).filePath(written.value(0));
        QFile::remove(path);
        return path;
    }

    QTemporaryDir m_dir;
    CliOptions m_options;
};

TEST_P(OutputPath, IsWrittenIntoOrRefusedNeverReplaced) {
    const Case c = GetParam();
    const QString path = outputPath(c.command);
    mode_t kind = 0;
    switch (c.target) {
        case Target::DeviceNode:
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                GTEST_SKIP() << "cannot make a device node here (needs root)";
            kind = S_IFCHR;
            break;
        case Target::PipeWithoutReader:
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            kind = S_IFIFO;
            break;
        case Target::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            kind = S_IFDIR;
            break;
    }
    QStringList args = c.command.args;
    args.replaceInStrings(QStringLiteral("PATH"), path);
    const CliRun r = cli(args);
    if (c.target == Target::DeviceNode) {
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
    } else {
        EXPECT_NE(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
    }
    EXPECT_EQ(kindOf(path), kind) << "left as it was";
    const QFileInfo file(path);
    for (const QString& name : file.dir().entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(file.fileName() + "."))
            << "a temporary file is left: " << name.toStdString();
}

std::vector<Case> cases() {
    const Command commands[] = {
        {"BackupCreate", {"backup", "create", "PATH"}, false},
        {"ReportPdf", QStringList{"report", "daily", "--pdf", "PATH"} + kPeriod, false},
        {"ImportReject", {"import", "punches.dat", "--reject", "PATH"}, false},
        {"ExportAcomba", QStringList{"export", "acomba"} + kPeriod, true},
        {"ExportPaie52", QStringList{"export", "paie-52"} + kPeriod, true},
    };
    std::vector<Case> out;
    for (const Command& command : commands) {
        for (Target target : {Target::DeviceNode, Target::PipeWithoutReader, Target::Folder})
            out.push_back({command, target});
    }
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const char* target[] = {"DeviceNode", "PipeWithoutReader", "Folder"};
    return std::string(info.param.command.name) + "Into" + target[int(info.param.target)];
}

INSTANTIATE_TEST_SUITE_P(Commands, OutputPath, ::testing::ValuesIn(cases()), caseName);

}  // namespace
