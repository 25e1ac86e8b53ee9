/*
 * Drives the settings windows through their accessors, without showing them, and checks what they
 * leave in the system table and the alias file. Most tests make a temporary demo folder, open a
 * TMasterData on its aliases and build the window on that; in this order the window is destroyed
 * first. Calling done(0) or a button handler stands for the user's action. Results are read from
 * the table or from a second AliasStore loaded from the same settings file. Calls such as
 * emptyTable, setValue and load return true on an error, so QVERIFY(!...) means success.
 */
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "core/aliasediting.h"
#include "core/systemsettings.h"
#include "core/windows/taboutbox.h"
#include "core/windows/tdlgchoosealias.h"
#include "core/windows/tformalias.h"
#include "core/windows/tformsystem.h"
#include "db/table.h"
#include "ui/dbedit.h"

using namespace chronodex;
namespace ss = core::systemsettings;

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row leaves exactly one of order and separator empty, since a row exercises one of the
    // two functions. The part that is not chosen has to come from the format, or from the default
    // "j-m-a" where the format lacks it.
    void theDateFormatIsBuiltFromOrderAndSeparator_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("order");  // empty: choose the separator
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("result");
        QTest::newRow("order keeps the separator") << "a/m/j"
                                                   << "jma"
                                                   << ""
                                                   << "j/m/a";
        QTest::newRow("amj after /") << "j/m/a"
                                     << "amj"
                                     << ""
                                     << "a/m/j";
        QTest::newRow("separator keeps the order") << "m.j.a"
                                                   << ""
                                                   << "-"
                                                   << "m-j-a";
        QTest::newRow("separator on the default") << "j-m-a"
                                                  << ""
                                                  << "."
                                                  << "j.m.a";
        // With no format there is no separator to keep, so "-" is used: the letters "mja" become
        // "m-j-a".
        QTest::newRow("order on an empty format") << ""
                                                  << "mja"
                                                  << ""
                                                  << "m-j-a";
        // "jm" has neither a separator nor a third letter, so its order is not kept. The default
        // order jma is joined with the new "/" instead.
        QTest::newRow("separator on a short format") << "jm"
                                                     << ""
                                                     << "/"
                                                     << "j/m/a";
    }
    void theDateFormatIsBuiltFromOrderAndSeparator() {
        QFETCH(QString, format);
        QFETCH(QString, order);
        QFETCH(QString, separator);
        QFETCH(QString, result);
        QCOMPARE(order.isEmpty() ? ss::withSeparator(format, separator) : ss::withOrder(format, order),
                 result);
    }

    void onAnEmptyTableClosingAtOnceLeavesTheDefaultRecord() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        // Emptying the table first makes the window start without a record, so the values checked
        // below are its defaults and not the demo folder's data.
        QVERIFY(!md.TblSystem().emptyTable());
        core::TFormSystem window(md);
        QCOMPARE(window.windowTitle(), QStringLiteral("FormSystem"));
        QCOMPARE(window.orderList()->currentText(), QStringLiteral("jma"));
        QCOMPARE(window.separatorList()->currentText(), QStringLiteral("-"));
        QCOMPARE(window.formatText(), QStringLiteral("j-m-a"));
        // Closing is what stores the record: no list was touched, yet one record with language FR
        // exists afterwards. The program's own format follows, with "j-m-a" turned into
        // "dd-mm-yy".
        window.done(0);
        db::Table& s = md.TblSystem();
        QCOMPARE(s.recordCount(), 1);
        QCOMPARE(s.value("Lang_id").toText(), QStringLiteral("FR"));
        QCOMPARE(md.dateFormat().shortDateFormat(), QStringLiteral("dd-mm-yy"));
    }

    void choicesChangeTheRecordAndTheProgramsFormatOnClosing() {
        testing::RecordingPrompts prompts;
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        {
            // The inner scope destroys this window before the second one is built, so the later
            // check reads stored values and not widget state.
            core::TFormSystem window(md);
            // Here a record exists, and the order list starts with nothing selected although the
            // stored format is already in use.
            QCOMPARE(window.orderList()->currentIndex(), -1);
            QCOMPARE(window.formatText(), QStringLiteral("j-m-a"));
            // A separator before any order keeps the stored order letters.
            window.separatorList()->setCurrentIndex(1);
            // Qt emits activated for a user's choice and not for setCurrentIndex, so the test
            // emits it by hand to make the window react.
            emit window.separatorList()->activated(1);
            QCOMPARE(window.formatText(), QStringLiteral("j/m/a"));
            window.orderList()->setCurrentIndex(2);
            emit window.orderList()->activated(2);
            QCOMPARE(window.formatText(), QStringLiteral("a/m/j"));
            // The date field shows and reads dates in the format being chosen at once.
            window.dateField()->setText("26/01/05");
            // Text set by code leaves a Qt line edit unmodified, so the flag is set by hand to
            // make the text count as typed.
            window.dateField()->setModified(true);
            window.done(0);
        }
        QCOMPARE(md.DateFormatText, QStringLiteral("a/m/j"));
        QCOMPARE(md.dateFormat().shortDateFormat(), QStringLiteral("yy/mm/dd"));
        // The pay-period date entered is stored and shown again.
        QCOMPARE(md.TblSystem().value("Date").toDate(), QDate(2026, 1, 5));
        core::TFormSystem again(md);
        QCOMPARE(again.dateField()->text(), QStringLiteral("26/01/05"));
        again.done(0);
        QVERIFY(prompts.errors.isEmpty());
    }

    // The window used to show the date in the format it was opened with until it was reopened.
    void theDateFollowsTheFormatAsItIsChosen_data() {
        QTest::addColumn<int>("order");      // -1: leave the order
        QTest::addColumn<int>("separator");  // -1: leave the separator
        QTest::addColumn<QString>("shown");
        // The date is 5 January 2026, whose day, month and year all differ, so each order gives
        // its own text: 05-01-26, 01-05-26 or 26-01-05.
        QTest::newRow("order amj") << 2 << -1 << "26-01-05";
        QTest::newRow("order mja") << 1 << -1 << "01-05-26";
        QTest::newRow("separator .") << -1 << 2 << "05.01.26";
        QTest::newRow("both") << 2 << 1 << "26/01/05";
    }
    void theDateFollowsTheFormatAsItIsChosen() {
        QFETCH(int, order);
        QFETCH(int, separator);
        QFETCH(QString, shown);
        testing::RecordingPrompts prompts;
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormSystem window(md);
        // The date goes in through the table and not the field, so the next check also shows that
        // the field follows the record.
        QVERIFY(!md.TblSystem().setValue("Date", QDate(2026, 1, 5)));
        QCOMPARE(window.dateField()->text(), QStringLiteral("05-01-26"));
        // The signal is emitted without changing the list's current index, so the window has to go
        // by the index the signal carries.
        if (order >= 0)
            emit window.orderList()->activated(order);
        if (separator >= 0)
            emit window.separatorList()->activated(separator);
        QCOMPARE(window.dateField()->text(), shown);
        window.done(0);
        // A new format changes the text alone; the stored date must survive both the choice and
        // the closing.
        QCOMPARE(md.TblSystem().value("Date").toDate(), QDate(2026, 1, 5));
        QVERIFY(prompts.errors.isEmpty());
    }

    // Row 0 is the QTA alias and row 1 the export alias. folderChosen returns whether the row
    // takes the folder, and a row's accept button stays disabled until it has taken one.
    void theAliasWindowTakesOnlyADataFolderForQtaAndAnyFolderForTheExport() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        testing::RecordingPrompts prompts;
        core::TMasterData md(demo.aliases);
        core::TFormAlias window(md);
        QCOMPARE(window.windowTitle(), QStringLiteral("Vérifier alias"));
        QCOMPARE(window.shownFolder(0), md.DataFolder);
        QVERIFY(!window.acceptButton(0)->isEnabled());
        QVERIFY(!window.acceptButton(1)->isEnabled());
        QVERIFY(!window.folderChosen(0, demo.dir.filePath("export")));
        QVERIFY(!window.acceptButton(0)->isEnabled());
        QTemporaryDir empty;
        QVERIFY(window.folderChosen(1, empty.path()));
        QVERIFY(window.acceptButton(1)->isEnabled());
        // A row that shows a folder starts the chooser in the program's folder.
        QCOMPARE(window.chooserStart(0), QCoreApplication::applicationDirPath());
        window.BtnOk2Click();
        QVERIFY(!window.programMustEnd());
        // A new store read from the file proves that the alias was written to disk and not just
        // changed in memory.
        db::AliasStore reread(demo.aliases.settingsFile());
        QVERIFY(!reread.load());
        QCOMPARE(reread.path("QTA Export"), empty.path());
        QVERIFY(prompts.infos.isEmpty());
    }

    void changingAnExistingAliasLetsTheRunGoOnInTheNewFolder() {
        testing::DemoFolder demo, other;
        QVERIFY(demo.make());
        QVERIFY(other.make(false));
        testing::RecordingPrompts prompts;
        core::TMasterData md(demo.aliases);
        core::TFormAlias window(md);
        // The spy has to be connected before the click, as it counts only signals emitted after
        // its creation.
        QSignalSpy changed(&window, &core::TFormAlias::dataFolderChanged);
        QVERIFY(window.folderChosen(0, other.dataFolder()));
        window.BtnOk1Click();
        QVERIFY(!window.programMustEnd());
        QCOMPARE(changed.count(), 1);
        // The open TMasterData moves to the new folder during the click, which is why no restart
        // message is expected here.
        QCOMPARE(md.DataFolder, other.dataFolder());
        QVERIFY(prompts.infos.isEmpty());
        db::AliasStore reread(demo.aliases.settingsFile());
        QVERIFY(!reread.load());
        QCOMPARE(reread.params("QTA"), QStringList{"PATH=" + other.dataFolder()});
    }

    void aNewAliasEndsTheProgramAfterTheMessage() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        testing::RecordingPrompts prompts;
        // The file none.ini does not exist, so there is no QTA alias to change and accepting a
        // folder has to create one. That is the case that sets programMustEnd, unlike a change to
        // an existing alias.
        db::AliasStore none(demo.dir.filePath("none.ini"));
        core::TMasterData md(none);
        core::TFormAlias window(md);
        QVERIFY(window.shownFolder(0).isEmpty());
        QVERIFY(window.folderChosen(0, demo.dataFolder()));
        window.BtnOk1Click();
        QVERIFY(window.programMustEnd());
        QCOMPARE(prompts.infos, QStringList{core::aliasediting::restartMessage()});
        db::AliasStore reread(none.settingsFile());
        QVERIFY(!reread.load());
        QCOMPARE(reread.driver("QTA"), QStringLiteral("PARADOX"));
        QCOMPARE(reread.params("QTA"), QStringList{"PATH=" + demo.dataFolder()});
    }

    void theFolderChooserAllowsOnlyDataFoldersInModeQta_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<bool>("ok");
        QTest::newRow("QTA, data folder") << "QTA" << true << true;
        QTest::newRow("QTA, other folder") << "QTA" << false << false;
        QTest::newRow("Export, other folder") << "Export" << false << true;
    }
    void theFolderChooserAllowsOnlyDataFoldersInModeQta() {
        QFETCH(QString, mode);
        QFETCH(bool, dataFolder);
        QFETCH(bool, ok);
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TDlgChooseAlias chooser(mode, dataFolder ? demo.dataFolder() : demo.dir.path());
        QCOMPARE(chooser.okButton()->isEnabled(), ok);
        // The chooser reports the folder as an absolute path even when its OK button is disabled.
        QCOMPARE(chooser.folder(), QDir(dataFolder ? demo.dataFolder() : demo.dir.path()).absolutePath());
    }

    void theAboutBoxShowsTheBuildsVersion() {
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")
                    .match(core::TAboutBox::versionText())
                    .hasMatch());
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
