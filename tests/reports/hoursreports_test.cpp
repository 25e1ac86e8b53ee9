/*
 * Lays out the daily, weekly and punch card reports from seeded days and compares the printed
 * lines, page breaks and totals. Tests add days through the fixture, lay a report out into pages
 * and read these back as tab-separated lines. The daily report picks days by the branch where they
 * were punched, the weekly one by the branch responsible for them. Later tests cover empty
 * selections, cancellation and reading the rows in parts.
 */
#include <QRegularExpression>

#include "reportfixture.h"
#include "reports/hoursreports.h"

using namespace chronodex;
using reports::Page;
using reports::ReportKind;

namespace {

// All lines of all pages.
QStringList allLines(const QList<Page>& pages) {
    QStringList lines;
    for (const Page& p : pages)
        lines << p.readingLines();
    return lines;
}

// The numbers of a footer line, in reading order ("TOTAL\t22.50" gives 22.5).
QList<double> numbersOf(const QString& line) {
    QList<double> out;
    for (const QString& part : line.split('\t')) {
        bool ok = false;
        // The thousands comma has to go before parsing, and part is const, so a copy is edited.
        // Captions fail to parse and are skipped: "Jours travaillés\t2\tHeures
        // moyennes\t7.50\tTOTAL\t15.00\t.00" gives 2, 7.5, 15 and 0.
        const double v = QString(part).remove(',').toDouble(&ok);
        if (ok)
            out << v;
    }
    return out;
}

class HoursReports : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        addDepartment(10, "Cuisine");
        addDepartment(20, "Service");
        addCard({101, 0, "Marie", "Tremblay"});
        addCard({102, 0, "Jean-François", "Gagné", 20});
        addCard({103, 0, "Luc", "Roy"});
    }
};

