#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "core/periodselection.h"
#include "core/windows/tbrdateform.h"
#include "core/windows/tdlgenterdate.h"
#include "db/table.h"
#include "ui/keyboardconventions.h"

using namespace chronodex;
using core::PeriodParts;
using core::PeriodSelection;

class PeriodTest : public QObject {
    Q_OBJECT
private:
    // The folder comes first because m_md works on its files and must be destroyed before it.
    std::unique_ptr<testing::DemoFolder> m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Changes the stored record behind the selection's back, so call it before open() or
    // prepare(). A failing QVERIFY leaves only this helper; the calling case is marked as failed
    // but runs on.
    void writeSystem(const QString& field, const db::Value& v) {
        db::Table& s = m_md->TblSystem();
        QVERIFY(!s.edit());
        QVERIFY(!s.setValue(field, v));
        QVERIFY(!s.post());
    }

private slots:
    void initTestCase() {
        // As every program has them: Enter on a button presses it, except where it moves on.
        ui::installKeyboardConventions(*qApp);
    }

    void init() {
        // Each case starts on the demo's stored selection: branch 1, JOUR, two full weeks.
        m_md.reset();
        // The assignment deletes the previous folder, which is why the master data using it was
        // released just before.
        m_demo = std::make_unique<testing::DemoFolder>();
        QVERIFY(m_demo->make());
        m_md = std::make_unique<core::TMasterData>(m_demo->aliases);
        // The demo stores ranges wider than any list; choosing its branch selects real ones.
        PeriodSelection sel(*m_md);
        // The selection object is gone after init(), but what chooseBranch() stored stays in the
        // system record and is what the cases open with.
        QVERIFY(!sel.open(PeriodParts::all()));
        QVERIFY(!sel.chooseBranch(1));
        QVERIFY(!sel.close());
    }

    void flagsOfTheShownParts_data() {
        QTest::addColumn<int>("partsKind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");  // -1: blank
        QTest::addColumn<bool>("okEnabled");
        // An empty field name means that nothing is written and the selection from init() is used.
        QTest::newRow("stored selection, all parts") << 0 << "" << 0 << true;
        QTest::newRow("branch and model only need no date") << 1 << "Date1" << -1 << true;
        QTest::newRow("a missing date keeps OK off") << 0 << "Date2" << -1 << false;
        // Number 205 belongs to branch 2, whose cards run from 200 to 211, so it is in no list of
        // branch 1.
        QTest::newRow("an employee of no card of the branch") << 0 << "Num_emp1" << 205 << false;
        // The same bad number as in the row before, but with the employees hidden it must not
        // block OK.
        QTest::newRow("hidden employees set no flag") << 1 << "Num_emp1" << 205 << true;
        QTest::newRow("an unknown department") << 0 << "Num_dep2" << 99 << false;
    }
    void flagsOfTheShownParts() {
        QFETCH(int, partsKind);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(bool, okEnabled);
        // A value of -1 becomes an empty db::Value, so the field is stored blank and not as a
        // number.
        if (!field.isEmpty())
            writeSystem(field, value < 0 ? db::Value() : db::Value(value));
        PeriodSelection sel(*m_md);
        QVERIFY(!sel.open(partsKind == 0 ? PeriodParts::all() : PeriodParts::branchAndModel()));
        QCOMPARE(sel.okEnabled(), okEnabled);
        QVERIFY(!sel.close());
    }

    void anEmptyModelStartsWithOkDisabled() {
        writeSystem("Model", QString());
        PeriodSelection sel(*m_md);
        QVERIFY(!sel.open(PeriodParts::branchAndModel()));
        QVERIFY(sel.flag(PeriodSelection::ModelFlag));
        QVERIFY(!sel.okEnabled());
        // NUIT is a model of branch 1. Setting it clears the flag at once, without opening the
        // selection again.
        QVERIFY(!sel.setValue("Model", QStringLiteral("NUIT")));
        QVERIFY(sel.okEnabled());
        QVERIFY(!sel.close());
    }

