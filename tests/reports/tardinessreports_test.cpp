/*
 * Checks the tardiness summary and detail reports line by line against a small set of rows written
 * in SetUp. Both reports are laid out from the same rows, so their sums can be compared: the 15
 * late minutes of employee 5 appear in each. Two further rows lie outside the selection, one by
 * responsible branch and one by date, and must leave no trace in the summary.
 */
#include "reports/tardinessreports.h"
#include "reportfixture.h"

#include <QRegularExpression>

using namespace chronodex;
using reports::Page;

namespace {

class TardinessReports : public ReportFixture {
protected:
    // Filled by position in the calls below, so the order of the members matters. rsp comes last
    // because it can be left out and is then 1.
    struct Late {
        int succ;
        int emp;
        QDate date;
        int startMinutes;
        int returns;
        int breakMinutes;
        int missing;
        int rsp = 1;
    };
    // The names are built from the employee number, "Prénom5" and "Nom5" for employee 5, so a test
    // can find an employee's line by filtering on them.
    void addLate(const Late& l) {
        add("Retard.DB", {{"Num_succ", l.succ},
                          {"Num_emp", l.emp},
                          {"Date_ret", l.date},
                          {"Ent_retard", l.startMinutes},
                          {"Num_retard", l.returns},
                          {"Min_retard", l.breakMinutes},
                          {"Pcn_manque", l.missing},
                          {"Succ_rsp", l.rsp},
                          {"Num_dep", 10},
                          {"Prenom", QString("Prénom%1").arg(l.emp)},
                          {"Nom", QString("Nom%1").arg(l.emp)}});
    }
    void SetUp() override {
        // Comes first because the rows below need the open database.
        ReportFixture::SetUp();
        // Employee 5: three rows, two late starts.
        addLate({1, 5, QDate(2026, 12, 7), 10, 1, 4, 0});
        addLate({1, 5, QDate(2026, 12, 8), 0, 2, 6, 1});
        addLate({1, 5, QDate(2026, 12, 9), 5, 0, 0, 0});
        // Employee 7, punched at branch 2 for branch 1: one late start.
        addLate({2, 7, QDate(2026, 12, 8), 15, 1, 3, 2});
        // Outside the selection: another responsible branch, another period.
        addLate({1, 8, QDate(2026, 12, 8), 30, 1, 1, 1, 3});
        addLate({1, 9, QDate(2026, 12, 20), 30, 1, 1, 1});
    }
};

TEST_F(TardinessReports, TheSummaryCountsLateStartsPerEmployeeAndPerBranch) {
    const QList<Page> pages = layout(reports::tardinessSummary(selection));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].readingLines();
    // Employee 5 has start minutes 10, 0 and 5, so 2 late starts and 15 minutes; returns are 1 + 2
    // + 0 = 3, break minutes 4 + 6 + 0 = 10, and 1 is missing.
    EXPECT_EQ(lines.filter("Prénom5"), QStringList({"5\tPrénom5\tNom5\t2\t3\t15\t10\t1"}));
    EXPECT_EQ(lines.filter("Prénom7"), QStringList({"7\tPrénom7\tNom7\t1\t1\t15\t3\t2"}));
    // There is one total per branch where the punches were made, 1 and 2, although branch 1 is
    // responsible for both employees.
    EXPECT_EQ(
        lines.filter("Total de la succursale"),
        QStringList({"Total de la succursale\t2\t3\t15\t10\t1", "Total de la succursale\t1\t1\t15\t3\t2"}));
    EXPECT_TRUE(lines.filter("Prénom8").isEmpty());
    EXPECT_TRUE(lines.filter("Prénom9").isEmpty());
    EXPECT_EQ(lines.filter("Rapport des retards - Sommaire").size(), 1);
    EXPECT_EQ(lines.filter("07-12-26 - 13-12-26").size(), 1);
}

TEST_F(TardinessReports, TheDetailListsEachDateWithTheEmployeesSumsAndAverages) {
    const QList<Page> pages = layout(reports::tardinessDetail(selection));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].readingLines();
    // The tab after the date keeps out the heading, where the period's first date is followed by a
    // space.
    EXPECT_EQ(lines.filter(QRegularExpression("^0[789]-12-26\t")),
              QStringList({"07-12-26\t1\t10\t4\t0", "08-12-26\t2\t0\t6\t1", "09-12-26\t0\t5\t0\t0",
                           "08-12-26\t1\t15\t3\t2"}));
    EXPECT_EQ(lines.filter("Somme"), QStringList({"Somme\t3\t15\t10\t1", "Somme\t1\t15\t3\t2"}));
    // Averages divide by the number of rows, not by the late starts: 15 / 3 = 5.00 and 10 / 3 =
    // 3.33 for employee 5.
    EXPECT_EQ(lines.filter("Moyenne"),
              QStringList({"Moyenne\t1.00\t5.00\t3.33", "Moyenne\t1.00\t15.00\t3.00"}));
    EXPECT_EQ(lines.filter("Rapport des retards - Détaillé").size(), 1);
}

}  // namespace