// One day sets all the marking fields and the other leaves them at their defaults. The full line
// comparison fixes the place of each mark, while the plain day proves that the marks depend on the
// data.
TEST_F(HoursReports, DailyMarksARoundedStartBeforeTheTimeAndMissingPunchesAfterTheHours) {
    Day d{QDate(2026, 12, 7), 101, 7.5};
    d.startRounding = "N";
    d.endRounding = "N";
    d.missing = 2;
    d.extra = 5;
    d.adjusted = 30;
    addDay(d);
    addDay({QDate(2026, 12, 7), 102, 8});  // a plain day: no mark at all
    const QList<Page> pages = layout(reports::dailyHoursReport(selection, "Heures rectifiées"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList marie = linesWith(pages[0], "Tremblay");
    ASSERT_EQ(marie.size(), 1);
    EXPECT_EQ(
        marie[0].toStdString(),
        "101\t10\tMarie\tTremblay\t[ ]\t*\t08:00\t12:00\t12:30\t00:00\t00:00\t00:00\t00:00\t00:00\t00:00\t"
        "00:00\t00:00\t16:00\t*\t7.50\tE\t+\t[x]\t.00");
    const QStringList jean = linesWith(pages[0], "Gagné");
    ASSERT_EQ(jean.size(), 1);
    EXPECT_FALSE(jean[0].contains('*'));
    EXPECT_FALSE(jean[0].contains("\tE"));
    EXPECT_FALSE(jean[0].contains('+'));
    EXPECT_FALSE(jean[0].contains("[x]"));
    EXPECT_EQ(linesWith(pages[0], "Heures rectifiées").size(), 1);
}

// The totals are 7.5 + 8.25 = 15.75 and 6 + 1000 = 1,006.00, the latter also checking the
// thousands separator. The branch 2 row would raise the second total to 1,015.00 if it got in.
TEST_F(HoursReports, DailyStartsAPagePerDateWithTheDateCountAndHours) {
    addDay({QDate(2026, 12, 7), 101, 7.5});
    addDay({QDate(2026, 12, 7), 102, 8.25});
    addDay({QDate(2026, 12, 8), 101, 6});
    addDay({QDate(2026, 12, 8), 103, 1000});
    addDay({QDate(2026, 12, 8), 101, 9, 0, 10, 2});  // another branch: not this report's
    const QList<Page> pages = layout(reports::dailyHoursReport(selection, "Heures originales"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(linesWith(pages[0], "Date travaillée")[0], "Date travaillée\t07-12-26");
    EXPECT_EQ(linesWith(pages[1], "Date travaillée")[0], "Date travaillée\t08-12-26");
    EXPECT_EQ(linesWith(pages[0], "Nombre d'employés")[0], "Nombre d'employés\t2\t15.75");
    EXPECT_EQ(linesWith(pages[1], "Nombre d'employés")[0], "Nombre d'employés\t2\t1,006.00");
    // Every page carries the period, the branch and its number.
    for (const Page& p : pages) {
        EXPECT_EQ(linesWith(p, "Date\t14-12-26").size(), 1);
        EXPECT_EQ(linesWith(p, "07-12-26 - 13-12-26").size(), 1);
        EXPECT_EQ(linesWith(p, QString("Page\t%1").arg(p.number)).size(), 1);
        EXPECT_EQ(linesWith(p, "Succursale\t1").size(), 1);
        EXPECT_EQ(linesWith(p, "Heure\t09:05").size(), 1);
    }
}

// Ninety rows of one hour on a single date overflow a page. The caption must return on each page,
// but the count must run across the breaks, so the last page shows 90 and not just its own rows.
TEST_F(HoursReports, DailyDateLongerThanAPageRepeatsItsCaptionsAndCountsEveryRow) {
    for (int e = 0; e < 90; ++e)
        addDay({QDate(2026, 12, 9), 200 + e, 1});
    const QList<Page> pages = layout(reports::dailyHoursReport(selection, "Heures originales"));
    ASSERT_GT(pages.size(), 1);
    for (const Page& p : pages)
        EXPECT_EQ(linesWith(p, "Date travaillée\t09-12-26").size(), 1) << p.number;
    EXPECT_EQ(linesWith(pages.last(), "Nombre d'employés")[0], "Nombre d'employés\t90\t90.00");
}

// The last two values of a day are the branch where it was punched and the branch responsible for
// it. Selecting by responsibility gives 8 + 7 = 15 hours over two days, averaging 7.50. Selecting
// by place would give 8 + 6 = 14.
TEST_F(HoursReports, WeeklyListsTheDaysOfTheResponsibleBranchAlsoPunchedElsewhere) {
    addDay({QDate(2026, 12, 7), 101, 8, 0, 10, 1, 1});
    addDay({QDate(2026, 12, 8), 101, 7, 0, 20, 2, 1});  // punched at branch 2 for branch 1
    addDay({QDate(2026, 12, 9), 101, 6, 0, 10, 1, 2});  // punched here for branch 2: not listed
    const QList<Page> pages = layout(ReportKind::Weekly);
    ASSERT_EQ(pages.size(), 1);
    // The pattern keeps only lines that begin with a check box and a December date, which
    // separates day lines from captions and footers.
    const QStringList days = pages[0].readingLines().filter(QRegularExpression("^\\[.\\]\t\\d\\d-12-26\t"));
    ASSERT_EQ(days.size(), 2) << days.join('\n').toStdString();
    EXPECT_TRUE(days[0].startsWith("[ ]\t07-12-26\t1\t10\tCuisine\t08:00"));
    EXPECT_TRUE(days[1].startsWith("[ ]\t08-12-26\t2\t20\tService\t08:00")) << days[1].toStdString();
    EXPECT_EQ(linesWith(pages[0], "Rapport hebdomadaire").size(), 1);
    EXPECT_EQ(linesWith(pages[0], "Jours travaillés")[0],
              "Jours travaillés\t2\tHeures moyennes\t7.50\tTOTAL\t15.00\t.00");
}

// Expected figures are gathered while the days are added, so they do not rely on the report's own
// sums. Distinct dates and rows are tracked apart because the footer counts dates but averages
// over rows.
TEST_F(HoursReports, WeeklyAndPunchCardTotalsEqualTheSumsOfTheirDays) {
    // Hours that vary by employee and date; two days of one date in two departments count once.
    QMap<int, double> hours, premium;
    QMap<int, QSet<QDate>> dates;
    QMap<int, int> rows;
    for (int e : {101, 102, 103})
        for (int day = 7; day <= 11; ++day) {
            const double h = (e % 7) + day * 0.25 + (day % 3) * 1.125;
            const double p = day == 9 ? 0.5 : 0;
            addDay({QDate(2026, 12, day), e, h, p, 10});
            hours[e] += h;
            premium[e] += p;
            dates[e].insert(QDate(2026, 12, day));
            ++rows[e];
            // This extra row gives employee 102 six rows on five dates, 39.5 hours in all. The
            // footer must show 5 days and an average of 39.5 / 6 = 6.58, not 39.5 / 5 = 7.90.
            if (e == 102 && day == 10) {
                addDay({QDate(2026, 12, day), e, 1.5, 0, 20});
                hours[e] += 1.5;
                ++rows[e];
            }
        }
    for (ReportKind kind : {ReportKind::Weekly, ReportKind::PunchCard}) {
        const QStringList footers = allLines(layout(kind)).filter("Jours travaillés");
        ASSERT_EQ(footers.size(), 3);
        int i = 0;
        double all = 0, allPremium = 0, allRows = 0;
        for (int e : {101, 102, 103}) {
            // Footers are matched to employees by position, which relies on the report listing
            // them by ascending number. The four numbers are days, average, total and premium. The
            // tolerance of 0.005 is half of the last printed digit.
            const QList<double> n = numbersOf(footers[i++]);
            ASSERT_EQ(n.size(), 4) << footers[i - 1].toStdString();
            EXPECT_EQ(n[0], dates[e].size());
            EXPECT_NEAR(n[1], hours[e] / rows[e], 0.005);
            EXPECT_NEAR(n[2], hours[e], 0.005);
            EXPECT_NEAR(n[3], premium[e], 0.005);
            all += hours[e];
            allPremium += premium[e];
            allRows += rows[e];
        }
        if (kind == ReportKind::Weekly) {
            const QStringList lines = allLines(layout(kind));
            // Employee footers also hold an average but start with another caption, so the
            // anchored pattern leaves them out. The overall average weighs rows: 115.5 hours over
            // 16 rows is 7.22, whereas the mean of the three employee averages would be 7.26.
            const QList<double> summary =
                numbersOf(lines.filter(QRegularExpression("^Heures moyennes")).last());
            ASSERT_EQ(summary.size(), 2);
            EXPECT_NEAR(summary[0], all / allRows, 0.005);
            EXPECT_NEAR(summary[1], all, 0.005);
            EXPECT_NEAR(numbersOf(lines.filter(QRegularExpression("^PRIME")).last())[0], allPremium, 0.005);
        }
    }
}

TEST_F(HoursReports, WeeklyKeepsAnEmployeeOnOnePage) {
    for (int e = 0; e < 30; ++e) {
        addCard({300 + e, 0, "Employé", QString("N%1").arg(e)});
        for (int day = 7; day <= 13; ++day)
            addDay({QDate(2026, 12, day), 300 + e, 8});
    }
    const QList<Page> pages = layout(ReportKind::Weekly);
    ASSERT_GT(pages.size(), 2);
    for (int e = 0; e < 30; ++e) {
        int pagesWith = 0;
        // The tabs around the name make it match a whole cell, so N1 is not also found in N10 to
        // N19. Seven days for each of 30 employees force several breaks, and a name seen on two
        // pages would mean a split employee.
        for (const Page& p : pages)
            pagesWith += linesWith(p, QString("\tN%1\t").arg(e)).isEmpty() ? 0 : 1;
        EXPECT_EQ(pagesWith, 1) << "employee " << 300 + e;
    }
}

// Employee 102 has a card but no days, so two pages also show that a card alone produces no page.
TEST_F(HoursReports, PunchCardStartsAPagePerEmployee) {
    addDay({QDate(2026, 12, 7), 101, 8});
    addDay({QDate(2026, 12, 8), 101, 8});
    addDay({QDate(2026, 12, 7), 103, 6});
    const QList<Page> pages = layout(ReportKind::PunchCard);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(linesWith(pages[0], "Heures travaillées").size(), 1);
    EXPECT_EQ(linesWith(pages[0], "101\tMarie\tTremblay").size(), 1);
    EXPECT_EQ(linesWith(pages[1], "103\tLuc\tRoy").size(), 1);
    EXPECT_EQ(linesWith(pages[0], "-12-26\t1\t10\tCuisine").size(), 2);
    EXPECT_TRUE(linesWith(pages[1], "Tremblay").isEmpty());
}

// The day lies outside the selected week, so the table holds data but the selection does not. The
// layout must still deliver a page, rather than none, and must not print the employee.
TEST_F(HoursReports, AnEmptySelectionGivesOnePageThatSaysSo) {
    addDay({QDate(2026, 11, 30), 101, 8});  // before the period
    for (ReportKind kind : {ReportKind::Daily, ReportKind::Weekly, ReportKind::PunchCard}) {
        const QList<Page> pages = layout(kind);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(linesWith(pages[0], "Aucune donnée").size(), 1);
        EXPECT_TRUE(linesWith(pages[0], "Tremblay").isEmpty());
    }
}

TEST_F(HoursReports, ACancelledLayoutStopsWithoutFinishingTheReport) {
    for (int day = 7; day <= 13; ++day)
        addDay({QDate(2026, 12, day), 101, 8});
    // The flag is set before the layout starts, so no page may reach the collector. Control holds
    // only a pointer to it, so the flag must live until layoutReport returns.
    std::atomic<bool> cancel = true;
    reports::PageCollector pages;
    reports::LayoutControl control;
    control.cancel = &cancel;
    const reports::LayoutResult r =
        reports::layoutReport(db, reports::dailyHoursReport(selection, "x"), env, pages, control);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(pages.pages.isEmpty());
}

}  // namespace

namespace {

// Large selections are read in parts; the parts must give the rows in the report's order.
TEST_F(HoursReports, ReadingInPartsKeepsTheOrderOfAReadAtOnce) {
    // Multiplying by 37 modulo the prime 101 gives 40 distinct employee numbers in scrambled
    // order, starting 100, 137, 174, 110. Insertion order therefore cannot pass for report order.
    // Department, branches and hours vary too, so the reports select different rows.
    for (int e = 0; e < 40; ++e)
        for (int day = 7; day <= 9; ++day)
            addDay({QDate(2026, 12, day), 100 + (e * 37) % 101, double(1 + e % 5), 0, 10 + 10 * (e % 2), 1 + e % 2,
                    1 + e % 3});
    for (ReportKind kind : {ReportKind::Daily, ReportKind::Weekly, ReportKind::PunchCard}) {
        reports::ReportRequest request{kind, selection};
        reports::ReportDefinition inParts = reports::buildReport(request);
        // Parts of three rows put many part boundaries inside dates and employees, where a wrong
        // continuation would lose, repeat or reorder rows. Clearing chunkFields below makes the
        // other definition read everything at once.
        inParts.data.chunkRows = 3;
        reports::ReportDefinition atOnce = reports::buildReport(request);
        atOnce.data.chunkFields.clear();
        QStringList a, b;
        for (const Page& p : layout(inParts))
            a << p.readingLines();
        for (const Page& p : layout(atOnce))
            b << p.readingLines();
        // Without this check, two equally empty reports would compare as equal and prove nothing.
        EXPECT_GT(a.size(), 40);
        EXPECT_EQ(a, b) << int(kind);
    }
}

}  // namespace