    void choosingABranchSelectsAllItsEmployeesAndEveryDepartment() {
        // Starts with an employee that branch 1 does not have, so that choosing the branch has
        // something to put right.
        writeSystem("Num_emp1", 205);
        PeriodSelection sel(*m_md);
        QVERIFY(!sel.open(PeriodParts::all()));
        QVERIFY(!sel.okEnabled());
        // Replaces both employee limits by the first and last card of the branch, 200 and 211, and
        // the department limits by 10 and 40. The stale 205 is overwritten although it would be
        // valid here.
        QVERIFY(!sel.chooseBranch(2));
        const db::Table& s = sel.system();
        QCOMPARE(s.value("Num_emp1").toInt(), 200);
        QCOMPARE(s.value("Num_emp2").toInt(), 211);
        QCOMPARE(s.value("Num_dep1").toInt(), 10);
        QCOMPARE(s.value("Num_dep2").toInt(), 40);
        // The list of models follows the branch, but the stored model is left alone and has to be
        // chosen anew.
        QCOMPARE(sel.models().size(), 1);
        // JOUR is no model of branch 2.
        QVERIFY(sel.flag(PeriodSelection::ModelFlag));
        QVERIFY(!sel.setValue("Model", QStringLiteral("PERS")));
        QVERIFY(sel.okEnabled());
        // Copies the values into the shared selection; until then they are in the system record
        // only.
        QVERIFY(!sel.accept());
        QCOMPARE(m_md->selection.branch, 2);
        QCOMPARE(m_md->selection.firstEmployee, 200);
        QCOMPARE(m_md->selection.model, QStringLiteral("PERS"));
        QVERIFY(!sel.close());
    }

    void theDemosWideRangesShowNothingUntilABranchIsChosen() {
        // 0 and 999999 enclose every card but are themselves no card, and a limit has to be an
        // entry of the list.
        writeSystem("Num_emp1", 0);
        writeSystem("Num_emp2", 999999);
        PeriodSelection sel(*m_md);
        QVERIFY(!sel.open(PeriodParts::all()));
        QVERIFY(sel.flag(PeriodSelection::Emp1Flag) && sel.flag(PeriodSelection::Emp2Flag));
        // The branch itself is valid, so the two employee limits are what keeps OK off.
        QVERIFY(!sel.flag(PeriodSelection::BranchFlag));
        QVERIFY(!sel.okEnabled());
        QVERIFY(!sel.chooseBranch(1));
        QVERIFY(sel.okEnabled());
        QVERIFY(!sel.close());
    }

    void theBranchListOffersEachBranchOnce() {
        PeriodSelection sel(*m_md);
        QVERIFY(!sel.open(PeriodParts::all()));
        QCOMPARE(sel.branches().size(), 2);
        // These are the cards of branch 1 alone; the demo holds 40 in total.
        QCOMPARE(sel.employees().size(), 28);
        QVERIFY(!sel.close());
    }

    void cancelKeepsTheSharedSelectionButNotWhatWasPosted() {
        m_md->loadSelectionFromSystem();
        // Loaded beforehand so that the comparison after the cancellation has a known branch to
        // hold on to.
        const int before = m_md->selection.branch;
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(dialog.branchBox()->currentText(), QStringLiteral("1"));
        QVERIFY(dialog.employeeBox(0)->currentText().startsWith("100"));
        // Setting the index from code does not emit activated(), which Qt sends for a user's
        // choice, so the signal is emitted by hand.
        dialog.branchBox()->setCurrentIndex(1);
        emit dialog.branchBox()->activated(1);
        QVERIFY(dialog.employeeBox(0)->currentText().startsWith("200"));
        QVERIFY(!dialog.okButton()->isEnabled());  // JOUR is not a model of branch 2
        dialog.reject();
        // The false result stands for the cancellation, not for an error.
        QVERIFY(!dialog.finish(dialog.result() == QDialog::Accepted));
        QCOMPARE(m_md->selection.branch, before);
        // The next opening shows the branch chosen in the cancelled dialog.
        core::TDlgEnterDate again(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!again.prepare());
        QCOMPARE(again.branchBox()->currentText(), QStringLiteral("2"));
        // Closes this dialog's selection without accepting it.
        again.finish(false);
    }

    void okCopiesEveryValueEvenOfHiddenParts() {
        core::TDlgEnterDate dialog(*m_md, PeriodParts::branchAndModel(), nullptr);
        QVERIFY(!dialog.prepare());
        // The date parts are not shown in this form, yet their stored values are expected in the
        // selection below.
        QVERIFY(dialog.dateField(0)->isHidden() || !dialog.dateField(0)->isVisibleTo(&dialog));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // The dialog is not run with exec(), so the test passes on the result that the click on OK
        // has set.
        QVERIFY(dialog.finish(dialog.result() == QDialog::Accepted));
        QCOMPARE(m_md->selection.branch, 1);
        QCOMPARE(m_md->selection.model, QStringLiteral("JOUR"));
        QCOMPARE(m_md->selection.firstDate, QDate(2026, 11, 30));
        QCOMPARE(m_md->selection.firstEmployee, 100);
        QCOMPARE(m_md->selection.lastDepartment, 40);
    }

