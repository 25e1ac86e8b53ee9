/*
 * Works the calculator and calendar windows with simulated keys and clicks, and reads the outcome
 * from their accessors and child widgets. Qt Test calls the private slots in turn; a slot with a
 * partner ending in _data runs once for each row the partner adds, and QFETCH takes the row's
 * values by column name. Each test builds its window anew, so nothing carries over to the next.
 * The calendars are given 15 December 2026 as today, which keeps their results the same on any
 * date.
 */
#include <QCalendarWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>

#include "tools/windows/tformcalculator.h"
#include "tools/windows/tformcalendar.h"
#include "ui/uicolors.h"

using namespace chronodex::tools;

class ToolsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void calculatorWorksALineOutFromTheKeyboard_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("nextEntry");
        // 7:30 + 8:15 is 15:45, less 0:45 is 15:00, or 15 as a decimal. The result goes back into
        // the entry in the form of the typed line: hours here, but 7,75 in the next row, although
        // its hours are 7:45 (0,75 x 60 = 45 minutes).
        QTest::newRow("hours") << "7:30 + 8:15 - 0:45"
                               << "15"
                               << "15:00"
                               << "15:00";
        QTest::newRow("decimal to hours") << "7,75"
                                          << "7,75"
                                          << "7:45"
                                          << "7,75";
        QTest::newRow("hours to decimal") << "7:45"
                                          << "7,75"
                                          << "7:45"
                                          << "7:45";
    }
    void calculatorWorksALineOutFromTheKeyboard() {
        QFETCH(QString, line);
        QFETCH(QString, decimal);
        QFETCH(QString, hours);
        QFETCH(QString, nextEntry);
        // The locale is fixed because it decides the decimal separator: a comma here, whatever the
        // machine's own settings.
        TFormCalculator w(QLocale(QLocale::French, QLocale::Canada));
        w.show();
        QTest::keyClicks(w.entry(), line);
        QTest::keyClick(w.entry(), Qt::Key_Return);
        QCOMPARE(w.decimalResult(), decimal);
        QCOMPARE(w.hoursResult(), hours);
        QCOMPARE(w.entry()->text(), nextEntry);
        QCOMPARE(w.tape()->count(), 1);
        QVERIFY(w.errorText().isEmpty());
    }

    void calculatorKeepsABadLineAndSaysWhy() {
        TFormCalculator w(QLocale(QLocale::French, QLocale::Canada));
        w.show();
        QTest::keyClicks(w.entry(), "8 / 0");
        QTest::keyClick(w.entry(), Qt::Key_Return);
        QCOMPARE(w.errorText(), QStringLiteral("Division par zéro."));
        // The bad line stays in the entry to be corrected and does not reach the tape; Escape then
        // clears both the line and its message.
        QCOMPARE(w.entry()->text(), QStringLiteral("8 / 0"));
        QCOMPARE(w.tape()->count(), 0);
        QTest::keyClick(w.entry(), Qt::Key_Escape);
        QVERIFY(w.entry()->text().isEmpty());
        QVERIFY(w.errorText().isEmpty());
    }

    // An error showed beside the result of the line before, and "Effacer" kept the lines.
    void calculatorErrorClearsTheOldResultAndEffacerClearsTheLines() {
        TFormCalculator w(QLocale(QLocale::French, QLocale::Canada));
        w.show();
        QTest::keyClicks(w.entry(), "7:30 + 0:30");
        QTest::keyClick(w.entry(), Qt::Key_Return);
        QCOMPARE(w.hoursResult(), QStringLiteral("8:00"));
        // After a good line the entry holds its result, here 8:00, so the new line replaces that
        // text instead of being typed into it.
        w.entry()->setText("8 / 0");
        QTest::keyClick(w.entry(), Qt::Key_Return);
        QCOMPARE(w.errorText(), QStringLiteral("Division par zéro."));
        QVERIFY(w.decimalResult().isEmpty());
        QVERIFY(w.hoursResult().isEmpty());
        QCOMPARE(w.tape()->count(), 1);
        // The button is looked up by its text, which includes the & of its keyboard shortcut; a
        // changed caption stops the test at the QVERIFY below.
        QPushButton* effacer = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Effacer"))
                effacer = b;
        QVERIFY(effacer);
        QTest::mouseClick(effacer, Qt::LeftButton);
        QCOMPARE(w.tape()->count(), 0);
        QVERIFY(w.entry()->text().isEmpty() && w.errorText().isEmpty());
    }

    // The months of a quarter or a year had no names, and each one highlighted its first day.
    void quarterAndYearNameTheirMonthsAndSelectOnlyWhereItMeansSomething_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names");
        // The kind travels as an int, a type Qt Test's columns already know, and the test casts it
        // back.
        QTest::newRow("quarter") << int(CalendarKind::Quarter)
                                 << QStringList{"octobre", "novembre", "décembre"};
        QTest::newRow("year") << int(CalendarKind::Year)
                              << QStringList{"janvier",   "février", "mars",     "avril",
                                             "mai",       "juin",    "juillet",  "août",
                                             "septembre", "octobre", "novembre", "décembre"};
    }
    void quarterAndYearNameTheirMonthsAndSelectOnlyWhereItMeansSomething() {
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        const QDate today(2026, 12, 15);
        TFormCalendar w(CalendarKind(kind), today, QDate(), QDate());
        QCOMPARE(w.monthNames(), names);
        // What the view paints as selected, not only the mode: a calendar paints its selected date
        // in any mode.
        const auto highlighted = [](QCalendarWidget* month) {
            auto* view = month->findChild<QTableView*>();
            return view && view->selectionModel()->hasSelection();
        };
        // With today in December, October and November of the quarter must show no selected day,
        // nor may the first eleven months of the year.
        for (QCalendarWidget* month : w.months())
            QCOMPARE(highlighted(month), month->monthShown() == 12);
        QCOMPARE(w.months().last()->selectedDate(), today);
        // Turned to a page without today, the month with the keyboard alone selects a day.
        w.turn(1);
        int selecting = 0;
        for (QCalendarWidget* month : w.months())
            selecting += highlighted(month);
        QCOMPARE(selecting, 1);
    }

    void calendarsStartOnSundayMarkTodayAndShadeThePeriod_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("calendars");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("nextTitle");
        QTest::newRow("month") << int(CalendarKind::Month) << 1 << "décembre 2026"
                               << "janvier 2027";
        QTest::newRow("quarter") << int(CalendarKind::Quarter) << 3 << "4e trimestre 2026"
                                 << "1er trimestre 2027";
        QTest::newRow("year") << int(CalendarKind::Year) << 12 << "2026"
                              << "2027";
    }
    void calendarsStartOnSundayMarkTodayAndShadeThePeriod() {
        QFETCH(int, kind);
        QFETCH(int, calendars);
        QFETCH(QString, title);
        QFETCH(QString, nextTitle);
        const QDate today(2026, 12, 15);
        // The period runs from Sunday the 6th to Saturday the 19th, both included: the checks
        // below want those two days shaded and the 20th left plain.
        TFormCalendar w(CalendarKind(kind), today, QDate(2026, 12, 6), QDate(2026, 12, 19));
        w.show();
        // Key presses go to the focus widget, and there is none until the window is active.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.months().size(), calendars);
        QCOMPARE(w.title(), title);
        // December is the last calendar for all three kinds: alone, after October and November, or
        // at the end of the year.
        QCalendarWidget* december = w.months().last();
        QCOMPARE(december->monthShown(), 12);
        QCOMPARE(december->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(december->dateTextFormat(today).fontWeight(), int(QFont::Bold));
        QCOMPARE(december->dateTextFormat(QDate(2026, 12, 6)).background().color(),
                 chronodex::ui::lightBlue());
        QCOMPARE(december->dateTextFormat(QDate(2026, 12, 19)).background().color(),
                 chronodex::ui::lightBlue());
        QCOMPARE(december->dateTextFormat(QDate(2026, 12, 20)).background().style(), Qt::NoBrush);

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_PageDown);
        QCOMPARE(w.title(), nextTitle);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_PageUp);
        QCOMPARE(w.title(), title);
    }
};

// Creates the application object that widgets need and runs the slots. The moc file is included
// after it because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ToolsWindowsTest)
#include "toolswindows_test.moc"
