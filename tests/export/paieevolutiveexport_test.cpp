/*
 * Stores cards and punch days, runs the Paie évolutive export over them and compares the files it
 * leaves, byte for byte, along with its summary. Rows must be stored before run(), which reads
 * them through the fixture's db and writes under the folder in env; the test then reads the result
 * back by name. Variant 52 measures the whole period against one set of weekly thresholds, while
 * PC, T and F split each week separately. The remaining tests cover rows that are skipped,
 * oversized numbers and failures that must not disturb earlier files.
 */
#include <QDir>

#include "export/paieevolutiveexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;

namespace {

class PaieEvolutiveTest : public ExportFixture {
protected:
    ExportResult run(const QString& variant, int days = 14) {
        chronodex::db::PeriodChoice s = selection(days);
        return PaieEvolutiveExport(db, env).run(s, variant);
    }
    // Both names are those of branch 1, so a test that exports another branch has to read its file
    // by its own name.
    QByteArray hoursFile() { return readFile(exported("000001PG.int")); }
    QByteArray employeeFile() { return readFile(exported("000001PY.int")); }
    bool employeeFileExists() const { return QFile::exists(exported("000001PY.int")); }

    // Week 1: employee 10 works 45 hours, employee 11 55, employee 12 exactly 40;
    // week 2: employee 10 works 30 hours.
    void twoWeeks() {
        // Each employee gets a different department so that the PC records, which carry it, show
        // whose card was used.
        addCard({.emp = 10, .dep = 3});
        addCard({.emp = 11, .dep = 4});
        addCard({.emp = 12, .dep = 5});
        for (int d = 0; d < 5; ++d) {
            addDay({.date = kMonday.addDays(d), .emp = 10, .hours = 9});
            addDay({.date = kMonday.addDays(d), .emp = 11, .hours = 11});
            addDay({.date = kMonday.addDays(d), .emp = 12, .hours = 8});
        }
        for (int d = 7; d < 10; ++d)
            addDay({.date = kMonday.addDays(d), .emp = 10, .hours = 10});
    }
};

TEST_F(PaieEvolutiveTest, FiftyTwoWeeksOnePassOverThePeriod) {
    twoWeeks();
    const ExportResult r = run("52");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{exported("000001PG.int")});
    // Employee 10: 75 hours over the period, against the weekly thresholds.
    EXPECT_EQ(hoursFile(), crlf({"0000010000000108203   0000025.00", "0000010000000108202   0000010.00",
                                 "0000010000000108201   0000040.00", "0000010000000118203   0000005.00",
                                 "0000010000000118202   0000010.00", "0000010000000118201   0000040.00",
                                 "0000010000000128201   0000040.00"}));
    EXPECT_FALSE(employeeFileExists());
    EXPECT_EQ(
        r.summary,
        (QStringList{"# employés en heures régulières traités = 3 pour un total de 120.00 heures",
                     "# employés en heures supplémentaires 1 traités = 2 pour un total de 20.00 heures",
                     "# employés en heures supplémentaires 2 traités = 2 pour un total de 30.00 heures"}));
}

TEST_F(PaieEvolutiveTest, BandRecordLayout) {
    addCard({.emp = 10});
    addDay({.date = kMonday, .emp = 10, .hours = 7.25});
    ASSERT_TRUE(run("52").ok());
    // Drops the closing CR LF. What remains is branch (6), employee (9), the constant 82, band
    // (2), three spaces and hours (10), which makes 32 characters.
    const QByteArray record = hoursFile().chopped(2);
    EXPECT_EQ(record,
              "000001"
              "000000010"
              "82"
              "01"
              "   "
              "0000007.25");
    EXPECT_EQ(record.size(), 32);
}

