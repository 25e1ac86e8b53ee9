/*
 * Drives the main window's start-up and menus without a person at the screen, using temporary data
 * folders. A test typically builds alias storage, a TMasterData on it and a TFormMain on that,
 * then calls FormCreate, whose result says whether the run goes on. ScriptedStartup answers the
 * windows FormCreate may ask for and records them, so a test can check both the outcome and the
 * route to it. Later tests change the language, register windows or trigger menu items and read
 * the menu back. Many data calls return something that is false on success, hence checks such as
 * QVERIFY(!lang.open()).
 */
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "../../support/windowtestsupport.h"
#include "menulanguage.h"
#include "core/mainmenuitems.h"
#include "core/masterdata.h"
#include "core/windows/tdlglangchange.h"
#include "core/windows/tformmain.h"
#include "core/windows/tformsystem.h"
#include "db/dateformat.h"
#include "db/table.h"
#include "ui/dblookupcombo.h"
#include "ui/menumnemonics.h"
#include "ui/uicolors.h"

using namespace chronodex;

namespace {

// Plays the user at start-up: records what was shown and does what a user would.
class ScriptedStartup : public core::StartupWindows {
public:
    // Keeps only a reference, so the TMasterData must outlive this object; the tests declare it
    // first in the same scope.
    explicit ScriptedStartup(core::TMasterData& md) : m_md(md) {}
    // The result asks for the program to end when true. With pointAliasAt empty the alias is left
    // as it was and the result is false, so FormCreate has to find out for itself that there is
    // still no usable folder.
    bool showAliasWindow(const QColor& background, const QString& notice) override {
        aliasShown << background;
        notices << notice;
        if (pointAliasAt.isEmpty())
            return false;
        // Covers both starting points: QTA is added only when modifyAlias returns false. The tests
        // come here once with no alias and once with an alias to a folder that is gone.
        if (!m_md.aliases().modifyAlias("QTA", {"PATH=" + pointAliasAt}))
            m_md.aliases().addStandardAlias("QTA", pointAliasAt, "PARADOX");
        return endAfterAlias;
    }
    void showSystemWindow(const QColor& background) override {
        systemShown << background;
        // The window is built on the shared master data but never shown, so no event loop waits
        // for input.
        core::TFormSystem window(m_md);
        window.done(0);  // closed at once
    }
    QList<QColor> aliasShown;
    QList<QColor> systemShown;
    QStringList notices;
    QString pointAliasAt;
    // Matters only together with pointAliasAt, because showAliasWindow returns early when that is
    // empty.
    bool endAfterAlias = false;

private:
    core::TMasterData& m_md;
};

// Whether the status bar shows the moment of start and that moment's date written out, as they
// were at one second from `before` to `after`: the window reads the clock itself, and a
// midnight may fall during its creation.
bool showsAMomentOfStart(const core::TFormMain& main, const db::DateFormat& dates, const QDateTime& before,
                         const QDateTime& after) {
    // Cutting the milliseconds keeps the last second in the search. With before at 23:59:59.800
    // and after at 00:00:00.100, the loop tries 23:59:59 and 00:00:00; uncut, the second step
    // would be 00:00:00.800, past the end. Both panels must match the same second, so a time from
    // one side of midnight with a date from the other fails.
    for (QDateTime second = before.addMSecs(-before.time().msec()); second <= after;
         second = second.addSecs(1))
        if (main.statusPanel(2) == dates.formatDateTime(second) &&
            main.statusPanel(3) == db::DateFormat::formatLongDate(second.date()))
            return true;
    return false;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A failed QVERIFY or QCOMPARE
// returns from the slot at once, so later lines may rely on the earlier checks.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void aNormalFolderShowsNoWindowAndFillsTheStatusBar() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        ScriptedStartup user(md);
        // The two clock readings enclose FormCreate, which gives showsAMomentOfStart the range to
        // search.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(main.FormCreate(&user));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(user.aliasShown.isEmpty());
        QVERIFY(user.systemShown.isEmpty());
        QCOMPARE(main.windowTitle(), QStringLiteral("Chronodex"));
        QCOMPARE(main.statusPanel(0), md.DataFolder);
        QVERIFY(main.statusPanel(1) == "64 bits" || main.statusPanel(1) == "32 bits");
        QVERIFY2(showsAMomentOfStart(main, md.dateFormat(), before, after),
                 qPrintable(main.statusPanel(2) + " / " + main.statusPanel(3)));
        // The menu text also carries the mark of its keyboard letter, which the caption in the
        // master data lacks, so it is removed before comparing.
        QCOMPARE(ui::withoutMnemonic(main.menuItem("MTblCard")->text()), md.caption("MTblCard"));
    }

