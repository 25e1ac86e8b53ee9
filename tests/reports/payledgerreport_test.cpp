/*
 * Checks a ledger that sums the hours of an employee's days into one line and carries a running
 * total to the foot of the page. Tests seed cards and days, lay out the report and filter its
 * lines by name or caption. One test follows the figures on a single page, the other the total
 * across page breaks.
 */
#include "reports/payledgerreport.h"
#include "reportfixture.h"

using namespace chronodex;
using reports::Page;

namespace {

class PayLedgerReport : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        addCard({5, 0, "Jean Paul", "Roy"});
        addCard({6, 0, "Marie", "Côté"});
        addCard({7, 0, "Exclue", "Seulement"});
    }
};

// Employee 5 has 8 + 600 + 500 = 1,108 hours and shows department 3 from the later days, padded to
// 03. Adding 7.5 gives 1,115.50. The excluded day must vanish from the total as well as the lines,
// or it would read 1,123.50.
TEST_F(PayLedgerReport, OneLinePerEmployeeWithTheLastDepartmentAndARunningTotal) {
    addDay({QDate(2026, 12, 7), 5, 8, 0, 10});
    addDay({QDate(2026, 12, 8), 5, 600, 0, 3});
    addDay({QDate(2026, 12, 9), 5, 500, 0, 3});
    addDay({QDate(2026, 12, 7), 6, 7.5, 0, 20});
    Day excluded{QDate(2026, 12, 7), 7, 8};
    excluded.excluded = true;
    addDay(excluded);
    const QList<Page> pages = layout(reports::payLedgerReport(selection));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].readingLines();
    EXPECT_EQ(lines.filter("Roy"), QStringList({"5\t03\tJean Paul\tRoy\t1,108.00"}));
    EXPECT_EQ(lines.filter("Côté"), QStringList({"6\t20\tMarie\tCôté\t7.50"}));
    EXPECT_TRUE(lines.filter("Seulement").isEmpty());
    EXPECT_EQ(lines.filter("Total cumulé"), QStringList({"Total cumulé\t1,115.50"}));
    EXPECT_EQ(lines.filter("Exporter le"),
              QStringList({"Exporter le : \t14-12-26\t à \t09:05\tPay Ledger\tPage :\t1"}));
    EXPECT_EQ(lines.filter("07-12-26-13-12-26").size(), 1);
}

TEST_F(PayLedgerReport, TheRunningTotalGrowsFromPageToPage) {
    for (int emp = 100; emp < 190; ++emp) {
        addCard({emp, 0, "P", QString("N%1").arg(emp)});
        addDay({QDate(2026, 12, 8), emp, 1});
    }
    const QList<Page> pages = layout(reports::payLedgerReport(selection));
    ASSERT_GE(pages.size(), 2);
    double previous = 0;
    for (const Page& p : pages) {
        const QStringList total = p.readingLines().filter("Total cumulé");
        ASSERT_EQ(total.size(), 1);
        const double value = total[0].section('\t', 1).remove(',').toDouble();
        EXPECT_GT(value, previous);
        previous = value;
    }
    // Ninety employees with one hour each make 90. A total restarted on each page would end lower.
    EXPECT_EQ(previous, 90);
}

}  // namespace