TEST_F(PaieEvolutiveTest, PaiePcTwoWeeksWithAnEmptyEmployeeFile) {
    twoWeeks();
    const ExportResult r = run("PC");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, (QStringList{exported("000001PG.int"), exported("000001PY.int")}));
    auto pc = [](const char* emp, const char* code, const char* hours, const char* dep) {
        return QByteArray("00000001 ") + emp + "  0G" + code + hours + QByteArray(24, ' ') + "0  99 " + dep +
               " 999 999" + QByteArray(12, ' ') + "2026-12-20" + QByteArray(20, ' ') + "7777";
    };
    // Employee 10 has 45 hours in week 1, so 5 go under code 43 and 40 under code 1; code 46 takes
    // what exceeds 50. Hours are right-aligned in 12 characters. All of week 1 comes before week
    // 2, which is why employee 10 returns at the end with 30 hours.
    const QByteArray first = pc("000000010", "43 ", "        5.00", "003");
    EXPECT_EQ(first.size(), 124);
    EXPECT_EQ(
        hoursFile(),
        crlf({first, pc("000000010", "1  ", "       40.00", "003"),
              pc("000000011", "46 ", "        5.00", "004"), pc("000000011", "43 ", "       10.00", "004"),
              pc("000000011", "1  ", "       40.00", "004"), pc("000000012", "1  ", "       40.00", "005"),
              pc("000000010", "1  ", "       30.00", "003")}));
    // The file exists, since r.files lists it, but it holds no record in this variant.
    EXPECT_EQ(employeeFile(), QByteArray());
    // Regular records are counted per week: employee 10 counts twice.
    EXPECT_EQ(r.summary[0], "# employés en heures régulières traités = 4 pour un total de 150.00 heures");
}

TEST_F(PaieEvolutiveTest, PaiePcShorterPeriodHasNoSecondWeekAndNoEmployeeFile) {
    twoWeeks();
    const ExportResult r = run("PC", 7);
    ASSERT_TRUE(r.ok());
    // Week 1 alone gives two records for employee 10, three for employee 11 and one for employee
    // 12.
    EXPECT_EQ(hoursFile().count("\r\n"), 6);
    EXPECT_FALSE(employeeFileExists());
}

TEST_F(PaieEvolutiveTest, TaxVariantsWriteEachEmployeeOnceBeforeItsFirstRegularRecord) {
    twoWeeks();
    addCard({.emp = 13, .blankThresholds = true});  // no thresholds: every hour is overtime 2
    addDay({.date = kMonday, .emp = 13, .hours = 6});
    for (const char* variant : {"T", "F"}) {
        const ExportResult r = run(variant);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // Both variants must give the same hours file; only the letter ending each employee record
        // differs. Employee 10 has regular hours in both weeks but one employee record, and
        // employee 13, with overtime only, has none.
        EXPECT_EQ(hoursFile(),
                  crlf({"0000010000000108202   0000005.00", "0000010000000108201   0000040.00",
                        "0000010000000118203   0000005.00", "0000010000000118202   0000010.00",
                        "0000010000000118201   0000040.00", "0000010000000128201   0000040.00",
                        "0000010000000138203   0000006.00", "0000010000000108201   0000030.00"}));
        const QByteArray letter(variant);
        EXPECT_EQ(employeeFile(), crlf({"00000100000001082" + letter, "00000100000001182" + letter,
                                        "00000100000001282" + letter}));
        // The regular count is the number of employees in the employee file.
        EXPECT_EQ(r.summary[0], "# employés en heures régulières traités = 3 pour un total de 150.00 heures");
        // Employee 11's 5 hours above 50 and employee 13's 6 hours make 11.
        EXPECT_EQ(r.summary[2],
                  "# employés en heures supplémentaires 2 traités = 2 pour un total de 11.00 heures");
    }
}

TEST_F(PaieEvolutiveTest, TaxVariantsNeedAFourteenDayPeriod) {
    twoWeeks();
    for (int days : {7, 13, 15}) {
        // Clears the name before each run, so that the check below answers for this period length
        // alone.
        QFile::remove(exported("000001PY.int"));
        const ExportResult r = run("T", days);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(hoursFile(), QByteArray());
        EXPECT_FALSE(employeeFileExists());
        // A wrong period length is not an error: the run succeeds with an empty hours file, zero
        // totals and a fourth summary line telling the user why.
        EXPECT_EQ(r.summary,
                  (QStringList{
                      "# employés en heures régulières traités = 0 pour un total de 0.00 heures",
                      "# employés en heures supplémentaires 1 traités = 0 pour un total de 0.00 heures",
                      "# employés en heures supplémentaires 2 traités = 0 pour un total de 0.00 heures",
                      QStringLiteral("Aucune heure exportée : cette exportation porte sur deux semaines et "
                                     "la période choisie compte %1 jours au lieu de 14. Choisissez une "
                                     "période de 14 jours pour exporter les heures.")
                          .arg(days)}));
    }
}