    void withoutAliasTheProgramEndsUnlessTheUserPointsOneAtAFolder() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        // This store serves the first two cases. The first leaves it without an alias, since its
        // user sets no pointAliasAt; the second adds QTA to it, which is why the third case needs
        // a store of its own.
        db::AliasStore none(demo.dir.filePath("none.ini"));
        {
            core::TMasterData md(none);
            core::TFormMain main(md);
            ScriptedStartup user(md);
            QVERIFY(!main.FormCreate(&user));
            QCOMPARE(user.aliasShown, QList<QColor>{ui::alarmRed()});
        }
        {
            // A new alias ends the program after the alias window's message.
            core::TMasterData md(none);
            core::TFormMain main(md);
            ScriptedStartup user(md);
            user.pointAliasAt = demo.dataFolder();
            // The alias now leads to a good folder, yet FormCreate must still return false: the
            // window's request to end outweighs a usable alias.
            user.endAfterAlias = true;
            QVERIFY(!main.FormCreate(&user));
        }
        // An alias that is there when the window closes lets the run go on.
        db::AliasStore fresh(demo.dir.filePath("fresh.ini"));
        // Here endAfterAlias stays false, so FormCreate goes on after the window and opens the
        // tables through the alias just added.
        core::TMasterData md(fresh);
        core::TFormMain main(md);
        ScriptedStartup user(md);
        user.pointAliasAt = demo.dataFolder();
        QVERIFY(main.FormCreate(&user));
        QVERIFY(md.tablesOpen());
        QCOMPARE(main.statusPanel(0), demo.dataFolder());
        QCOMPARE(md.WeekdayNames.size(), 7);
    }

    void anEmptySystemTableGetsItsRecordBeforeTheWindowIsUsable() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        {
            // The block ends this TMasterData before the next one is made on the same folder, so
            // the start-up under test begins with its own object and an empty system table.
            core::TMasterData md(demo.aliases);
            QVERIFY(!md.TblSystem().emptyTable());
        }
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        ScriptedStartup user(md);
        QVERIFY(main.FormCreate(&user));
        QCOMPARE(user.systemShown, QList<QColor>{ui::alarmRed()});
        QVERIFY(!md.TblSystem().first());
        // The new record's defaults are checked in two forms: the stored code j-m-a, and below it
        // the pattern dd-mm-yy that the date format derives from it.
        QCOMPARE(md.TblSystem().value("Lang_id").toText(), QStringLiteral("FR"));
        QCOMPARE(md.TblSystem().value("Date_format").toText(), QStringLiteral("j-m-a"));
        QCOMPARE(md.dateFormat().shortDateFormat(), QStringLiteral("dd-mm-yy"));
        QVERIFY(!main.menuItem("MTbl")->text().isEmpty());
    }

    void tablesThatCannotBeOpenedLeadToTheAliasWindowWithTheReason() {
        // Lives through both runs of this test, so the error count at the end is a total for the
        // two.
        testing::RecordingPrompts prompts;
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        db::AliasStore broken(demo.dir.filePath("broken.ini"));
        broken.addStandardAlias("QTA", demo.dir.filePath("gone"), "PARADOX");
        core::TMasterData md(broken);
        core::TFormMain main(md);
        ScriptedStartup user(md);
        user.pointAliasAt = demo.dataFolder();
        QVERIFY(main.FormCreate(&user));
        // One showing is enough: the repaired alias is tried after the window closes, and success
        // must not bring the window up again.
        QCOMPARE(user.aliasShown.size(), 1);
        QVERIFY(user.notices.first().contains("gone"));
        QVERIFY(md.tablesOpen());

        // The user closes the window without a usable folder: the program ends.
        broken.modifyAlias("QTA", {"PATH=" + demo.dir.filePath("gone")});
        core::TMasterData md3(broken);
        core::TFormMain main3(md3);
        // With no pointAliasAt this user changes nothing, so the alias still names the missing
        // folder when the window returns.
        ScriptedStartup nobody(md3);
        QVERIFY(!main3.FormCreate(&nobody));
        // A total of one over both runs.
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().startsWith("Erreur: "));
    }

    void menuCaptionsFollowTheLanguageAndHiddenItemsStayHidden() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        // Counts the items that take their caption from the language record. Without the fixed
        // total below, the loop would also pass if items lost their langField and fell into the
        // other branch. Adding or removing such an item means changing that total.
        int languageItems = 0;
        for (const core::MainMenuItem& item : core::mainMenuItems()) {
            QAction* a = main.menuItem(item.name);
            QVERIFY2(a, qPrintable(item.name));
            if (!item.langField.isEmpty()) {
                ++languageItems;
                QCOMPARE(ui::withoutMnemonic(a->text()), md.caption(item.langField));
            } else {
                QCOMPARE(ui::withoutMnemonic(a->text()), item.caption);
            }
            if (item.hidden)
                QVERIFY2(!a->isVisible() && !a->isEnabled(), qPrintable(item.name));
        }
        QCOMPARE(languageItems, 52);
        QCOMPARE(main.reportLanguage(), core::TFormMain::ReportLanguage::French);

        // A confirmed language change gives every Lang item the English text, hidden ones too.
        const QString frenchCard = main.menuItem("MTblCard")->text();
        const QString fixed = main.menuItem("MRapDept")->text();
        {
            core::TDlgLangChange dialog(md);
            // choose() takes a position, not a key, so the entry for EN is looked up first; -1
            // means the list has none and is caught by the check that follows.
            const int en = [&] {
                for (int i = 0; i < dialog.languageBox()->entries().size(); ++i)
                    if (dialog.languageBox()->entries()[i].key.toText() == "EN")
                        return i;
                return -1;
            }();
            QVERIFY(en >= 0);
            dialog.languageBox()->choose(en);
            QVERIFY(!dialog.zlanguage().isEmpty());
            // The dialog is not run with exec(), so the click is delivered straight to the button
            // and the outcome is read from result().
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The order matters: MasterReset brings the master data up to date with the confirmed
        // language, then UpdateLanguage puts its captions on the menu.
        QVERIFY(!md.MasterReset());
        main.UpdateLanguage();
        QVERIFY(main.menuItem("MTblCard")->text() != frenchCard);
        QCOMPARE(ui::withoutMnemonic(main.menuItem("MAdmUser")->text()), md.caption("MAdmUser"));
        QVERIFY(!main.menuItem("MAdmUser")->isVisible());
        // A fixed caption keeps its text; its letter may move to leave the new captions theirs.
        QCOMPARE(ui::withoutMnemonic(main.menuItem("MRapDept")->text()), ui::withoutMnemonic(fixed));
        QCOMPARE(main.reportLanguage(), core::TFormMain::ReportLanguage::English);

        // An empty caption in the language record gives an empty caption.
        db::Table lang(md.database(), "Lang.DB");
        QVERIFY(!lang.open());
        QVERIFY(lang.findKey({QStringLiteral("EN")}));
        QVERIFY(!lang.edit());
        QVERIFY(!lang.setValue("MTblCard", QString()));
        QVERIFY(!lang.post());
        QVERIFY(!md.MasterReset());
        main.UpdateLanguage();
        QVERIFY(main.menuItem("MTblCard")->text().isEmpty());
    }

    void aCancelledLanguageChangeLeavesEverythingAsItWas() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        const QString card = main.menuItem("MTblCard")->text();
        {
            core::TDlgLangChange dialog(md);
            for (int i = 0; i < dialog.languageBox()->entries().size(); ++i)
                if (dialog.languageBox()->entries()[i].key.toText() == "EN")
                    dialog.languageBox()->choose(i);
            // English is already chosen at this point, so the test shows that a choice alone
            // stores nothing.
            dialog.reject();
        }
        QVERIFY(!md.MasterReset());
        QCOMPARE(md.TblSystem().value("Lang_id").toText(), QStringLiteral("FR"));
        QCOMPARE(main.menuItem("MTblCard")->text(), card);
    }

    void itemsWhoseWindowIsMissingAreDisabledUntilItIsRegistered() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        for (const char* item :
             {"MTblPunch", "MTblDept", "MPrcHrs_orig_a", "MPrcSubComm", "CGIPC", "MAdmBack"})
            QVERIFY2(!main.menuItem(item)->isEnabled(), item);
        // These items are usable straight after FormCreate, with no window registered for them.
        for (const char* item : {"MAdmLang", "Alias", "System", "MHlpAbout", "MHlpWebsite", "BDE1"})
            QVERIFY2(main.menuItem(item)->isEnabled(), item);
        int opened = 0;
        // The name ties the window to its menu item, which is enabled at once, without another
        // FormCreate. The opener captures a local counter, so it must not be called after this
        // slot ends.
        main.registerWindow("TFormDept", [&] { ++opened; });
        QVERIFY(main.menuItem("MTblDept")->isEnabled());
        main.menuItem("MTblDept")->trigger();
        // Triggering twice shows that the opener runs on each use. A disabled action ignores
        // trigger(), so the count also depends on the item being enabled.
        main.menuItem("MTblDept")->trigger();
        QCOMPARE(opened, 2);
    }

    // The menus could not be reached from the keyboard, in either language.
    void everyMenuLevelHasOneLetterPerItem_data() {
        // Qt Test pairs this slot with the one of the same name without _data and runs that one
        // once per row, so French and English pass or fail separately.
        QTest::addColumn<QString>("language");
        QTest::newRow("French") << "FR";
        QTest::newRow("English") << "EN";
    }
    void everyMenuLevelHasOneLetterPerItem() {
        QFETCH(QString, language);
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        // The language is set before FormCreate, so the menu is built with it from the start.
        QVERIFY(testing::useLanguage(md, language));
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        // Walks the menus level by level: the bar comes first, and each visible item with a
        // submenu adds that submenu to the queue. The letter set is new for each level, so a
        // letter used on the bar may return inside a submenu but not twice side by side.
        QList<QWidget*> levels{main.menuBar()};
        while (!levels.isEmpty()) {
            QWidget* level = levels.takeFirst();
            QSet<QChar> letters;
            for (QAction* a : level->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                const QChar letter = testing::mnemonicLetter(a->text());
                // A null letter means the text has no mark; testing it first gives that case its
                // own failure.
                QVERIFY2(!letter.isNull(), qPrintable(a->text()));
                // A menu compares the key typed with the marked character: an accented one is
                // reached by no key.
                QVERIFY2((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9'),
                         qPrintable(a->text()));
                QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
                letters.insert(letter);
                if (a->menu())
                    levels << a->menu();
            }
        }
        // The labels submenu is reached with its own initial's plain letter.
        if (language == "FR")
            QCOMPARE(QKeySequence::mnemonic(main.menuItem("Etiquettes1")->text()),
                     QKeySequence(Qt::ALT | Qt::Key_E));
    }

    void aSubmenuWithoutAUsableItemIsDisabled() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        for (const char* submenu :
             {"MPrcHrs_orig_m", "MPrcExport", "MExportCGIEvolutive", "Etiquettes1", "MToolCal"})
            QVERIFY2(!main.menuItem(submenu)->isEnabled(), submenu);
        QVERIFY(main.menuItem("Configuration")->isEnabled());
        // One window of the export submenu's submenu makes both usable.
        main.registerWindow("TFormExportPaieEvol", [] {});
        // The registered window's item sits two levels down, so enabling has to travel upwards:
        // first its own submenu, then the export submenu around it.
        QVERIFY(main.menuItem("MExportCGIEvolutive")->isEnabled());
        QVERIFY(main.menuItem("MPrcExport")->isEnabled());
        // A submenu that gained no window must stay disabled, so registering one does not simply
        // enable them all.
        QVERIFY(!main.menuItem("MPrcHrs_orig_m")->isEnabled());
        // The menu bar's own menus stay open.
        QVERIFY(main.menuItem("MRap")->isEnabled());
    }

    void anUnreadableSettingsFileIsNamedInTheAliasWindow() {
        QTemporaryDir dir;
        const QString file = dir.filePath("chronodex.ini");
        QVERIFY(QDir().mkpath(file));  // a folder where the file should be: it cannot be read
        db::AliasStore aliases(file);
        // load() is true on failure, so this confirms that the folder really blocks reading before
        // the start-up is tried.
        QVERIFY(aliases.load());
        core::TMasterData md(aliases);
        core::TFormMain main(md);
        // Must come before FormCreate, which hands the notice to the alias window.
        main.setUnreadableSettingsFile(aliases.settingsFile());
        ScriptedStartup user(md);
        QVERIFY(!main.FormCreate(&user));
        QCOMPARE(user.notices.size(), 1);
        QVERIFY2(user.notices.first().contains(file), qPrintable(user.notices.first()));
        QVERIFY(user.notices.first().contains("ne peut être lu"));
    }

    void itemsWithoutAFunctionHereSaySo() {
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        // Set before the objects are built, and it stays set for the whole process. This is the
        // last slot, so no other test runs with it; one added below would inherit a path into a
        // folder already removed.
        qputenv("CHRONODEX_CONFIG", demo.dir.filePath("chronodex.ini").toUtf8());
        testing::RecordingPrompts prompts;
        core::TMasterData md(demo.aliases);
        core::TFormMain main(md);
        QVERIFY(main.FormCreate());
        main.menuItem("MGestionPeripheriques")->trigger();
        main.menuItem("Systme1")->trigger();
        main.menuItem("MHlpWebsite")->trigger();  // no address set
        // One message per trigger, in the order triggered, so index 0 belongs to
        // MGestionPeripheriques and index 2 to MHlpWebsite.
        QCOMPARE(prompts.infos.size(), 3);
        QVERIFY(prompts.infos[0].contains("pas de fonction"));
        QVERIFY(prompts.infos[2].contains("Website"));
    }
};

// Creates the application object that widgets need before the slots run. The moc file is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
