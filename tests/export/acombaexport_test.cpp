/*
 * Runs the Acomba export from stored rows to finished bytes: each case adds punch days to a fresh
 * store, runs AcombaExport over the fixture's selection and compares PIMPORT.001 byte for byte. No
 * cards are added, so the P and M lines come from punch days alone. Cases that need other
 * separators, dates or folders change the environment before the run, since the export reads it
 * from there. The failure cases also look at what is left on disk.
 */
#include "export/acombaexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;

namespace {

class AcombaExportTest : public ExportFixture {
protected:
    QString file() const { return exported("PIMPORT.001"); }
    // Eight zero amounts of 8 characters follow the hours, so hours of 8 characters give 1 + 8 +
    // 64 = 73. The hours are neither padded nor cut here: a case must pass them as they stand in
    // the file.
    static QByteArray amountLine(const QByteArray& hours) {
        return "M" + hours + QByteArray("00000.00").repeated(8);
    }
};

TEST_F(AcombaExportTest, HeaderThenEmployeeAndAmountLinesPerEmployee) {
    // Employee 10's two days become one amount, 32.5 + 8 = 40.50, under the department of the
    // first day, 03 and not 04. Employee 9 comes first in the file although added last, and keeps
    // department 12: the days without hours or excluded add nothing.
    addDay({.date = kMonday, .emp = 10, .hours = 32.5, .dep = 3});
    addDay({.date = kMonday.addDays(1), .emp = 10, .hours = 8, .dep = 4});
    addDay({.date = kMonday, .emp = 9, .hours = 8, .dep = 12});
    addDay({.date = kMonday.addDays(2), .emp = 9, .hours = 0, .dep = 1});          // no hours
    addDay({.date = kMonday.addDays(3), .emp = 9, .hours = 5, .excluded = true});  // excluded

    const ExportResult r = AcombaExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{file()});
    // The byte E0 is "à" in Windows-1252. The space after it also ends the hex escape, which would
    // otherwise take in the digits that follow. The clock's 30 seconds do not appear.
    const QByteArray header = "Exporter le : 14-12-26 \xE0 09:05   Succursale 1     ";
    EXPECT_EQ(header.size(), 50);
    EXPECT_EQ(readFile(file()),
              crlf({header, "P9       12", amountLine("00008.00"), "P10      03", amountLine("00040.50")}));
    EXPECT_EQ(amountLine("00040.50").size(), 73);
}

TEST_F(AcombaExportTest, FieldsAreCutToTheirWidth) {
    // Groups go by branch before employee, so this one precedes employee 5 of branch 1234567. The
    // number is cut to 12345678 and the department to 12, which gives "P1234567812".
    addDay({.date = kMonday, .emp = 1234567890, .hours = 7.25, .dep = 123});
    // The hours round to "100000,00", nine characters, and lose the last one to fit in eight.
    addDay({.date = kMonday, .emp = 5, .hours = 100000.004, .dep = 5, .succ = 1234567});
    env.dateFormat = chronodex::db::DateFormat::fromSetting("a/m/j");
    env.numbers = NumberText(QLatin1Char(','), QLatin1Char(' '));
    const ExportResult r = AcombaExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(readFile(file()), crlf({"Exporter le : 26/12/14 \xE0 09:05   Succursale 1     ", "P1234567812",
                                      amountLine("00007,25"), "P5       05", amountLine("100000,0")}));
}

TEST_F(AcombaExportTest, EmployeeUnderTwoBranchesGivesTwoGroupsWithTheirOwnHours) {
    addDay({.date = kMonday, .emp = 7, .hours = 8, .succ = 1});
    addDay({.date = kMonday, .emp = 8, .hours = 6, .succ = 1});
    // The selection of branch 1 still takes this day, because its rsp stays 1. Adding up by
    // employee number alone would give employee 7 a single amount of 12 hours.
    addDay({.date = kMonday.addDays(1), .emp = 7, .hours = 4, .succ = 2});
    ASSERT_TRUE(AcombaExport(db, env).run(selection()).ok());
    EXPECT_EQ(readFile(file()), crlf({"Exporter le : 14-12-26 \xE0 09:05   Succursale 1     ", "P7       01",
                                      amountLine("00008.00"), "P8       01", amountLine("00006.00"),
                                      "P7       01", amountLine("00004.00")}));
}

TEST_F(AcombaExportTest, EveryPageOfEightySevenEmployeesStartsWithTheHeader) {
    // The branch changes just where the first page is full, so the second header shows the branch
    // of employee 88 and not the selected one.
    for (int emp = 1; emp <= 90; ++emp)
        addDay({.date = kMonday, .emp = emp, .hours = 8, .succ = emp <= 87 ? 1 : 3});
    ASSERT_TRUE(AcombaExport(db, env).run(selection()).ok());
    const QList<QByteArray> lines = readFile(file()).split('\n');
    ASSERT_EQ(lines.size(), 2 + 90 * 2 + 1);  // two headers, P and M per employee, after the last CR LF
    EXPECT_EQ(lines[0], "Exporter le : 14-12-26 \xE0 09:05   Succursale 1     \r");
    // Index 0 is the header and each employee takes two lines, so employee 87 has its P line at 1
    // + 174 - 2 = 173 and the second header is at 175. Splitting at LF leaves the CR on each line.
    EXPECT_EQ(lines[1 + 87 * 2 - 2], "P87      01\r");
    EXPECT_EQ(lines[1 + 87 * 2], "Exporter le : 14-12-26 \xE0 09:05   Succursale 3     \r");
    EXPECT_EQ(lines[2 + 87 * 2], "P88      01\r");
    EXPECT_EQ(lines.last(), "");
}

TEST_F(AcombaExportTest, FailuresWriteNothing) {
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    // Work on a copy, so that the second half starts again from the valid environment.
    ExportEnvironment noAlias = env;
    noAlias.exportFolder.reset();
    const ExportResult r = AcombaExport(db, noAlias).run(selection());
    EXPECT_EQ(r.error, "Erreur de chemin pour le fichier de données");
    EXPECT_FALSE(QFile::exists(file()));

    ExportEnvironment missingFolder = env;
    missingFolder.exportFolder = m_dir.filePath("nowhere") + "/";
    const ExportResult c = AcombaExport(db, missingFolder).run(selection());
    EXPECT_EQ(c.error, "Erreur de création de fichier de données");
    EXPECT_TRUE(c.detail.contains("nowhere/PIMPORT.001")) << c.detail.toStdString();
}

// A date format stored before control characters were refused must not break the file's lines.
TEST_F(AcombaExportTest, DateSeparatorThatIsALineBreakWritesNothing) {
    // The punch day is needed: with nothing to export no header is written, and the date with its
    // line break would never reach the file.
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    env.dateFormat = chronodex::db::DateFormat::fromSetting("j\nm\na");
    const ExportResult r = AcombaExport(db, env).run(selection());
    EXPECT_EQ(r.error, kCreateErrorText);
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(AcombaExportTest, NoPunchDaysGivesAnEmptyFileReplacingTheOldOne) {
    QFile old(file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents\r\n");
    old.close();
    ASSERT_TRUE(AcombaExport(db, env).run(selection()).ok());
    // Empty is not the same as absent: readFile reports a failure when the file cannot be opened.
    // The old text must be gone and not even a header is written.
    EXPECT_EQ(readFile(file()), QByteArray());
}

}  // namespace