TEST_F(PaieEvolutiveTest, EmployeeWithCardsUnderTwoBranchesIsExportedOnce) {
    // Both cards answer to responsible branch 1: processing each would pay the 45 hours twice.
    addCard({.succ = 1, .emp = 10, .dep = 3});
    // This card's thresholds would split 45 hours into 35 regular and 10 overtime 1. The expected
    // 40 and 5 show that the branch 1 card decides, while the punch days of both branches (27 and
    // 18 hours) are added together.
    addCard({.succ = 2, .emp = 10, .dep = 4, .ot1 = 35, .ot2 = 45});
    addCard({.succ = 1, .emp = 11});
    for (int d = 0; d < 5; ++d)
        addDay({.date = kMonday.addDays(d), .emp = 10, .hours = 9, .succ = d < 3 ? 1 : 2});
    addDay({.date = kMonday, .emp = 11, .hours = 8});
    ASSERT_TRUE(run("52", 7).ok());
    EXPECT_EQ(hoursFile(), crlf({"0000010000000108202   0000005.00", "0000010000000108201   0000040.00",
                                 "0000010000000118201   0000008.00"}));
}

TEST_F(PaieEvolutiveTest, WhatIsLeftOut) {
    addCard({.emp = 10});
    addCard({.emp = 11});
    addCard({.emp = 12, .rsp = 2});  // another responsible branch
    addCard({.emp = 13, .dep = 7});  // card outside the department range
    // Each employee fails for one reason: no hours, an excluded day, another responsible branch,
    // or a card in department 7 when the last one chosen is 5. The export still succeeds and
    // leaves an empty file.
    addDay({.date = kMonday, .emp = 10, .hours = 0});
    addDay({.date = kMonday, .emp = 11, .hours = 8, .excluded = true});
    addDay({.date = kMonday, .emp = 12, .hours = 8, .rsp = 2});
    addDay({.date = kMonday, .emp = 13, .hours = 8});
    chronodex::db::PeriodChoice s = selection(7);
    s.lastDepartment = 5;
    const ExportResult r = PaieEvolutiveExport(db, env).run(s, "52");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(hoursFile(), QByteArray());
}

TEST_F(PaieEvolutiveTest, LongNumbersAreWrittenWhole) {
    // Ten digits are one more than the employee field is padded to, so the record grows by a
    // character instead of losing a digit.
    addCard({.succ = 123456, .emp = 1234567890, .rsp = 123456});
    addDay({.date = kMonday, .emp = 1234567890, .hours = 12345.6, .succ = 123456, .rsp = 123456});
    chronodex::db::PeriodChoice s = selection(7);
    s.branch = 123456;
    ASSERT_TRUE(PaieEvolutiveExport(db, env).run(s, "52").ok());
    // Overtime 2 is 12295.6 hours: fixed point, never exponent notation.
    EXPECT_EQ(readFile(exported("123456PG.int")),
              crlf({"12345612345678908203   0012300.00", "12345612345678908202   0000010.00",
                    "12345612345678908201   0000040.00"}));
}

TEST_F(PaieEvolutiveTest, FileNamesArePaddedToTwelveCharacters) {
    EXPECT_EQ(PaieEvolutiveExport::hoursFileName(1), "000001PG.int");
    EXPECT_EQ(PaieEvolutiveExport::employeeFileName(1), "000001PY.int");
    EXPECT_EQ(PaieEvolutiveExport::hoursFileName(12), "000012PG.int");
    EXPECT_EQ(PaieEvolutiveExport::hoursFileName(123456), "123456PG.int");
    // Six digits is a minimum width: a seven-digit branch makes the name 13 characters long rather
    // than being cut.
    EXPECT_EQ(PaieEvolutiveExport::hoursFileName(1234567), "1234567PG.int");
}

TEST_F(PaieEvolutiveTest, FailuresLeaveTheFormerFilesAlone) {
    twoWeeks();
    // Takes the name the export would write, so any replacement would show in its content.
    QFile old(exported("000001PG.int"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("former export\r\n");
    old.close();
    ExportEnvironment noAlias = env;
    noAlias.exportFolder.reset();
    EXPECT_EQ(PaieEvolutiveExport(db, noAlias).run(selection(), "T").error,
              "Erreur de chemin pour le fichier de données");
    // The employee file cannot be made (a folder has its name): the hours file stays as it was.
    ASSERT_TRUE(QDir(exportFolder()).mkdir("000001PY.int"));
    const ExportResult r = run("T");
    EXPECT_EQ(r.error, "Erreur de création de fichier de données");
    EXPECT_EQ(hoursFile(), "former export\r\n");
    EXPECT_EQ(run("X").error, "Variante de Paie évolutive inconnue : « X »");
}

}  // namespace
