/*
 * Fills a work table of hours per period and department from seeded punch rows, then checks both
 * the stored rows and the report printed from them. SetUp seeds rows inside and just outside the
 * request, and workRows turns the table into strings that tests compare whole. The fill must run
 * before the layout, because the report is given only a selection and takes its periods from the
 * last fill. A separate parameterised suite checks the period arithmetic without a database.
 */
#include "reports/hoursbydepartment.h"
#include "reportfixture.h"
#include "reports/tablerows.h"

using namespace chronodex;
using reports::DepartmentPeriod;
using reports::DepartmentPeriodKind;
using reports::Page;

namespace {

class HoursByDepartment : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        addDepartment(10, "Cuisine");
        addDepartment(20, "Service");
        addDepartment(30, "Entretien");
        // Three weekly periods from 2 March end on 8, 15 and 22 March. The first three rows
        // therefore count and the last three each fail one limit: date, branch or department.
        // Their large hours make a leak obvious in the sums.
        addHours(QDate(2026, 3, 2), 10, 5, 8);
        addHours(QDate(2026, 3, 3), 10, 6, 7.5);
        addHours(QDate(2026, 3, 16), 20, 5, 4.25);
        addHours(QDate(2026, 3, 23), 20, 5, 99);    // after the third week
        addHours(QDate(2026, 3, 4), 10, 5, 50, 2);  // another branch
        addHours(QDate(2026, 3, 4), 40, 5, 50);     // outside the department range
        request.branch = 1;
        request.firstDate = QDate(2026, 3, 2);
        request.firstDepartment = 10;
        request.lastDepartment = 30;
        request.periods = 3;
    }
    void addHours(const QDate& date, int dept, int emp, double hours, int branch = 1) {
        add("Hrsdept.DB", {{"Num_succ", branch},
                           {"Date_per", date},
                           {"Num_dept", dept},
                           {"Num_emp", emp},
                           {"Type", "R"},
                           {"Num_hrs", hours}});
    }
    // The work table's rows as "first..last dept hours count".
    QStringList workRows() {
        // EXPECT is used because ASSERT macros only work in functions returning void. An error
        // converts to true, so a failed read is reported here and usually again by the caller's
        // comparison.
        QList<db::Row> rows;
        EXPECT_FALSE(reports::readTableRows(db, "TmpHrs_dept.db", {}, {}, &rows));
        QStringList out;
        // Values are read by column position: the last date is column 3, after the department in
        // column 2, but it is printed before it. A change in column order breaks this text.
        for (const db::Row& r : rows)
            out << QString("%1 %2..%3 %4 %5 %6")
                       .arg(r.values[0].toInt())
                       .arg(r.values[1].toDate().toString("d/M"), r.values[3].toDate().toString("d/M"))
                       .arg(r.values[2].toInt())
                       .arg(r.values[4].toDouble())
                       .arg(r.values[5].toInt());
        return out;
    }
    reports::HoursByDepartmentRequest request;
};

TEST_F(HoursByDepartment, ThreeWeeksListEveryDepartmentOfTheRangeAlsoWithoutHours) {
    int written = 0;
    ASSERT_FALSE(reports::fillHoursByDepartment(db, request, &written));
    // Three periods times three departments gives nine rows, zero rows included. Department 10 has
    // 8 + 7.5 = 15.5 hours from two source rows in the first week.
    EXPECT_EQ(written, 9);
    EXPECT_EQ(workRows(),
              QStringList({"1 2/3..8/3 10 15.5 2", "1 2/3..8/3 20 0 0", "1 2/3..8/3 30 0 0",
                           "1 9/3..15/3 10 0 0", "1 9/3..15/3 20 0 0", "1 9/3..15/3 30 0 0",
                           "1 16/3..22/3 10 0 0", "1 16/3..22/3 20 4.25 1", "1 16/3..22/3 30 0 0"}));
}

