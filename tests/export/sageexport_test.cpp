/*
 * Checks the dBASE table poin01.dbf that SageExport fills for payroll. Punch days are filtered,
 * summed per employee and date, and written in date then employee order, with a premium row
 * following its hours row. The table must exist before the run, and a successful run replaces its
 * old rows. Results are read back through DbaseFile and, in one test, through the external dbview
 * program, so that a mistake shared by the project's own reader and writer would still show.
 */
#include <QProcess>

#include "db/dbasefile.h"
#include "export/sageexport.h"
#include "exportfixture.h"

using namespace chronodex::exporting;
using chronodex::db::DbaseFile;
using chronodex::db::PayrollHandoverRow;

namespace {

class SageExportTest : public ExportFixture {
protected:
    QString dbf() const { return exported("poin01.dbf"); }

    QList<PayrollHandoverRow> rows() {
        QList<PayrollHandoverRow> out;
        // read() gives a false value on success. EXPECT is needed because ASSERT cannot be used in
        // a function that returns a value.
        EXPECT_FALSE(DbaseFile::read(dbf(), &out));
        return out;
    }

    // The table as dbview reads it, one record per line: branch;employee;date;day;hours;kind.
    QString dbview() {
        QProcess p;
        p.start("dbview", {"-b", "-t", "-d", ";", dbf()});
        // Also fails when dbview is not installed, since the process then never starts.
        EXPECT_TRUE(p.waitForFinished(10000));
        // Removing spaces keeps the expected text free of column padding.
        return QString::fromLatin1(p.readAllStandardOutput()).remove(' ');
    }
};

TEST_F(SageExportTest, OneRowPerEmployeeAndDateThenItsPremiumRow) {
    const QDate saturday(2026, 12, 12), sunday(2026, 12, 13);
    // Two departments on one date are one row; the branch of the day does not matter.
    addDay({.date = kMonday, .emp = 10, .hours = 4, .dep = 1, .premium = 1});
    addDay({.date = kMonday, .emp = 10, .hours = 3.5, .dep = 2, .succ = 2});
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    addDay({.date = saturday, .emp = 10, .hours = 6.25});
    addDay({.date = sunday, .emp = 9, .hours = 5, .premium = 2.5});
    // Left out: excluded, no hours, another responsible branch, outside the dates or ranges.
    addDay({.date = sunday, .emp = 10, .hours = 3, .excluded = true});
    // The premium of 1 is dropped along with the day: without hours there is no premium row
    // either.
    addDay({.date = kMonday.addDays(1), .emp = 10, .hours = 0, .premium = 1});
    addDay({.date = kMonday.addDays(1), .emp = 11, .hours = 8, .rsp = 2});
    // Day 14 is the first one past the two-week selection.
    addDay({.date = kMonday.addDays(14), .emp = 10, .hours = 8});
    addDay({.date = kMonday.addDays(2), .emp = 10, .hours = 8, .dep = 1000});
    // A day whose exclusion was never set is exported.
    addDay({.date = kMonday.addDays(3), .emp = 12, .hours = 7, .blankExcluded = true});
    ASSERT_FALSE(DbaseFile::append(dbf(), {{5, 77, QDate(2020, 1, 1), 1, 1, 0}}));  // an earlier export

    chronodex::db::PeriodChoice s = selection();
    // The upper bound is inclusive: employee 12 must still appear in the table.
    s.lastEmployee = 12;
    const ExportResult r = SageExport(db, env).run(s);
    ASSERT_TRUE(r.ok()) << r.error.toStdString() << r.detail.toStdString();
    // Five employee-and-date rows plus two premium rows; the old row of employee 77 is gone.
    EXPECT_EQ(r.summary, QStringList{"7 enregistrements exportés"});
    EXPECT_EQ(r.rows, 7);
    EXPECT_EQ(r.files, QStringList{dbf()});

    // The first column is 1 throughout, even for the 7.50 row, which includes hours worked in
    // branch 2. The day column counts from Sunday = 1, so Monday 7 December is 2.
    EXPECT_EQ(dbview(),
              "1;9;20261207;2;8.00;0;\n"
              "1;10;20261207;2;7.50;0;\n"
              "1;10;20261207;2;1.00;1;\n"
              "1;12;20261210;5;7.00;0;\n"
              "1;10;20261212;7;6.25;0;\n"
              "1;9;20261213;1;5.00;0;\n"
              "1;9;20261213;1;2.50;1;\n");
    const QList<PayrollHandoverRow> back = rows();
    ASSERT_EQ(back.size(), 7);
    EXPECT_EQ(back[4].JOURP01, 7);  // Saturday
    EXPECT_EQ(back[5].JOURP01, 1);  // Sunday
}

TEST_F(SageExportTest, NoPunchDaysLeavesTheTableEmpty) {
    // An old row is planted so that an empty table proves the run cleared it, rather than that
    // nothing was ever there.
    ASSERT_FALSE(DbaseFile::append(dbf(), {{5, 77, QDate(2020, 1, 1), 1, 1, 0}}));
    const ExportResult r = SageExport(db, env).run(selection());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.summary, QStringList{"0 enregistrements exportés"});
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SageExportTest, EmployeeNumberBeyondTheFieldStopsAtThatRow) {
    // 999999 is the largest number that fits the field. Rows go in by employee number, so 1000000
    // fails second and 1000001 is not reached.
    addDay({.date = kMonday, .emp = 999999, .hours = 8});
    addDay({.date = kMonday, .emp = 1000000, .hours = 8});
    addDay({.date = kMonday, .emp = 1000001, .hours = 8});
    const ExportResult r = SageExport(db, env).run(selection());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains("NOEMP01")) << r.error.toStdString();
    EXPECT_TRUE(r.detail.contains("1000000")) << r.detail.toStdString();
    const QList<PayrollHandoverRow> back = rows();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].NOEMP01, 999999);
    // The row written before the failure stays in the table, and the summary counts it although
    // the run failed.
    EXPECT_EQ(r.summary, QStringList{"1 enregistrements exportés"});
}

TEST_F(SageExportTest, MissingAliasOrTableWritesNothing) {
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    ASSERT_FALSE(DbaseFile::append(dbf(), {{5, 77, QDate(2020, 1, 1), 1, 1, 0}}));
    ExportEnvironment noAlias = env;
    noAlias.exportFolder.reset();
    const ExportResult r = SageExport(db, noAlias).run(selection());
    EXPECT_EQ(r.error, "Erreur de chemin pour le fichier de données");
    // The planted row survives: the folder is checked before the table is emptied.
    EXPECT_EQ(rows().size(), 1);

    ExportEnvironment elsewhere = env;
    elsewhere.exportFolder = m_dir.filePath("nowhere") + "/";
    const ExportResult missing = SageExport(db, elsewhere).run(selection());
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains("poin01.dbf")) << missing.error.toStdString();
}

TEST_F(SageExportTest, TableNamedInCapitalsIsFound) {
    ASSERT_TRUE(QFile::rename(dbf(), exported("POIN01.DBF")));
    addDay({.date = kMonday, .emp = 9, .hours = 8});
    const ExportResult r = SageExport(db, env).run(selection());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The result reports the name found on disk, not the lower-case one.
    EXPECT_EQ(r.files, QStringList{exported("POIN01.DBF")});
    // No second table may appear beside the capitalised one. This check needs a case-sensitive
    // file system; elsewhere both names reach the same file.
    EXPECT_FALSE(QFile::exists(dbf()));
}

}  // namespace
