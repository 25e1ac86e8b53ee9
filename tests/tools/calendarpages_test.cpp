/*
 * Checks the month, quarter and year pages of the calendar against a table: the months shown, the
 * date one step forward or back, and the French title.
 */
#include <gtest/gtest.h>

#include "tools/calendarpages.h"

using namespace chronodex::tools;

namespace {

struct PageCase {
    CalendarKind kind;
    QDate date;
    QDate firstMonth;
    int months;
    QDate next;
    QDate prior;
    const char* title;
};

class CalendarPagesTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(CalendarPagesTest, MonthsStepsAndTitle) {
    const PageCase c = GetParam();
    const QList<QDate> months = calendarMonths(c.kind, c.date);
    // Stops the test here on a wrong count, as first() must not be called on an empty list.
    ASSERT_EQ(months.size(), c.months);
    EXPECT_EQ(months.first(), c.firstMonth);
    EXPECT_EQ(calendarStep(c.kind, c.date, 1), c.next);
    EXPECT_EQ(calendarStep(c.kind, c.date, -1), c.prior);
    EXPECT_EQ(calendarTitle(c.kind, c.date), QString::fromUtf8(c.title));
}

// Steps land on the first of a month, so 31 March 2024 goes back to 1 February without meeting a
// 31 February. A quarter moves three months, from 28 February 2026 back to 1 October 2025, and a
// year keeps its month, from 4 July 2026 to 1 July 2027.
INSTANTIATE_TEST_SUITE_P(
    Table, CalendarPagesTest,
    ::testing::Values(PageCase{CalendarKind::Month, QDate(2026, 12, 15), QDate(2026, 12, 1), 1,
                               QDate(2027, 1, 1), QDate(2026, 11, 1), "décembre 2026"},
                      PageCase{CalendarKind::Month, QDate(2024, 3, 31), QDate(2024, 3, 1), 1,
                               QDate(2024, 4, 1), QDate(2024, 2, 1), "mars 2024"},
                      PageCase{CalendarKind::Quarter, QDate(2026, 2, 28), QDate(2026, 1, 1), 3,
                               QDate(2026, 4, 1), QDate(2025, 10, 1), "1er trimestre 2026"},
                      PageCase{CalendarKind::Quarter, QDate(2026, 12, 15), QDate(2026, 10, 1), 3,
                               QDate(2027, 1, 1), QDate(2026, 7, 1), "4e trimestre 2026"},
                      PageCase{CalendarKind::Year, QDate(2026, 7, 4), QDate(2026, 1, 1), 12,
                               QDate(2027, 7, 1), QDate(2025, 7, 1), "2026"}));

}  // namespace