// The second request is smaller, one period and departments 20 to 30, so any row left from the
// first run's nine would show up in the exact comparison.
TEST_F(HoursByDepartment, ASecondRunReplacesTheFirst) {
    ASSERT_FALSE(reports::fillHoursByDepartment(db, request));
    request.periods = 1;
    request.firstDepartment = 20;
    ASSERT_FALSE(reports::fillHoursByDepartment(db, request));
    EXPECT_EQ(workRows(), QStringList({"1 2/3..8/3 20 0 0", "1 2/3..8/3 30 0 0"}));
}

// The period count has to be checked before the table is emptied. Otherwise the refused call would
// lose the nine rows of the previous run.
TEST_F(HoursByDepartment, ARefusedRequestLeavesTheLastRunInPlace) {
    ASSERT_FALSE(reports::fillHoursByDepartment(db, request));
    request.periods = 0;
    const db::DbError e = reports::fillHoursByDepartment(db, request);
    EXPECT_TRUE(e);
    EXPECT_EQ(e.message, "Le nombre de périodes doit être compris entre 1 et 520.");
    EXPECT_EQ(workRows().size(), 9);
}

TEST_F(HoursByDepartment, TheReportGroupsThePeriodsWithTheirTotals) {
    request.periods = 2;
    ASSERT_FALSE(reports::fillHoursByDepartment(db, request));
    const QList<Page> pages = layout(reports::hoursByDepartmentReport(selection));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].readingLines();
    EXPECT_EQ(lines.filter("Période"),
              QStringList({"Période\t02-03-26\t-\t08-03-26", "Période\t09-03-26\t-\t15-03-26"}));
    EXPECT_EQ(lines.filter("Cuisine"), QStringList({"10\tCuisine\t2\t15.50", "10\tCuisine\t0\t0.00"}));
    EXPECT_EQ(lines.filter("Entretien"), QStringList({"30\tEntretien\t0\t0.00", "30\tEntretien\t0\t0.00"}));
    // contains matches a whole line, unlike filter, so the Cuisine line ending in the same two
    // cells cannot satisfy it. These are the total lines of the first and second period.
    EXPECT_TRUE(lines.contains("2\t15.50"));
    EXPECT_TRUE(lines.contains("0\t0.00"));
    EXPECT_EQ(lines.filter("Rapport heures par département").size(), 1);
}

// The name becomes part of the test's name, so it has to be unique in the suite and hold only
// letters, digits or underscores.
struct PeriodCase {
    const char* name;
    QDate first;
    int count;
    DepartmentPeriodKind kind;
    QList<DepartmentPeriod> expected;
};

class DepartmentPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(DepartmentPeriods, FollowEachOtherFromTheFirstDate) {
    const PeriodCase& c = GetParam();
    EXPECT_EQ(reports::departmentPeriods(c.first, c.count, c.kind), c.expected);
}

// The monthly case shows that starts are counted from the first date, not from the previous start:
// 31 January gives 28 February, then 31 March, where stepping on from 28 February would give 28
// March. A period ends the day before the next start, so the third ends on 29 April, one day
// before 30 April. A count of zero gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DepartmentPeriods,
    ::testing::Values(
        PeriodCase{"weekly",
                   QDate(2026, 3, 2),
                   2,
                   DepartmentPeriodKind::Weekly,
                   {{QDate(2026, 3, 2), QDate(2026, 3, 8)}, {QDate(2026, 3, 9), QDate(2026, 3, 15)}}},
        PeriodCase{"biweeklyCover28Days",
                   QDate(2026, 3, 2),
                   2,
                   DepartmentPeriodKind::Biweekly,
                   {{QDate(2026, 3, 2), QDate(2026, 3, 15)}, {QDate(2026, 3, 16), QDate(2026, 3, 29)}}},
        PeriodCase{"monthlyFromAMonthEndStayContiguous",
                   QDate(2026, 1, 31),
                   3,
                   DepartmentPeriodKind::Monthly,
                   {{QDate(2026, 1, 31), QDate(2026, 2, 27)},
                    {QDate(2026, 2, 28), QDate(2026, 3, 30)},
                    {QDate(2026, 3, 31), QDate(2026, 4, 29)}}},
        PeriodCase{"none", QDate(2026, 3, 2), 0, DepartmentPeriodKind::Weekly, {}}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

}  // namespace
