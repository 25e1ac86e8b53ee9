/*
 * Checks the authorisations report from stored transactions to printed lines, above all how a
 * model's day start decides which work day a transaction counts for. The fixture seeds cards and a
 * code, the tests add models and transactions, and transactionLines() prepares, builds and lays
 * out the report. The setup reading and the date rule are also tested on their own.
 */
#include "reports/authorisationreport.h"
#include "reportfixture.h"

#include <QRegularExpression>

using namespace chronodex;
using reports::Page;

namespace {

// Times are fractions of a day: 6:00 is 360 / 1440 = 0.25.
double at(int hour, int minute) {
    return (hour * 60 + minute) / 1440.0;
}

class AuthorisationReport : public ReportFixture {
protected:
    // The base class goes first, since the records are added to what it sets up. Card 900 is the
    // supervisor that Super_id names in the transactions.
    void SetUp() override {
        ReportFixture::SetUp();
        selection.model = "JOUR";
        addCard({5, 105, "André", "Bélanger"});
        addCard({9, 900, "Sylvie", "Chef"});
        add("Code.db", {{"Code", 3}, {"Desc", "Heures ajoutées"}});
    }
    void addModel(int branch, const QString& model, double dayStart, bool asks) {
        add("Model.DB",
            {{"Num_succ", branch}, {"Model", model}, {"Hrs_nou", dayStart}, {"CAuthorisation", asks}});
    }
    // The value is printed on the line, so giving each transaction its own number shows which ones
    // came through. Field14 holds the star by which transactionLines() finds the lines.
    void addTransaction(const QDate& date, double time, int value, const QString& kind = "A",
                        int branch = 1) {
        add("Import.DB", {{"Num_succ", branch},
                          {"Card_id", 105},
                          {"Date_trav", date},
                          {"Punch_time", time},
                          {"Code_val", value},
                          {"Id", kind},
                          {"Super_id", 900},
                          {"Super_code", 3},
                          {"Field14", "*"}});
    }
    // The lines of the transactions, each from the conversion's mark to the supervisor's card.
    QStringList transactionLines() {
        reports::ReportRequest request;
        request.kind = reports::ReportKind::Authorisations;
        request.selection = selection;
        bool skip = false;
        QString notice;
        // These are EXPECT checks because the ASSERT macros of GoogleTest cannot be used in a
        // method that returns a value. If the report is skipped, the notice appears as the reason.
        EXPECT_FALSE(reports::prepareReport(db, &request, &skip, &notice));
        EXPECT_FALSE(skip) << notice.toStdString();
        const QList<Page> pages = layout(reports::buildReport(request));
        QStringList lines;
        for (const Page& p : pages)
            lines << p.readingLines().filter(QRegularExpression("^\\*\\t"));
        return lines;
    }
};

// With a start of 6:00, 5:30 on the 10th counts for the 9th, and 5:30 on the 14th for the 13th,
// the last date. Values 6 and 7 lie within the period but drop out for their kind, P, and their
// branch, 2.
TEST_F(AuthorisationReport, ThePeriodRunsFromTheDayStartOfTheFirstDateToThatOfTheDayAfterTheLast) {
    addModel(1, "JOUR", at(6, 0), true);
    addTransaction(QDate(2026, 12, 7), at(5, 30), 1);   // before the first work day: left out
    addTransaction(QDate(2026, 12, 7), at(6, 0), 2);    // the first work day's start
    addTransaction(QDate(2026, 12, 10), at(5, 30), 3);  // the night of the 9th
    addTransaction(QDate(2026, 12, 14), at(5, 30), 4);  // the night of the last date
    addTransaction(QDate(2026, 12, 14), at(6, 0), 5);   // after the period
    addTransaction(QDate(2026, 12, 8), at(9, 0), 6, "P");
    addTransaction(QDate(2026, 12, 8), at(9, 0), 7, "A", 2);
    EXPECT_EQ(transactionLines(),
              QStringList({"*\t07-12-26\t5\tAndré\tBélanger\t3\tHeures ajoutées\t2\tSylvie\tChef\t900",
                           "*\t09-12-26\t5\tAndré\tBélanger\t3\tHeures ajoutées\t3\tSylvie\tChef\t900",
                           "*\t13-12-26\t5\tAndré\tBélanger\t3\tHeures ajoutées\t4\tSylvie\tChef\t900"}));
}

TEST_F(AuthorisationReport, TheAuthorisedDatePrintsOnTheFirstRowOfEachRunOnly) {
    addModel(1, "JOUR", at(6, 0), true);
    addTransaction(QDate(2026, 12, 8), at(7, 0), 1);
    addTransaction(QDate(2026, 12, 8), at(8, 0), 2);
    addTransaction(QDate(2026, 12, 9), at(5, 0), 3);  // still the 8th
    addTransaction(QDate(2026, 12, 9), at(7, 0), 4);
    QStringList dates;
    // A row without the date has one column less, so its second column is the employee number, 5.
    // Value 3, at 5:00 on the 9th, still belongs to the run of the 8th.
    for (const QString& line : transactionLines())
        dates << line.section('\t', 1, 1);
    EXPECT_EQ(dates, QStringList({"08-12-26", "5", "5", "09-12-26"}));
}

TEST_F(AuthorisationReport, ABranchWithoutModelStartsItsDaysAtMidnight) {
    selection.branch = 4;
    add("Card.DB", {{"Num_succ", 4}, {"Num_emp", 5}, {"Num_car", 105}, {"Prenom", "A"}, {"Nom", "B"}});
    add("Import.DB", {{"Num_succ", 4},
                      {"Card_id", 105},
                      {"Date_trav", QDate(2026, 12, 7)},
                      {"Punch_time", 0.0},
                      {"Id", "A"},
                      {"Field14", "*"},
                      {"Code_val", 1}});
    add("Import.DB", {{"Num_succ", 4},
                      {"Card_id", 105},
                      {"Date_trav", QDate(2026, 12, 14)},
                      {"Punch_time", at(0, 30)},
                      {"Id", "A"},
                      {"Field14", "*"},
                      {"Code_val", 2}});
    // Without a model the day starts at 0, so 0:00 on the 7th is in and 0:30 on the 14th is out.
    // These records name no code or supervisor, so the expected line ends at the value.
    reports::AuthorisationSetup setup;
    ASSERT_FALSE(reports::readAuthorisationSetup(db, selection, &setup));
    EXPECT_FALSE(setup.modelFound);
    EXPECT_FALSE(setup.asked);
    EXPECT_EQ(setup.dayStart, 0);
    const QList<Page> pages = layout(reports::authorisationReport(selection, setup.dayStart));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].readingLines().filter(QRegularExpression("^\\*\\t")),
              QStringList({"*\t07-12-26\t5\tA\tB\t1"}));
}

// NUIT's 4:00 is taken and not SOIR's 5:00. Both models ask for authorisation, yet asked stays
// false, because neither is the selection's own model, JOUR.
TEST_F(AuthorisationReport, AnotherModelOfTheBranchGivesTheDayStartWhenTheSelectionsHasNone) {
    addModel(1, "NUIT", at(4, 0), true);
    addModel(1, "SOIR", at(5, 0), true);
    reports::AuthorisationSetup setup;
    ASSERT_FALSE(reports::readAuthorisationSetup(db, selection, &setup));
    EXPECT_FALSE(setup.asked);
    EXPECT_DOUBLE_EQ(setup.dayStart, at(4, 0));
}

// Skipping is not an error: prepareReport() succeeds and sets skip together with the notice to
// show.
TEST_F(AuthorisationReport, AModelThatDoesNotAskForAuthorisationPrintsNothingAndSaysWhy) {
    addModel(1, "JOUR", at(6, 0), false);
    addTransaction(QDate(2026, 12, 8), at(7, 0), 1);
    reports::ReportRequest request;
    request.kind = reports::ReportKind::Authorisations;
    request.selection = selection;
    bool skip = false;
    QString notice;
    ASSERT_FALSE(reports::prepareReport(db, &request, &skip, &notice));
    EXPECT_TRUE(skip);
    EXPECT_EQ(notice,
              "Le modèle JOUR de la succursale 1 ne demande pas d'autorisation : le rapport d'autorisations "
              "n'est pas imprimé.");
}

// The comparison is strict: 5:59 goes back to 1 March, while 6:00 itself stays on the 2nd. With a
// start of 0 no time is earlier, so the date stands.
TEST(AuthorisedDate, IsTheDayBeforeForATransactionKeyedBeforeTheDayStart) {
    const QDate d(2026, 3, 2);
    EXPECT_EQ(reports::authorisedDate(d, at(5, 59), at(6, 0)), QDate(2026, 3, 1));
    EXPECT_EQ(reports::authorisedDate(d, at(6, 0), at(6, 0)), d);
    EXPECT_EQ(reports::authorisedDate(d, 0, 0), d);
}

}  // namespace
