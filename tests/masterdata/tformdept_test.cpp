/*
 * Drives the department window with simulated clicks and keystrokes, then checks what its fields,
 * status panels and table cursor show. Tests that go through makeWindow share one demo store,
 * opened once in initTestCase, and count on departments 10, 20, 30 and 40 being there, so a test
 * that adds or deletes a record has to undo that before it ends. The tests that reopen or lose the
 * store build their own folder and TMasterData instead. Table calls such as first(), insert() and
 * post() are checked with a negation, because what they return tests false on success.
 */
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "masterdata/tformdept.h"
#include "ui/dbcheckbox.h"
#include "ui/dbedit.h"

using namespace chronodex;
using ui::TDBNavPlus;

class TFormDeptTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md so that it is destroyed after it: the folder outlives the object that
    // works on its aliases.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Each call gives a new window on the shared m_md, so cursor position and half-typed text do
    // not pass from one test to the next, while stored records do.
    std::unique_ptr<masterdata::TFormDept> makeWindow() {
        auto w = std::make_unique<masterdata::TFormDept>(*m_md);
        w->resize(800, 500);
        w->show();
        return w;
    }

private slots:
    // Qt Test runs this before the other slots and skips them if a check here fails, so the tests
    // can use m_md without testing it for null.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
    }

    void opensOnTheFirstDepartmentWithItsStatusBar() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("FormDept"));
        QCOMPARE(w->numberField()->text(), QStringLiteral("10"));
        QCOMPARE(w->statusPanel(0), QStringLiteral("Department"));
        // Panel 1 is the position of the current record and panel 2 the number of records:
        // department 10 is record 1 of 4.
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QStringLiteral("4"));
        QCOMPARE(w->statusPanel(3), QStringLiteral("Status"));
        // Eight buttons with their captions and hints; edit and refresh stay hidden.
        const QStringList captions = {"Début",   "Précedent", "Suivant",  "Fin",    "Insèrer",
                                      "Effacer", "Edit",      "Accepter", "Défaire"};
        // The index is cast straight to NavButton, so the captions must stand in the order of that
        // enumeration.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(w->navigator()->button(TDBNavPlus::NavButton(i))->text(), captions[i]);
        QVERIFY(w->navigator()->button(TDBNavPlus::Edit)->isHidden());
        QVERIFY(w->navigator()->button(TDBNavPlus::Refresh)->isHidden());
        QCOMPARE(w->navigator()->button(TDBNavPlus::Insert)->toolTip(),
                 QStringLiteral("Insèrer un enregistrement"));
        QCOMPARE(w->navigator()->button(TDBNavPlus::Cancel)->toolTip(),
                 QStringLiteral("Défaire les modifications"));
    }

    void navigatorMovesAndShowsTheRecordNumber() {
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Last), Qt::LeftButton);
        QCOMPARE(w->numberField()->text(), QStringLiteral("40"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("4"));
        // Prior starts from the last record, so the move is from 40, record 4, to 30, record 3.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Prior), Qt::LeftButton);
        QCOMPARE(w->numberField()->text(), QStringLiteral("30"));
        QCOMPARE(w->statusPanel(1), QStringLiteral("3"));
    }

    void insertStoresAnEmptyRecordAtOnceAndASecondInsertIsAKeyViolation() {
        // Declared before the window, so it is still there while the window is being destroyed.
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Insert), Qt::LeftButton);
        QVERIFY(prompts.errors.isEmpty());
        QCOMPARE(w->statusPanel(2), QStringLiteral("5"));
        // Browse, together with the count going from 4 to 5, shows that the click has already
        // posted the record rather than left an insert pending.
        QCOMPARE(w->TblDept().state(), db::Table::State::Browse);
        QVERIFY(w->TblDept().value("Num_dep").isBlank());

        // The first blank record already holds the blank key, so storing another one fails and the
        // count stays at 5.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Insert), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Violation de clé"), qPrintable(prompts.errors.first()));
        QCOMPARE(w->statusPanel(2), QStringLiteral("5"));

        // The window stays usable: give up the second record, fill the first in.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Cancel), Qt::LeftButton);
        // The blank key sorts ahead of 10, so first() lands on the record stored by the first
        // click.
        QVERIFY(!w->TblDept().first());
        QVERIFY(w->TblDept().value("Num_dep").isBlank());
        w->numberField()->setFocus();
        // With the whole text selected, the typed digits replace it instead of being added to it.
        w->numberField()->selectAll();
        QTest::keyClicks(w->numberField(), "50");
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Post), Qt::LeftButton);
        // Still the one error from the second insert: posting 50 has raised no other.
        QCOMPARE(prompts.errors.size(), 1);
        // findKey() tests true when the key is found, unlike the calls that test false on success.
        // It also puts the cursor on 50, so remove() takes that record away and the store is back
        // to four departments.
        QVERIFY(w->TblDept().findKey({50}));
        QVERIFY(!w->TblDept().remove());
    }

    void deleteAsksFirst_data() {
        // The answer given to the question decides the outcome: No leaves the 4 records, Yes
        // leaves 3.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("No keeps the record") << false << 4;
        QTest::newRow("Yes deletes it") << true << 3;
    }
    void deleteAsksFirst() {
        QFETCH(bool, answer);
        QFETCH(int, countAfter);
        testing::RecordingPrompts prompts;
        // Must be set before the click on Delete, since the question is answered during that
        // click.
        prompts.answer = answer;
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Last), Qt::LeftButton);
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Delete), Qt::LeftButton);
        // The question is asked once whichever answer follows.
        QCOMPARE(prompts.questions.size(), 1);
        QCOMPARE(w->statusPanel(2), QString::number(countAfter));
        if (answer) {
            // Put the department back for the other tests.
            db::Table& t = w->TblDept();
            // Here the insert stays open for setValue() until post(), whereas the navigator's
            // Insert button stores its record at once.
            QVERIFY(!t.insert());
            QVERIFY(!t.setValue("Num_dep", 40));
            QVERIFY(!t.setValue("Nom_dep", "Nuit"));
            QVERIFY(!t.post());
        }
    }

    void enterAndArrowsMoveBetweenFields_data() {
        QTest::addColumn<int>("key");
        // The fields are given by name because no window exists yet when the rows are built; the
        // test turns the names into widgets.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "number"
                               << "name";
        QTest::newRow("Down") << int(Qt::Key_Down) << "number"
                              << "name";
        QTest::newRow("Up") << int(Qt::Key_Up) << "name"
                            << "number";
        QTest::newRow("Enter in the check box") << int(Qt::Key_Return) << "name"
                                                << "exclude";
    }
    void enterAndArrowsMoveBetweenFields() {
        QFETCH(int, key);
        QFETCH(QString, from);
        QFETCH(QString, to);
        auto w = makeWindow();
        // QApplication::focusWidget() reports a widget of the active window, so without this the
        // check on the focus could fail even though the key was handled.
        QApplication::setActiveWindow(w.get());
        QWidget* fields[3] = {w->numberField(), w->nameField(), w->excludeBox()};
        // A name other than "number" and "name" gives the check box, so a misspelt row would
        // silently test that one.
        auto field = [&](const QString& n) {
            return n == "number" ? fields[0] : n == "name" ? fields[1] : fields[2];
        };
        field(from)->setFocus();
        // Kept to show that the key moved the focus and not the record: a cursor that followed Up
        // or Down would change this number.
        const QString before = w->numberField()->text();
        QTest::keyClick(field(from), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), field(to));
        QCOMPARE(w->numberField()->text(), before);
    }

    void lettersNeverReachTheNumberFieldAndTheRecordIsKept() {
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        w->numberField()->setFocus();
        w->numberField()->selectAll();
        // The three letters are dropped before they can replace the selection, so "10" stays,
        // still selected.
        QTest::keyClicks(w->numberField(), "dix");
        QCOMPARE(w->numberField()->text(), QStringLiteral("10"));
        // The 1 replaces the selected "10", the x is dropped and the 5 is added, which gives "15".
        QTest::keyClicks(w->numberField(), "1x5");
        QCOMPARE(w->numberField()->text(), QStringLiteral("15"));
        // Défaire gives the typing up; nothing was refused with a box.
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Cancel), Qt::LeftButton);
        QVERIFY(prompts.errors.isEmpty());
        // Reads the record back from the table, as the text in the field alone would not prove
        // that 15 was not stored.
        QVERIFY(!w->TblDept().first());
        QCOMPARE(w->TblDept().value("Num_dep").toInt(), 10);
    }

    // A message box takes the focus from the field: the field must not read its text again then.
    void aValueOutOfRangeShowsTheEnginesMessageInOneBox() {
        class FocusTakingPrompts : public testing::RecordingPrompts {
        public:
            // Records the message first, then takes the focus away as a real box would. If losing
            // the focus made the field read its text again, a second error would be recorded and
            // the check for exactly one would fail.
            void error(QWidget* parent, const QString& caption, const QString& text) override {
                RecordingPrompts::error(parent, caption, text);
                if (QWidget* f = QApplication::focusWidget())
                    f->clearFocus();
            }
        } prompts;
        auto w = makeWindow();
        QApplication::setActiveWindow(w.get());
        w->numberField()->setFocus();
        w->numberField()->selectAll();
        // Eleven digits, far above 2147483647, the largest 32-bit integer, yet made of digits
        // alone, so the field's filter lets them through and the refusal comes later.
        QTest::keyClicks(w->numberField(), "99999999999");
        QTest::mouseClick(w->navigator()->button(TDBNavPlus::Post), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Num_dep"), qPrintable(prompts.errors.first()));
        // The refused text is gone from the field, which shows the stored number again.
        QCOMPARE(w->numberField()->text(), QStringLiteral("10"));
        QVERIFY(!w->TblDept().first());
        QCOMPARE(w->TblDept().value("Num_dep").toInt(), 10);
    }

    // Accepting the alias QTA in the alias window reopens the shared tables; a data window open at
    // that moment used to move its cursor on the closed connection.
    void aDataWindowFollowsTheStoreWhenTheSharedTablesAreReopened_data() {
        QTest::addColumn<QString>("newFolder");  // "same", "empty" (a store without departments)
        QTest::addColumn<QString>("countAtOnce");
        // After the reopening, Next goes from 20 to 30 in the unchanged store; in the empty one
        // the number is blank.
        QTest::addColumn<QString>("shownAfterNext");
        QTest::addColumn<QString>("countAfter");
        QTest::newRow("QTA accepted unchanged") << "same"
                                                << "4"
                                                << "30"
                                                << "4";
        // On an empty table the edit-then-post rule stores an empty record.
        QTest::newRow("QTA pointed at another folder") << "empty"
                                                       << "0"
                                                       << ""
                                                       << "1";
    }
    void aDataWindowFollowsTheStoreWhenTheSharedTablesAreReopened() {
        QFETCH(QString, newFolder);
        QFETCH(QString, countAtOnce);
        QFETCH(QString, shownAfterNext);
        QFETCH(QString, countAfter);
        testing::RecordingPrompts prompts;
        // Folders and TMasterData are local because the test changes DataFolder, which would
        // disturb the other tests. They are declared before the window so that it is destroyed
        // first.
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        testing::DemoFolder other;
        QVERIFY(other.make(false));
        core::TMasterData md(demo.aliases);
        masterdata::TFormDept w(md);
        w.show();
        // Leaves the first record on purpose: a window that fell back to 10 on reopening would
        // show 20 after the next click, not the expected 30.
        QTest::mouseClick(w.navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        QCOMPARE(w.numberField()->text(), QStringLiteral("20"));

        md.DataFolder = newFolder == "same" ? demo.dataFolder() : other.dataFolder();
        QVERIFY(!md.OpenTables());
        // Checked before another click, so the window must have refreshed its count during
        // OpenTables() itself.
        QCOMPARE(w.statusPanel(2), countAtOnce);
        QTest::mouseClick(w.navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        QCOMPARE(w.numberField()->text(), shownAfterNext);
        QCOMPARE(w.statusPanel(2), countAfter);
        QVERIFY(w.TblDept().isOpen());
        QVERIFY(prompts.errors.isEmpty());
    }

    void aDataWindowWhoseStoreCannotBeReopenedClosesWithAMessage() {
        testing::RecordingPrompts prompts;
        testing::DemoFolder demo;
        QVERIFY(demo.make());
        core::TMasterData md(demo.aliases);
        masterdata::TFormDept w(md);
        w.show();
        md.DataFolder = demo.dir.filePath("nowhere");
        // OpenTables() tests true on failure, and the folder "nowhere" was not created by the
        // test.
        QVERIFY(md.OpenTables());
        QVERIFY(!w.TblDept().isOpen());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("FormDept"), qPrintable(prompts.errors.first()));
        // Polls while events are processed, since the window may close only after control is back
        // in the event loop.
        QTRY_VERIFY(!w.isVisible());
        // Its buttons do nothing on the closed cursor.
        QTest::mouseClick(w.navigator()->button(TDBNavPlus::Next), Qt::LeftButton);
        QCOMPARE(prompts.errors.size(), 1);
    }

    void theFieldsKeepToTheirContentInAMaximisedWindow() {
        auto w = makeWindow();
        w->resize(1200, 700);
        // Lets the layout settle after the resize, so that the sizes read below are the final
        // ones.
        QApplication::processEvents();
        // The form stays at the top left; the navigator's buttons are of one modest width.
        QVERIFY(w->fieldArea()->width() < 600);
        QVERIFY(w->fieldArea()->height() < 200);
        // The first button serves as the measure: the others compared must have exactly its width,
        // which itself must stay below 110 pixels.
        const int width = w->navigator()->button(TDBNavPlus::First)->width();
        QVERIFY2(width < 110, qPrintable(QString::number(width)));
        for (TDBNavPlus::NavButton b : {TDBNavPlus::Prior, TDBNavPlus::Post, TDBNavPlus::Cancel})
            QCOMPARE(w->navigator()->button(b)->width(), width);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TFormDeptTest)
#include "tformdept_test.moc"
