// The one output-file writer: what it does with each kind of path, and a group of files that
// changes together.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>

#include "fileio/outputfile.h"
#include "fileio/outputfilegroup.h"

using chronodex::fileio::OutputFile;
using chronodex::fileio::OutputFileGroup;

namespace {

// Returns a marker for a file that cannot be opened, so that a missing file is not mistaken for an
// empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// A failed ASSERT leaves this helper, not the test that called it. The function returns void
// because ASSERT requires it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// lstat looks at the entry itself, so a link is reported as S_IFLNK and not as the kind of its
// target. 0 means there is no such entry.
mode_t kindOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class OutputFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Hidden and System make the listing include dot files, pipes, sockets and device nodes, so a
    // stray temporary file shows up. QDir sorts by name, which allows comparison with fixed lists.
    QStringList names() const {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }
    QTemporaryDir m_dir;
};

TEST_F(OutputFileTest, ReplacesARegularFileOnlyWhenCommitted) {
    writeFile(path("out.txt"), "ancien");
    {
        // This writer goes out of scope without commit(): its destruction must remove the
        // temporary file and leave the old contents.
        OutputFile out(path("out.txt"));
        ASSERT_TRUE(out.open()) << out.errorString().toStdString();
        EXPECT_EQ(out.write("nouveau"), 7);
        EXPECT_EQ(contents(path("out.txt")), "ancien");
        EXPECT_EQ(names().size(), 2) << "the temporary file beside it";
    }  // never committed
    EXPECT_EQ(contents(path("out.txt")), "ancien");
    EXPECT_EQ(names(), QStringList{"out.txt"});

    // A second writer on the same path shows that the abandoned one left nothing in the way.
    OutputFile out(path("out.txt"));
    ASSERT_TRUE(out.open());
    out.write("nouveau");
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_EQ(contents(path("out.txt")), "nouveau");
    EXPECT_EQ(names(), QStringList{"out.txt"});
}

// The sum is that of the bytes written, across the blocks the writer flushes on its own, and
// only when asked for.
TEST_F(OutputFileTest, KeepsTheSha256OfTheBytesWrittenWhenAsked) {
    OutputFile out(path("sum.txt"));
    // Asked for before the file is opened, so before the first byte is written.
    out.keepSha256();
    ASSERT_TRUE(out.open());
    out.write("ab");
    out.write("c");
    const QByteArray big(300000, 'x');  // more than a block
    out.write(big);
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    // Three writes of 2, 1 and 300000 bytes must give the sum of the 300003 bytes as one piece, in
    // hexadecimal.
    EXPECT_EQ(out.sha256(), QCryptographicHash::hash("abc" + big, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(contents(path("sum.txt")), "abc" + big);

    OutputFile plain(path("plain.txt"));
    ASSERT_TRUE(plain.open());
    plain.write("abc");
    ASSERT_TRUE(plain.commit());
    EXPECT_TRUE(plain.sha256().isEmpty());
}

// Renaming a new file onto the link's own path would turn the link into a regular file. The new
// contents must land in real.txt, with link.txt still a link.
TEST_F(OutputFileTest, FollowsALinkToARegularFileAndKeepsTheLink) {
    writeFile(path("real.txt"), "ancien");
    ASSERT_TRUE(QFile::link(path("real.txt"), path("link.txt")));
    OutputFile out(path("link.txt"));
    ASSERT_TRUE(out.open());
    out.write("nouveau");
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_EQ(kindOf(path("link.txt")), S_IFLNK);
    EXPECT_EQ(contents(path("real.txt")), "nouveau");
}

TEST_F(OutputFileTest, AFailedCreationNamesTheFileAndTheReason) {
    OutputFile out(path("no-such-folder/out.txt"));
    // The missing folder is reported by open() already, before any contents are produced.
    EXPECT_FALSE(out.open());
    EXPECT_EQ(out.errorString(), "Impossible de créer le fichier " + path("no-such-folder/out.txt") +
                                     " : le dossier n'existe pas");
}

// A character device is written into; it is never replaced by a regular file.
struct DeviceCase {
    const char* path;
    // What commit() is expected to return. The reason is compared only when this is false.
    bool written;
    const char* reason;  // of the failure
};

class IntoADevice : public OutputFileTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(IntoADevice, IsWrittenDirectlyAndStaysADevice) {
    const DeviceCase c = GetParam();
    // Device number and inode are kept to compare afterwards: a file put in the device's place
    // would differ in them even under the same name.
    struct stat before {};
    if (::stat(c.path, &before) != 0 || !S_ISCHR(before.st_mode))
        GTEST_SKIP() << c.path << " is not a character device here";
    OutputFile out(QString::fromLatin1(c.path));
    ASSERT_TRUE(out.open()) << out.errorString().toStdString();
    EXPECT_TRUE(out.writesDirectly());
    // The result of write() is not looked at, since buffered bytes may fail later. commit() is the
    // call that must report the failure; /dev/full answers writes with "no space left".
    out.write(QByteArray(100000, 'x'));
    EXPECT_EQ(out.commit(), c.written);
    if (!c.written) {
        EXPECT_EQ(out.errorString(), QStringLiteral("Impossible d'écrire dans le fichier %1 : %2")
                                         .arg(QLatin1String(c.path), QString::fromUtf8(c.reason)));
    }
    struct stat after {};
    ASSERT_EQ(::stat(c.path, &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// Test names may hold letters, digits and underscores but no slashes, so the name is derived from
// the expected outcome and not from the device path.
INSTANTIATE_TEST_SUITE_P(Devices, IntoADevice,
                         ::testing::Values(DeviceCase{"/dev/null", true, ""},
                                           DeviceCase{"/dev/full", false, "le disque est plein"}),
                         [](const auto& info) { return std::string(info.param.written ? "Null" : "Full"); });

// A device node of our own (as root), beside the files, is not unlinked either.
TEST_F(OutputFileTest, ADeviceNodeInAFolderIsNotReplaced) {
    // Device 1:3 is the null device on Linux. A node in the test's own folder also shows through
    // names() that no temporary file was made beside it.
    if (::mknod(QFile::encodeName(path("null")).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (needs root)";
    OutputFile out(path("null"));
    ASSERT_TRUE(out.open()) << out.errorString().toStdString();
    out.write("x");
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(kindOf(path("null")), S_IFCHR);
    EXPECT_EQ(names(), QStringList{"null"});
}

// An ordinary open of a pipe for writing waits until someone reads it, which would hang here.
// open() has to fail at once instead and leave the pipe in place.
TEST_F(OutputFileTest, APipeWithoutReaderIsRefusedAtOnceAndKept) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    OutputFile out(path("fifo"));
    EXPECT_FALSE(out.open());
    EXPECT_EQ(out.errorString(), "Impossible d'ouvrir " + path("fifo") +
                                     " pour y écrire : aucun programme ne lit ce tube nommé");
    EXPECT_EQ(kindOf(path("fifo")), S_IFIFO);
    EXPECT_EQ(names(), QStringList{"fifo"});
}

TEST_F(OutputFileTest, APipeThatIsReadGetsTheBytes) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    // O_NONBLOCK lets the reading end open before there is a writer; without it this single thread
    // would wait for itself.
    const int reader = ::open(QFile::encodeName(path("fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile out(path("fifo"));
    ASSERT_TRUE(out.open()) << out.errorString().toStdString();
    out.write("lignes\r\n");
    EXPECT_TRUE(out.commit()) << out.errorString().toStdString();
    char buffer[64] = {};
    // Six letters plus CR and LF make 8 bytes. The buffer starts zeroed, so the text is terminated
    // for the comparison below.
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "lignes\r\n");
    ::close(reader);
    EXPECT_EQ(kindOf(path("fifo")), S_IFIFO);
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. That the
// checks after commit() are reached at all is part of the test.
TEST_F(OutputFileTest, APipeWhoseReaderLeavesFailsWithoutEndingTheProgram) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(path("fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    OutputFile out(path("fifo"));
    // The reader must still be there at this point, or open() would refuse the pipe as in the test
    // without a reader. It leaves only afterwards.
    ASSERT_TRUE(out.open());
    ::close(reader);
    out.write("x");
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(out.errorString().endsWith("le programme qui lisait ce tube l'a fermé"))
        << out.errorString().toStdString();
}

// What cannot be written into is refused and left exactly as it was.
TEST_F(OutputFileTest, AFolderOrASocketIsRefusedAndLeftAsItIs) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    writeFile(path("folder/inside.txt"), "gardé");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    // The path field of a Unix socket address is short, so a long temporary folder would not fit.
    // "Less than" keeps room for the closing zero, which the zeroed structure supplies.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // bind creates the socket's entry in the folder. Closing the descriptor does not remove it, so
    // it is still listed at the end.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        mode_t kind;
        const char* why;
    };
    for (const Case& c : {Case{"folder", S_IFDIR, "c'est un dossier"},
                          Case{"socket", S_IFSOCK, "c'est une prise de communication (socket)"}}) {
        OutputFile out(path(c.name));
        EXPECT_FALSE(out.open()) << c.name;
        EXPECT_EQ(out.errorString(),
                  QStringLiteral("Impossible d'écrire dans %1 : %2 ; il est laissé tel quel.")
                      .arg(path(c.name), QString::fromUtf8(c.why)));
        EXPECT_EQ(kindOf(path(c.name)), c.kind);
    }
    ::close(sock);
    EXPECT_EQ(contents(path("folder/inside.txt")), "gardé");
    EXPECT_EQ(names(), (QStringList{"folder", "socket"}));
}

// A leftover is the target's name, eight hexadecimal digits and ".part". Here
// out.txt.0123abcd.part goes, while out.txt.part, which lacks the digits, and the one belonging to
// autre.txt stay.
TEST_F(OutputFileTest, LeftoversOfAKilledWriterAreRecognisedAndRemoved) {
    writeFile(path("out.txt"), "ancien");
    writeFile(path("out.txt.0123abcd.part"), "à moitié");
    writeFile(path("out.txt.part"), "pas à nous");
    writeFile(path("autre.txt.0123abcd.part"), "pas à nous");
    QString error;
    ASSERT_TRUE(OutputFile::removeLeftovers(path("out.txt"), &error)) << error.toStdString();
    EXPECT_EQ(names(), (QStringList{"autre.txt.0123abcd.part", "out.txt", "out.txt.part"}));
}

// Another program writing the same file clears the leftovers first: the file being written now
// is not one of them.
TEST_F(OutputFileTest, AnOutputBeingWrittenIsNoLeftover) {
    writeFile(path("out.txt"), "ancien");
    OutputFile out(path("out.txt"));
    ASSERT_TRUE(out.open());
    ASSERT_EQ(out.write("nouveau"), 7);
    QString error;
    ASSERT_TRUE(OutputFile::removeLeftovers(path("out.txt"), &error)) << error.toStdString();
    // The temporary file must outlive the clearing, since the commit below still has to put it in
    // the place of out.txt.
    EXPECT_TRUE(QFileInfo::exists(out.temporaryPath()));
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_EQ(contents(path("out.txt")), "nouveau");
}

// Two files that change together.
class OutputFileGroupTest : public OutputFileTest {
protected:
    void SetUp() override {
        writeFile(path("hours"), "anciennes heures");
        writeFile(path("employees"), "anciens employés");
    }
    // Makes a new group at each call. A commit and a later mend therefore share nothing through
    // the object, just the journal file at this path.
    OutputFileGroup group() const { return OutputFileGroup(path("hours.journal")); }
    // Opens both files and writes their new contents.
    static void writeNewPair(OutputFile& hours, OutputFile& employees) {
        ASSERT_TRUE(hours.open() && employees.open());
        hours.write("nouvelles heures");
        employees.write("nouveaux employés");
    }
    QStringList targets() const { return {path("hours"), path("employees")}; }
};

// The group commits the files itself; the test does not call commit() on either one. Neither the
// journal nor a temporary file may remain.
TEST_F(OutputFileGroupTest, BothTakeTheirPlacesAndNothingIsLeft) {
    OutputFile hours(path("hours")), employees(path("employees"));
    writeNewPair(hours, employees);
    QString error;
    ASSERT_TRUE(group().commit({&hours, &employees}, &error)) << error.toStdString();
    EXPECT_EQ(contents(path("hours")), "nouvelles heures");
    EXPECT_EQ(contents(path("employees")), "nouveaux employés");
    EXPECT_EQ(names(), (QStringList{"employees", "hours"}));
}

TEST_F(OutputFileGroupTest, ASecondRenameThatFailsPutsTheFirstFileBack) {
    OutputFile hours(path("hours")), employees(path("employees"));
    writeNewPair(hours, employees);
    // Finishing the file ahead of the group means its contents are complete, so the loss of its
    // temporary file shows only when it is to be renamed.
    ASSERT_TRUE(employees.finish());
    // The second file's temporary file disappears: its rename fails after the first one's.
    ASSERT_TRUE(QFile::remove(employees.temporaryPath()));
    QString error;
    EXPECT_FALSE(group().commit({&hours, &employees}, &error));
    EXPECT_TRUE(error.startsWith("Impossible de mettre le fichier " + path("employees") + " à la place"))
        << error.toStdString();
    // hours had already taken its new contents when the second rename failed, so the group has to
    // restore the old ones, not merely stop.
    EXPECT_EQ(contents(path("hours")), "anciennes heures");
    EXPECT_EQ(contents(path("employees")), "anciens employés");
    EXPECT_EQ(names(), (QStringList{"employees", "hours"}));
}

TEST_F(OutputFileGroupTest, AFileThatCannotBeFinishedReplacesNeither) {
    // /dev/full can be opened but accepts no bytes, so this member fails while it is being
    // finished, before hours may be replaced.
    OutputFile hours(path("hours")), employees(QStringLiteral("/dev/full"));
    writeNewPair(hours, employees);
    QString error;
    EXPECT_FALSE(group().commit({&hours, &employees}, &error));
    EXPECT_EQ(contents(path("hours")), "anciennes heures");
    EXPECT_EQ(names(), (QStringList{"employees", "hours"}));
}

// Killed after each rename of the pair: the next run finds either nothing to do or a journal,
// and ends with the new pair whole and nothing left over.
TEST_F(OutputFileGroupTest, AKillBetweenOrAfterTheRenamesIsMendedByTheNextRun) {
    // A pass with 1 dies with hours placed and employees still old; a pass with 2 dies with both
    // placed but the journal not yet removed. The old contents are written again because the
    // previous pass ended with the new pair.
    for (int killedAfter = 1; killedAfter <= 2; ++killedAfter) {
        writeFile(path("hours"), "anciennes heures");
        writeFile(path("employees"), "anciens employés");
        // The kill has to hit a separate process. SIGKILL runs no destructors, so the folder stays
        // just as it was at that moment, and the hook set in the child does not exist in the
        // parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int placed = 0;
            OutputFileGroup::setPlacedHook([&](const QString&) {
                // The hook runs after a file has taken its place, so the count equals the number
                // of renames done.
                if (++placed == killedAfter)
                    std::raise(SIGKILL);
            });
            OutputFile hours(path("hours")), employees(path("employees"));
            if (hours.open() && employees.open()) {
                hours.write("nouvelles heures");
                employees.write("nouveaux employés");
                QString error;
                group().commit({&hours, &employees}, &error);
            }
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the kill really happened. A child that got through the commit would leave by
        // _exit(3), which also skips the fixture's cleanup and so spares the folder the parent
        // still uses.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "after rename " << killedAfter;
        EXPECT_EQ(contents(path("hours")), "nouvelles heures");
        // The journal left on disk is what tells the next run that a change was under way.
        EXPECT_TRUE(QFile::exists(path("hours.journal")));
        QString error;
        // Mending goes forward: the interrupted pair is completed with the new contents, whereas a
        // rename that fails in a living process is undone. After the first pass employees still
        // has to be placed; after the second just the traces need clearing.
        ASSERT_TRUE(group().mend(targets(), &error)) << error.toStdString();
        EXPECT_EQ(contents(path("hours")), "nouvelles heures") << "after rename " << killedAfter;
        EXPECT_EQ(contents(path("employees")), "nouveaux employés") << "after rename " << killedAfter;
        EXPECT_EQ(names(), (QStringList{"employees", "hours"})) << "after rename " << killedAfter;
    }
}

}  // namespace
