/*
 * Runs the alias store on settings files in temporary folders: aliases are added or changed in
 * memory, saved, and then read back by a fresh store, so that the checks see the file and not what
 * the first store still holds. load and save give an error that converts to true on failure, which
 * is why a call that must succeed stands in ASSERT_FALSE. The later tests put links, a FIFO, a
 * folder or several writing processes behind the same calls. Alias names are judged apart from any
 * file, by a text that is empty when the name is accepted.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "db/aliasstore.h"
#include "db/inputfile.h"

#include <sys/stat.h>
#include "testpaths.h"

using namespace chronodex::db;

// Nothing is saved here. Loading a file that does not exist is no error and leaves the store
// empty, and the aliases then live in memory only. modifyAlias changes an alias that is there and
// returns false for an unknown name instead of adding it.
TEST(AliasStore, NamesCompareExactlyAndPathLosesEveryPathPrefix) {
    QTemporaryDir dir;
    AliasStore store(dir.filePath("chronodex.ini"));
    ASSERT_FALSE(store.load());
    EXPECT_TRUE(store.names().isEmpty());
    // Added first under the lower-case name, so a comparison that ignored case would find QTA on
    // the next line and fail the test.
    store.addStandardAlias("qta", "/wrong", "PARADOX");
    EXPECT_FALSE(store.exists("QTA"));
    store.addStandardAlias("QTA", "/srv/data", "PARADOX");
    store.addStandardAlias("QTA Export", "/srv/export", "DBASE");
    EXPECT_TRUE(store.exists("QTA"));
    EXPECT_EQ(store.path("QTA"), "/srv/data");
    EXPECT_EQ(store.driver("QTA Export"), "DBASE");
    // The prefix goes wherever it stands and in either case: "path=/a/Path=b" loses "path=" at its
    // start and "Path=" in its middle, which leaves "/a/b". The OTHER entry has no effect on the
    // path.
    EXPECT_TRUE(store.modifyAlias("QTA", {"path=/a/Path=b", "OTHER=1"}));
    EXPECT_EQ(store.path("QTA"), "/a/b");
    EXPECT_FALSE(store.modifyAlias("Missing", {"PATH=/x"}));
}

TEST(AliasStore, SavedAliasesAreReadByAnotherStoreInOrder) {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet: the first save has to make it.
    const QString file = dir.filePath("sub/chronodex.ini");
    AliasStore a(file);
    // The comma matters because QSettings reads an unquoted comma in an INI value as a list
    // separator; the path must come back as one text.
    a.addStandardAlias("QTA", "/data, with comma", "PARADOX");
    a.addStandardAlias("QTA Export", "/export", "DBASE");
    ASSERT_FALSE(a.save());
    // Other settings of the installation in the same file survive a save of the aliases.
    {
        // The block ends the life of this QSettings object, whose destructor writes the port to
        // the file before the next save of the aliases.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Ports/COM1", "/dev/ttyUSB0");
    }
    // Store a has not loaded the file since the port was added, so it must keep settings it does
    // not know of rather than write its own content alone.
    ASSERT_FALSE(a.save());
    AliasStore b(file);
    ASSERT_FALSE(b.load());
    EXPECT_EQ(b.names(), (QStringList{"QTA", "QTA Export"}));
    EXPECT_EQ(b.params("QTA"), QStringList{"PATH=/data, with comma"});
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Ports/COM1").toString(), "/dev/ttyUSB0");
}

TEST(AliasStore, ConcurrentSavesNeverLeaveABrokenFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("chronodex.ini");
    const QString helper = QStringLiteral(CHRONODEX_BINARY_DIR "/tests/db/db_concurrent_writer");
    QList<QProcess*> processes;
    // All four processes are started before the first wait, so that their saves of the one file
    // can overlap.
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess;
        p->start(helper, {"aliases", file, QString::number(i), "40"});
        processes.append(p);
    }
    for (QProcess* p : processes) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    // Which process saved last is unknown, so only the start of each path is checked; exactly two
    // names must remain, with no half-written or doubled entry.
    AliasStore store(file);
    ASSERT_FALSE(store.load());
    ASSERT_EQ(store.names().size(), 2);
    EXPECT_TRUE(store.path("QTA").startsWith("/data/"));
    EXPECT_TRUE(store.path("QTA Export").startsWith("/export/"));
}

// An installation may keep its settings file elsewhere and link to it: a save changes the file
// behind the link, keeps the link and keeps the file's permissions.
TEST(AliasStore, SaveThroughALinkChangesTheLinkedFile) {
    QTemporaryDir dir;
    const QString real = dir.filePath("shared/chronodex.ini");
    const QString link = dir.filePath("chronodex.ini");
    AliasStore first(real);
    first.addStandardAlias("QTA", "/data", "PARADOX");
    ASSERT_FALSE(first.save());
    // Set after the first save and different from plain owner-only access, so that a file made
    // anew with default permissions would show.
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));

    AliasStore throughLink(link);
    ASSERT_FALSE(throughLink.load());
    ASSERT_TRUE(throughLink.modifyAlias("QTA", {"PATH=/moved"}));
    ASSERT_FALSE(throughLink.save());

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The mask leaves out the 0x0700 digit, in which Qt reports the rights of the current user;
    // owner, group and others are compared, so execute rights or access for others would fail too.
    EXPECT_EQ(QFile::permissions(real) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    AliasStore reread(real);
    ASSERT_FALSE(reread.load());
    EXPECT_EQ(reread.path("QTA"), "/moved");
    // No copy is left beside the file.
    EXPECT_EQ(QDir(dir.filePath("shared")).entryList(QDir::Files).size(), 1);
}

// A link that leads nowhere is refused: saving through it would make its folders and a file
// wherever it points. A chain of links is followed to the file at its end, the links kept.
TEST(AliasStore, SaveThroughALinkThatLeadsNowhereMakesNothing) {
    QTemporaryDir dir;
    const QString link = dir.filePath("chronodex.ini");
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere/deeper/chronodex.ini"), link));
    AliasStore aliases(link);
    // A link without its target reads like a missing file, so the load succeeds; only the save is
    // refused.
    ASSERT_FALSE(aliases.load()) << "a missing file holds no alias";
    aliases.addStandardAlias("QTA", "/data", "PARADOX");
    const DbError e = aliases.save();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e.message.contains("qui n'existe pas")) << e.message.toStdString();
    // The topmost missing folder is checked: had the save made any part of the path, it would
    // exist.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere")));

    const QString real = dir.filePath("real.ini");
    AliasStore first(real);
    first.addStandardAlias("QTA", "/data", "PARADOX");
    ASSERT_FALSE(first.save());
    ASSERT_TRUE(QFile::link(real, dir.filePath("middle.ini")));
    // QFile::link does not overwrite an existing entry, so the dead link goes before the chain
    // chronodex.ini, middle.ini, real.ini is built.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(dir.filePath("middle.ini"), link));
    AliasStore chained(link);
    ASSERT_FALSE(chained.load());
    ASSERT_TRUE(chained.modifyAlias("QTA", {"PATH=/moved"}));
    ASSERT_FALSE(chained.save());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // A save that followed only the first link would replace middle.ini by a regular file and
    // still leave the first link intact, so both are checked.
    EXPECT_TRUE(QFileInfo(dir.filePath("middle.ini")).isSymLink());
    AliasStore reread(real);
    ASSERT_FALSE(reread.load());
    EXPECT_EQ(reread.path("QTA"), "/moved");
}

// A FIFO would hold the program at its open until another program wrote into it; a folder holds
// no settings. Both are refused at once, for reading and for a change.
TEST(AliasStore, SettingsFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("folder.ini")));
    for (const QString& file : {fifo, dir.filePath("folder.ini")}) {
        AliasStore aliases(file);
        const DbError read = aliases.load();
        ASSERT_TRUE(read) << file.toStdString();
        EXPECT_TRUE(read.message.contains("n'est pas un fichier ordinaire")) << read.message.toStdString();
        // The failed load does not stop the store from taking aliases in memory; save has to make
        // the check again by itself.
        aliases.addStandardAlias("QTA", "/data", "PARADOX");
        const DbError saved = aliases.save();
        ASSERT_TRUE(saved) << file.toStdString();
        EXPECT_TRUE(saved.message.contains("n'est pas un fichier ordinaire")) << saved.message.toStdString();
    }
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()) << "the FIFO stays as it was";
}

// One name to judge. The first field becomes part of the test's name, so it holds only letters and
// digits and is different in each case.
struct NameCase {
    const char* name;
    QString alias;
    bool accepted;
};

class AliasNameTest : public ::testing::TestWithParam<NameCase> {};

// A name the settings file cannot keep in its line as it is, or an empty one, is refused.
TEST_P(AliasNameTest, IsAcceptedOnlyWhenTheSettingsFileKeepsItAsItIs) {
    // The refusal text is printed on a mismatch, which shows the reason when a good name is turned
    // down.
    EXPECT_EQ(AliasStore::nameProblem(GetParam().alias).isEmpty(), GetParam().accepted)
        << AliasStore::nameProblem(GetParam().alias).toStdString();
}

// The cases mark the borders of the rule: a line feed would start a second line in the file, and a
// character outside the basic plane passes as a whole surrogate pair while 0xd800 alone does not.
// The NUL is appended as a QChar because a C string would end at it.
INSTANTIATE_TEST_SUITE_P(
    Names, AliasNameTest,
    ::testing::Values(NameCase{"Standard", "QTA", true}, NameCase{"WithSpace", "QTA Export", true},
                      NameCase{"Accented", "Succursale Québec", true},
                      NameCase{"OutsideTheBasicPlane", QString::fromUtf8("QTA \xF0\x9F\x93\x81"), true},
                      NameCase{"Empty", "", false}, NameCase{"LineFeed", "QTA\nPATH=/etc", false},
                      NameCase{"CarriageReturn", "QTA\r", false}, NameCase{"Tab", "Q\tA", false},
                      NameCase{"Nul", QString("QT") + QChar(0), false}, NameCase{"Delete", "QTA\x7f", false},
                      NameCase{"C1Control", QString("QTA") + QChar(0x85), false},
                      NameCase{"ReplacementOfUnreadBytes", QString("QTA") + QChar(0xfffd), false},
                      NameCase{"UnpairedSurrogate", QString("QTA") + QChar(0xd800), false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });
