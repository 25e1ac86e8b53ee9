/*
 * Checks the PayAtWork export by storing cards and punch days, running it and comparing the CSV
 * file and summary with exact text. Hours are totalled per employee over the whole period, split
 * by the weekly thresholds of the card, and written as employee, band and hours with the highest
 * band first. The other tests fix the rounding, the quoting of a decimal comma, the merging of an
 * employee's branches and the error texts.
 */
#include "export/payatworkexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;

namespace {

class PayAtWorkTest : public ExportFixture {
protected:
    QByteArray file() { return readFile(exported("000001hr.csv")); }
};

TEST_F(PayAtWorkTest, OneLinePerBandOvertimeFirst) {
    addCard({.emp = 10});
    addCard({.emp = 11, .ot1 = 40, .ot2 = 80});
    addCard({.emp = 12});  // no hours: no line
    addCard({.emp = 13, .ot1 = 40, .ot2 = 50});
    for (int d = 0; d < 5; ++d)
        addDay({.date = kMonday.addDays(d), .emp = 10, .hours = 9});
    // Ten days of 8 hours: from the sixth on, two days are added to step over the weekend, so d =
    // 5 falls on the second Monday.
    for (int d = 0; d < 10; ++d)
        addDay({.date = kMonday.addDays(d + (d >= 5 ? 2 : 0)), .emp = 11, .hours = 8});
    addDay({.date = kMonday, .emp = 13, .hours = 55});
    const ExportResult r = PayAtWorkExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{exported("000001hr.csv")});
    // Employee 11: 80 hours over two weeks against weekly thresholds of 40 and 80.
    EXPECT_EQ(file(), crlf({"000000010,02,00005.00", "000000010,01,00040.00", "000000011,02,00040.00",
                            "000000011,01,00040.00", "000000013,03,00005.00", "000000013,02,00010.00",
                            "000000013,01,00040.00"}));
    EXPECT_EQ(
        r.summary,
        (QStringList{"# employés en heures régulières traités = 3 pour un total de 120.00 heures",
                     "# employés en heures supplémentaires 1 traités = 3 pour un total de 55.00 heures",
                     "# employés en heures supplémentaires 2 traités = 1 pour un total de 5.00 heures"}));
}

// Hours that add up to a decimal tie round half away from zero, though their binary sum lies a
// hair below it: a week of 57.895 hours, a period of 100.05 (four significant digits: 100.1), a
// day of 2.675.
TEST_F(PayAtWorkTest, SumsThatAreDecimalTiesRoundAwayFromZero) {
    // Thresholds of 150 and 200 lie above every total here, so all hours stay in band 01 and only
    // the rounding is tested.
    addCard({.emp = 10, .ot1 = 150, .ot2 = 200});
    addCard({.emp = 11, .ot1 = 150, .ot2 = 200});
    addCard({.emp = 12, .ot1 = 150, .ot2 = 200});
    const double week[] = {7.245, 8.25, 9.1, 10.3, 11.5, 11.5};
    for (int d = 0; d < 6; ++d)
        addDay({.date = kMonday.addDays(d), .emp = 10, .hours = week[d]});
    const double period[] = {40.01, 30.02, 30.02};
    for (int d = 0; d < 3; ++d)
        addDay({.date = kMonday.addDays(d), .emp = 11, .hours = period[d]});
    addDay({.date = kMonday, .emp = 12, .hours = 2.675});
    const ExportResult r = PayAtWorkExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(file(), crlf({"000000010,01,00057.90", "000000011,01,00100.10", "000000012,01,00002.68"}));
    // The total adds the hours before rounding: 57.895 + 100.05 + 2.675 = 160.62, whereas the
    // three written values would add up to 160.68.
    EXPECT_EQ(r.summary.value(0), "# employés en heures régulières traités = 3 pour un total de 160.62 heures");
}

TEST_F(PayAtWorkTest, WorkstationSeparatorAndLongValuesWrittenWhole) {
    // A first threshold of 0 leaves no regular hours, so the file has a single line, in band 02.
    // Four significant digits turn 12345.6 into 12350.
    addCard({.emp = 1234567890, .ot1 = 0, .ot2 = 100000});
    addDay({.date = kMonday, .emp = 1234567890, .hours = 12345.6});
    env.numbers = NumberText(QLatin1Char(','), QLatin1Char(' '));
    ASSERT_TRUE(PayAtWorkExport(db, env).run(selection()).ok());
    // The decimal comma would make the hours two fields: they are quoted.
    EXPECT_EQ(file(), crlf({"1234567890,02,\"12350,00\""}));
}

TEST_F(PayAtWorkTest, EmployeeWithCardsUnderTwoBranchesIsExportedOnce) {
    addCard({.succ = 1, .emp = 10});
    addCard({.succ = 3, .emp = 10});
    addDay({.date = kMonday, .emp = 10, .hours = 8, .succ = 1});
    addDay({.date = kMonday.addDays(1), .emp = 10, .hours = 8, .succ = 3});
    ASSERT_TRUE(PayAtWorkExport(db, env).run(selection()).ok());
    // The 8 hours of each branch are added into one line of 16; two cards must not produce two
    // lines.
    EXPECT_EQ(file(), crlf({"000000010,01,00016.00"}));
}

TEST_F(PayAtWorkTest, FileNameAndFailures) {
    EXPECT_EQ(PayAtWorkExport::fileName(1), "000001hr.csv");
    EXPECT_EQ(PayAtWorkExport::fileName(123456), "123456hr.csv");
    ExportEnvironment noAlias = env;
    noAlias.exportFolder.reset();
    EXPECT_EQ(PayAtWorkExport(db, noAlias).run(selection()).error,
              "Erreur de chemin pour le fichier de données");
    // A folder that is set but does not exist gives the file creation error, distinct from the
    // path error given when no folder is set.
    ExportEnvironment missingFolder = env;
    missingFolder.exportFolder = m_dir.filePath("nowhere") + "/";
    EXPECT_EQ(PayAtWorkExport(db, missingFolder).run(selection()).error,
              "Erreur de création de fichier de données");
}

}  // namespace
