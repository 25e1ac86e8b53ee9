/*
 * Builds a demo installation for each test and checks how TMasterData finds it through the
 * aliases, opens its tables and takes language, date format and selection from the system record.
 * Further cases hand it other alias stores, with a wrong name or a folder that does not exist, to
 * see what it reports when the tables stay closed.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/installationsetup.h"
#include "core/masterdata.h"

using namespace chronodex;

namespace {

class MasterDataTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a
    // complete demo.
    void SetUp() override {
        core::InstallationSetup setup;
        setup.dataFolder = dir.filePath("data");
        setup.demo = true;
        setup.today = QDate(2026, 12, 15);
        QStringList report;
        ASSERT_FALSE(setup.run(aliases, &report));
    }
    QTemporaryDir dir;
    // Must stay below dir: members are initialised in order of declaration and this one takes its
    // path from dir.
    db::AliasStore aliases{dir.filePath("chronodex.ini")};
};

TEST_F(MasterDataTest, CreationOpensTheSharedTablesAndAppliesTheDateFormat) {
    core::TMasterData md(aliases);
    EXPECT_TRUE(md.tablesOpen());
    EXPECT_EQ(md.DataFolder, QDir(dir.filePath("data")).absolutePath());
    EXPECT_EQ(md.DateFormatText, "j-m-a");
    // The letters j, m and a become dd, mm and yy in the same order, with the separator kept.
    EXPECT_EQ(md.dateFormat().shortDateFormat(), "dd-mm-yy");
    EXPECT_EQ(md.WeekdayNames.size(), 7);
    // The week starts on Sunday in this list, so index 0 is not Monday.
    EXPECT_EQ(md.WeekdayNames.first(), "Dimanche");
    EXPECT_EQ(md.TblSysLang().value("Lang_id").toText(), "FR");
    EXPECT_EQ(md.caption("MTblCard").isEmpty(), false);
    md.loadSelectionFromSystem();
    EXPECT_EQ(md.selection.branch, 1);
    EXPECT_EQ(md.selection.model, "JOUR");
    // A Monday, fifteen days before the fixed day given to the setup.
    EXPECT_EQ(md.selection.firstDate, QDate(2026, 11, 30));
}

TEST_F(MasterDataTest, ResetFollowsTheLanguageAndDateFormatWrittenToTheSystemRecord) {
    core::TMasterData md(aliases);
    const QString frenchCard = md.caption("MTblCard");
    ASSERT_FALSE(md.TblSystem().edit());
    ASSERT_FALSE(md.TblSystem().setValue("Lang_id", "EN"));
    ASSERT_FALSE(md.TblSystem().setValue("Date_format", "a/m/j"));
    ASSERT_FALSE(md.TblSystem().post());
    // The posted record is applied to captions and date format by this call, so it has to follow
    // post().
    ASSERT_FALSE(md.MasterReset());
    EXPECT_EQ(md.TblSysLang().value("Lang_id").toText(), "EN");
    EXPECT_NE(md.caption("MTblCard"), frenchCard);
    EXPECT_EQ(md.dateFormat().shortDateFormat(), "yy/mm/dd");
}

TEST_F(MasterDataTest, AliasesAreFoundByExactNameAndPathLosesItsPrefixInAnyCase) {
    db::AliasStore other(dir.filePath("other.ini"));
    // Differs from the wanted name in case alone, and must not be taken for it.
    other.addStandardAlias("qta", "/not/this", "PARADOX");
    core::TMasterData none(other);
    EXPECT_FALSE(none.AliasQTAExist());
    EXPECT_FALSE(none.tablesOpen());
    EXPECT_TRUE(none.DataFolder.isEmpty());
    other.addStandardAlias("QTA", "/x", "PARADOX");
    other.modifyAlias("QTA", {"path=" + dir.filePath("data")});
    // The object was created before this alias was added, so the lookup reads the store at the
    // time of the call.
    EXPECT_TRUE(none.AliasQTAExist());
    EXPECT_EQ(none.DataFolder, dir.filePath("data"));
    EXPECT_FALSE(none.AliasQTAExportExist());
}

TEST_F(MasterDataTest, TablesThatCannotBeOpenedAskForTheAliasWindow) {
    db::AliasStore broken(dir.filePath("broken.ini"));
    // Here the alias exists but its folder does not, and the error has to name that folder.
    broken.addStandardAlias("QTA", dir.filePath("nowhere"), "PARADOX");
    core::TMasterData md(broken);
    EXPECT_FALSE(md.tablesOpen());
    EXPECT_TRUE(md.aliasWindowWanted());
    EXPECT_TRUE(md.lastError().message.contains("nowhere"));
}

}  // namespace
