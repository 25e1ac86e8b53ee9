/*
 * Checks the quoted, comma-separated file of InsyncExport: cards and punch days go into the
 * fixture's store, the export runs, and the file named after branch and day is compared whole.
 * Both kinds of row are needed, since a card brings the overtime thresholds and the days bring the
 * hours.
 */
#include "export/insyncexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;

namespace {

class InsyncTest : public ExportFixture {
protected:
    // The date in the name is that of the fixed clock, not the end of the period.
    QByteArray file() { return readFile(exported("1-20261214.imp")); }
};

TEST_F(InsyncTest, QuotedCostingLinesOvertimeFirst) {
    addCard({.emp = 10});
    addCard({.emp = 11});
    // With the card's default thresholds of 40 and 50, 55 hours give 5 as DT, 10 as OT and 40 as
    // RT. The regular total in the summary is 40 + 7.25 = 47.25.
    addDay({.date = kMonday, .emp = 10, .hours = 55});
    addDay({.date = kMonday, .emp = 11, .hours = 7.25});
    const ExportResult r = InsyncExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList{exported("1-20261214.imp")});
    EXPECT_EQ(file(), crlf({R"("1","COSTING","000000010","REG","DT",5.00,"",,,"","")",
                            R"("1","COSTING","000000010","REG","OT",10.00,"",,,"","")",
                            R"("1","COSTING","000000010","REG","RT",40.00,"",,,"","")",
                            R"("1","COSTING","000000011","REG","RT",7.25,"",,,"","")"}));
    EXPECT_EQ(r.summary[0], "# employés en heures régulières traités = 2 pour un total de 47.25 heures");
}

// The workstation's decimal comma would make the hours two fields: they are quoted.
TEST_F(InsyncTest, HoursWithADecimalCommaAreQuoted) {
    addCard({.emp = 10});
    addDay({.date = kMonday, .emp = 10, .hours = 7.25});
    env.numbers = NumberText(QLatin1Char(','), QLatin1Char(' '));
    ASSERT_TRUE(InsyncExport(db, env).run(selection()).ok());
    EXPECT_EQ(file(), crlf({R"("1","COSTING","000000010","REG","RT","7,25","",,,"","")"}));
}

TEST_F(InsyncTest, PunchDaysOutsideTheDepartmentRangeCountForNothing) {
    addCard({.emp = 10, .dep = 2});
    // The day's own department, 9, decides here, although the card's department 2 is within the
    // range. The run still succeeds, with an empty file.
    addDay({.date = kMonday, .emp = 10, .hours = 8, .dep = 9});
    chronodex::db::PeriodChoice s = selection();
    s.firstDepartment = 1;
    s.lastDepartment = 5;
    ASSERT_TRUE(InsyncExport(db, env).run(s).ok());
    EXPECT_EQ(file(), QByteArray());
}

TEST_F(InsyncTest, SecondExportOfTheDayReplacesTheFirst) {
    addCard({.emp = 10});
    addDay({.date = kMonday, .emp = 10, .hours = 8});
    ASSERT_TRUE(InsyncExport(db, env).run(selection()).ok());
    // The second run computes the hours again from the store, 8 + 4 = 12, and does not append to
    // the first file.
    addDay({.date = kMonday.addDays(1), .emp = 10, .hours = 4});
    ASSERT_TRUE(InsyncExport(db, env).run(selection()).ok());
    EXPECT_EQ(file(), crlf({R"("1","COSTING","000000010","REG","RT",12.00,"",,,"","")"}));
    // The branch is not padded, but month and day take two digits each.
    EXPECT_EQ(InsyncExport::fileName(123456, QDate(2027, 3, 5)), "123456-20270305.imp");
}

}  // namespace