    void typedDatesUseTheInstallationsFormat() {
        // Collects the error messages so they can be counted.
        testing::RecordingPrompts prompts;
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        QCOMPARE(dialog.dateField(0)->text(), QStringLiteral("30-11-26"));
        QLineEdit* last = dialog.dateField(1);
        last->setText("");
        // setText() clears the modified flag, whereas typing sets it. It is set here so that the
        // field looks edited when editingFinished arrives.
        last->setModified(true);
        emit last->editingFinished();
        QVERIFY(!dialog.okButton()->isEnabled());
        last->setText("13-12-26");
        last->setModified(true);
        emit last->editingFinished();
        QVERIFY(dialog.okButton()->isEnabled());
        // There is no day 45: one message is expected and the field goes back to the last valid
        // date. As the count is 1 in the end, the blank date above gave no message.
        last->setText("45-12-26");
        last->setModified(true);
        emit last->editingFinished();
        QCOMPARE(prompts.errors.size(), 1);
        QCOMPARE(last->text(), QStringLiteral("13-12-26"));
        dialog.finish(false);
    }

    // Dates typed as digits alone are read in the installation's order; a date that is none is
    // refused naming the pattern in French, and Enter leaves the focus in the field to fix it.
    void digitsAloneAreADateAndAnErrorKeepsTheFocus() {
        testing::RecordingPrompts prompts;
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* last = dialog.dateField(1);
        last->setFocus();
        last->selectAll();
        QTest::keyClicks(last, "131226");
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(prompts.errors, QStringList());
        QCOMPARE(dialog.selection().system().value("Date2").toDate(), QDate(2026, 12, 13));
        QCOMPARE(last->text(), QStringLiteral("13-12-26"));
        QVERIFY(QApplication::focusWidget() != last);
        last->setFocus();
        last->selectAll();
        QTest::keyClicks(last, "451226");
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("(jj-mm-aa)"), qPrintable(prompts.errors.first()));
        QCOMPARE(QApplication::focusWidget(), last);
        QCOMPARE(last->text(), QStringLiteral("13-12-26"));
        QCOMPARE(last->selectedText(), last->text());
        dialog.finish(false);
    }

    // OK is reached without walking to it: Ctrl+Enter from any control (a date just typed
    // counts) and the access key Alt+O; Enter alone still moves on.
    void okFromAnywhere_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Return in the branch box")
            << "branch" << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Enter in a typed date")
            << "date" << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("Ctrl+Return in a typed date")
            << "date" << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Alt+O in the preview box") << "preview" << int(Qt::Key_O) << int(Qt::AltModifier);
    }
    void okFromAnywhere() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        testing::RecordingPrompts prompts;
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QWidget* control = from == "branch" ? static_cast<QWidget*>(dialog.branchBox())
                           : from == "date" ? static_cast<QWidget*>(dialog.dateField(1))
                                            : static_cast<QWidget*>(dialog.previewBox());
        control->setFocus();
        if (from == "date") {
            dialog.dateField(1)->selectAll();
            QTest::keyClicks(dialog.dateField(1), "12122026");
        }
        QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(prompts.errors, QStringList());
        // An access key presses its button the way a click shows it, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 10000);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.finish(true));
        QCOMPARE(m_md->selection.lastDate, from == "date" ? QDate(2026, 12, 12) : QDate(2026, 12, 13));
    }

    // Home and End on a closed box choose its first and last entry and store it, also from a
    // box that showed nothing.
    void homeAndEndChooseTheFirstAndLastEntryOfAClosedBox_data() {
        QTest::addColumn<int>("box");  // 0, 1: employees; 2, 3: departments
        QTest::addColumn<QString>("field");
        QTest::newRow("first employee") << 0 << "Num_emp1";
        QTest::newRow("last employee") << 1 << "Num_emp2";
        QTest::newRow("first department") << 2 << "Num_dep1";
    }
    void homeAndEndChooseTheFirstAndLastEntryOfAClosedBox() {
        QFETCH(int, box);
        QFETCH(QString, field);
        // With no matching entry the box starts at index -1, which shows the placeholder and keeps
        // OK off.
        writeSystem(field, 999999);  // matches no entry
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        // Box numbers 2 and 3 map to department boxes 0 and 1.
        QComboBox* combo = box < 2 ? dialog.employeeBox(box) : dialog.departmentBox(box - 2);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QStringLiteral("(à choisir)"));
        QVERIFY(!dialog.okButton()->isEnabled());
        const auto& list = box < 2 ? dialog.selection().employees() : dialog.selection().departments();
        QTest::keyClick(combo, Qt::Key_End);
        QCOMPARE(combo->currentIndex(), int(list.size()) - 1);
        // The key must also store the entry's key in the system record, not merely move the box.
        QCOMPARE(dialog.selection().system().value(field), list.last().key);
        QVERIFY(dialog.okButton()->isEnabled());
        QTest::keyClick(combo, Qt::Key_Home);
        QCOMPARE(combo->currentIndex(), 0);
        // Home replaces the value stored by End, so the box works from a filled state as well as
        // from an empty one.
        QCOMPARE(dialog.selection().system().value(field), list.first().key);
        dialog.finish(false);
    }

    // Enter on the last control reaches OK, or while OK is off the first box that still needs a
    // value, never "Annuler"; Enter on a calendar button moves on instead of confirming; the
    // employee boxes are followed by the department boxes, not interleaved with them.
    void enterLeadsToOkOrToTheBoxStillMissingAValue() {
        // The second employee limit is the one invalid value, so the first missing control is
        // known to be employeeBox(1).
        writeSystem("Num_emp2", 999999);
        core::TDlgEnterDate dialog(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!dialog.prepare());
        dialog.show();
        // focusWidget() is null until the window is active, and the key presses below are sent to
        // it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!dialog.okButton()->isEnabled());
        QCOMPARE(dialog.firstMissingControl(), dialog.employeeBox(1));
        // Looks up the focus at each press, so repeated calls walk through the dialog as a user
        // would.
        auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
        // The preview box is the last control before OK. With OK off, Enter has to lead back to
        // the missing value.
        dialog.previewBox()->setFocus();
        enter();
        QCOMPARE(QApplication::focusWidget(), dialog.employeeBox(1));
        // End chooses a valid last employee, which removes the one obstacle to OK.
        QTest::keyClick(dialog.employeeBox(1), Qt::Key_End);
        QVERIFY(dialog.okButton()->isEnabled());
        QCOMPARE(dialog.firstMissingControl(), nullptr);
        dialog.dateField(1)->setFocus();
        enter();  // to its calendar button
        QVERIFY(dialog.isVisible());
        // A button has the focus now; the next Enter must move on and neither press it nor accept
        // the dialog.
        QVERIFY(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
        enter();  // on to the first employee, not OK
        QCOMPARE(QApplication::focusWidget(), dialog.employeeBox(0));
        QVERIFY(dialog.isVisible());
        // Row after row as on screen.
        for (QWidget* next :
             {static_cast<QWidget*>(dialog.employeeBox(1)), static_cast<QWidget*>(dialog.departmentBox(0)),
              static_cast<QWidget*>(dialog.departmentBox(1)), static_cast<QWidget*>(dialog.previewBox())}) {
            enter();
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // From the preview box again, but this time nothing is missing, so the focus goes to OK.
        enter();
        QCOMPARE(QApplication::focusWidget(), dialog.okButton());
        // Enter confirms only when OK itself has the focus.
        enter();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.finish(true);
    }

    // A command showing some parts used to leave the captions of the hidden ones on screen, and
    // the dialog kept the size of all six parts.
    void hiddenPartsTakeTheirCaptionsAndTheDialogShrinks_data() {
        QTest::addColumn<int>("partsKind");
        QTest::newRow("branch and model") << 1;
        QTest::newRow("branch and dates") << 2;
        QTest::newRow("branch and lists with preview") << 3;
        QTest::newRow("ranges") << 4;
    }
    void hiddenPartsTakeTheirCaptionsAndTheDialogShrinks() {
        QFETCH(int, partsKind);
        const PeriodParts parts = partsKind == 1   ? PeriodParts::branchAndModel()
                                  : partsKind == 2 ? PeriodParts::branchDates(false)
                                  : partsKind == 3 ? PeriodParts::branchLists(true)
                                                   : PeriodParts::ranges(false);
        // The full dialog serves as the measure, since absolute sizes depend on the fonts and
        // style of the machine.
        core::TDlgEnterDate all(*m_md, PeriodParts::all(), nullptr);
        QVERIFY(!all.prepare());
        all.show();
        // Lets the layout settle; the heights compared below would not be final before the events
        // are handled.
        QApplication::processEvents();
        core::TDlgEnterDate dialog(*m_md, parts, nullptr);
        QVERIFY(!dialog.prepare());
        dialog.show();
        QApplication::processEvents();
        // In the order of the indexes of partCaption(): 0 is the branch, 4 the departments.
        const bool shown[5] = {parts.branch, parts.model, parts.dates, parts.employees, parts.departments};
        for (int part = 0; part < 5; ++part) {
            QWidget* caption = dialog.partCaption(part);
            QVERIFY(caption);
            QCOMPARE(caption->isVisibleTo(&dialog), shown[part]);
        }
        // The preview box is not among the five captions, so it is checked by itself.
        QCOMPARE(dialog.previewBox()->isVisibleTo(&dialog), parts.preview);
        QVERIFY2(dialog.height() < all.height(),
                 qPrintable(QString("%1 >= %2").arg(dialog.height()).arg(all.height())));
        // Hiding parts removes rows, which need not make the dialog narrower, so an equal width
        // passes.
        QVERIFY(dialog.width() <= all.width());
        dialog.finish(false);
        all.finish(false);
    }

    // The title and the weekday headings were cut ("ıovembre, 202(", "sa…").
    void theDatePickerShowsWholeTitlesAndHeadings() {
        core::TBrDateForm picker;
        picker.show();
        QApplication::processEvents();
        auto* title = picker.findChild<QLabel*>();
        QVERIFY(title);
        // Widths are measured in the label's own font, so the check holds whatever font the
        // machine uses.
        const QFontMetrics titleMetrics(title->font());
        for (int month = 1; month <= 12; ++month) {
            // Day 28 exists in every month, so the date is valid throughout the loop.
            picker.setDate(QDate(2026, month, 28));
            QApplication::processEvents();
            QVERIFY2(titleMetrics.horizontalAdvance(picker.title()) <= title->contentsRect().width(),
                     qPrintable(picker.title()));
        }
        auto* grid = picker.calendar()->findChild<QTableView*>();
        QVERIFY(grid);
        const QFontMetrics metrics(grid->font());
        const QLocale locale = picker.calendar()->locale();
        for (int column = 0; column < 7; ++column) {
            // Column 0 is Sunday, which QLocale numbers 7; columns 1 to 6 are Monday to Saturday
            // under their own numbers.
            const QString heading = locale.dayName(column == 0 ? 7 : column, QLocale::ShortFormat);
            QVERIFY2(metrics.horizontalAdvance(heading) < grid->columnWidth(column),
                     qPrintable(QString("%1 in %2").arg(heading).arg(grid->columnWidth(column))));
        }
    }

    // Return on a day chooses it; the picker has a title but no title-bar buttons.
    void returnOnADayChoosesItInAPickerWithoutTitleBarButtons() {
        core::TBrDateForm picker;
        const Qt::WindowFlags flags = picker.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                           Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint)));
        picker.setDate(QDate(2026, 12, 15));
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto* grid = picker.calendar()->findChild<QTableView*>();
        QVERIFY(grid);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(!picker.isVisible());
        QCOMPARE(picker.date(), QDate(2026, 12, 16));
    }

    void theDatePickerShowsTheMonthAndMovesByMonths() {
        core::TBrDateForm picker;
        picker.setDate(QDate(2026, 12, 15));
        QCOMPARE(picker.title(), QStringLiteral("décembre, 2026"));
        picker.nextMonth();
        // One month after 15 December 2026 crosses into the next year and keeps the day.
        QCOMPARE(picker.date(), QDate(2027, 1, 15));
        QCOMPARE(picker.title(), QStringLiteral("janvier, 2027"));
        picker.previousMonth();
        picker.previousMonth();
        // Two steps back from January 2027 pass December and end in November 2026, crossing the
        // year in the other direction.
        QCOMPARE(picker.date(), QDate(2026, 11, 15));
        QCOMPARE(picker.windowTitle(), QStringLiteral("Choisissez une date"));
    }
};

QTEST_MAIN(PeriodTest)
#include "period_test.moc"
