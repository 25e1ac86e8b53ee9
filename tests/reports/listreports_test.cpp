/*
 * Checks the printed lists of employees, supervisor codes and departments, then the catalogue that
 * maps report names to kinds. The seeded cards give a different sequence for each employee order,
 * so a wrong sort cannot go unnoticed. Tests lay out a list and pick cells from its tab-separated
 * lines. The catalogue test needs no database and so runs without the fixture.
 */
#include "reports/listreports.h"
#include "reportfixture.h"

using namespace chronodex;
using reports::EmployeeOrder;
using reports::Page;

namespace {

class ListReports : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        addDepartment(10, "Cuisine");
        addDepartment(20, "Service", true);
        // The values 1 and 3 are different branches: the first decides whether the card is
        // selected, the second is the one printed on its line. Zoé is thus listed for branch 1 but
        // shows 003.
        addCard({42, 7, "Zoé", "Côté", 20, 1, 3, true});
        addCard({5, 900, "André", "Bélanger", 10});
        // Department 30 is deliberately not created, to see how a missing name prints.
        addCard({17, 30, "Ève", "Dubé", 30});
        // This card belongs to branch 2. With card number 1 it would head the list in card order
        // if the branch were not filtered.
        addCard({8, 1, "Autre", "Succursale", 10, 2});
    }
    QStringList employeesIn(EmployeeOrder order) {
        const QList<Page> pages = layout(reports::employeeList(selection, order));
        EXPECT_EQ(pages.size(), 1);
        QStringList names;
        // value(0) gives an empty page when there is none, because the failed EXPECT above does
        // not stop the function. Employee numbers here are below 100 and print with six digits, so
        // "0000" marks the employee lines, and cell 3 is the first name.
        for (const QString& line : pages.value(0).readingLines())
            if (line.startsWith("0000"))
                names << line.section('\t', 3, 3);
        return names;
    }
};

TEST_F(ListReports, EmployeesComeInTheChosenOrderWithinTheBranch) {
    EXPECT_EQ(employeesIn(EmployeeOrder::Employee), QStringList({"André", "Ève", "Zoé"}));
    EXPECT_EQ(employeesIn(EmployeeOrder::Card), QStringList({"Zoé", "Ève", "André"}));
    EXPECT_EQ(employeesIn(EmployeeOrder::Department), QStringList({"André", "Zoé", "Ève"}));
}

// Empty text takes no cell in a reading line, so the employee without a department name has 11
// cells instead of 12 and the cells after the number move one place left.
TEST_F(ListReports, EmployeeNumbersPrintWithSixDigitsAndTheBranchWithThree) {
    const QList<Page> pages = layout(reports::employeeList(selection, EmployeeOrder::Employee));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(linesWith(pages[0], "Zoé")[0],
              "000042\t000007\t003\tZoé\tCôté\t20\tService\tJOUR\t[x]\t[ ]\t[ ]\t[ ]");
    // A department that does not exist leaves its name empty.
    EXPECT_EQ(linesWith(pages[0], "Ève")[0], "000017\t000030\t001\tÈve\tDubé\t30\tJOUR\t[ ]\t[ ]\t[ ]\t[ ]");
    EXPECT_EQ(linesWith(pages[0], "Liste des employés").size(), 1);
    EXPECT_EQ(linesWith(pages[0], "Succursale\t1").size(), 1);
}

// Both limits apply together: the first removes employee 5 and the second removes employee 17 in
// department 30, which leaves only 42.
TEST_F(ListReports, EmployeeRangesNarrowTheList) {
    selection.firstEmployee = 10;
    selection.lastDepartment = 20;
    EXPECT_EQ(employeesIn(EmployeeOrder::Employee), QStringList({"Zoé"}));
}

TEST_F(ListReports, CodesAndDepartmentsListEveryRowInKeyOrder) {
    add("Code.db", {{"Code", 15}, {"Desc", "Retour de pause"}});
    add("Code.db", {{"Code", 1}, {"Desc", "Entrée oubliée"}});
    const QList<Page> codes = layout(reports::codeList());
    ASSERT_EQ(codes.size(), 1);
    const QStringList lines = codes[0].readingLines();
    EXPECT_EQ(lines.filter("Entrée oubliée")[0], "1\tEntrée oubliée");
    // indexOf gives -1 for a missing line, which would make the comparison true if code 1 were
    // absent. The exact check just above rules that out.
    EXPECT_LT(lines.indexOf("1\tEntrée oubliée"), lines.indexOf("15\tRetour de pause"));
    EXPECT_EQ(lines.filter("Liste des codes superviseurs").size(), 1);

    const QList<Page> depts = layout(reports::departmentList());
    ASSERT_EQ(depts.size(), 1);
    EXPECT_EQ(linesWith(depts[0], "Cuisine")[0], "10\tCuisine\t[ ]");
    EXPECT_EQ(linesWith(depts[0], "Service")[0], "20\tService\t[x]");
}

// The names are compared as a whole list, so adding, renaming or reordering a report requires a
// change here. Lookup ignores case, as "PunchCard" shows, and an unknown name gives a result that
// tests false. Being a list does not by itself force a preview: employees are exempt, while hours
// by department is not.
TEST(ReportCatalog, NamesEveryReportAndSendsTheListsToTheScreen) {
    EXPECT_EQ(reports::reportNames(),
              QStringList({"daily", "weekly", "punchcard", "employees", "codes", "departments",
                           "authorisations", "tardiness-summary", "tardiness-detail", "hours-by-department",
                           "labels-front", "labels-back", "pay-ledger"}));
    EXPECT_EQ(reports::reportKindFromName("PunchCard"), reports::ReportKind::PunchCard);
    EXPECT_FALSE(reports::reportKindFromName("payroll"));
    EXPECT_TRUE(reports::reportAlwaysPreviewed(reports::ReportKind::Codes));
    EXPECT_TRUE(reports::reportAlwaysPreviewed(reports::ReportKind::Departments));
    EXPECT_FALSE(reports::reportAlwaysPreviewed(reports::ReportKind::Employees));
    EXPECT_TRUE(reports::reportAlwaysPreviewed(reports::ReportKind::HoursByDepartment));
    EXPECT_EQ(reports::reportKindFromName("tardiness-summary"), reports::ReportKind::TardinessSummary);
    EXPECT_FALSE(reports::reportUsesDates(reports::ReportKind::LabelsFront));
    EXPECT_TRUE(reports::reportUsesDates(reports::ReportKind::Authorisations));
}

}  // namespace
