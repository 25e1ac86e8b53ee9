/*
 * Exercises the payroll handover file through DbaseFile: rows are appended, read back, emptied and
 * checked against the width of their fields. The fixture makes a fresh file in a temporary folder
 * for each test, so row counts start at zero. Calls that return a DbError are tested with
 * ASSERT_FALSE, since an error converts to true. Some tests also look at the raw bytes or run
 * dbview, because a reader and writer sharing the same mistake would still agree with each other.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <limits>

#include "db/dbasefile.h"

using namespace chronodex::db;

class DbaseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.filePath("poin01.dbf");
        ASSERT_FALSE(DbaseFile::create(file));
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(DbaseFileTest, RowsRoundTripAndAnIndependentReaderAgrees) {
    // 999999 is the largest employee number accepted; 1000000 is refused in a later test.
    const QList<PayrollHandoverRow> rows = {{1, 123456, QDate(2026, 12, 14), 1, 7.5, 0},
                                            {2, 999999, QDate(2026, 12, 15), 2, 12.25, 0}};
    ASSERT_FALSE(DbaseFile::append(file, rows));
    QList<PayrollHandoverRow> back;
    ASSERT_FALSE(DbaseFile::read(file, &back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].NOEMP01, 999999);
    EXPECT_EQ(back[0].DATEP01, QDate(2026, 12, 14));
    EXPECT_DOUBLE_EQ(back[1].NBHRS01, 12.25);

    // dbview reads the file as dBASE III: field names and values as written.
    QProcess dbview;
    // Needs the dbview program on the path; without it waitForFinished returns false and the test
    // fails.
    dbview.start("dbview", {"-b", "-t", "-d", ";", file});
    ASSERT_TRUE(dbview.waitForFinished(10000));
    const QString out = QString::fromLatin1(dbview.readAllStandardOutput());
    EXPECT_TRUE(out.contains("123456")) << out.toStdString();
    EXPECT_TRUE(out.contains("20261215")) << out.toStdString();
    EXPECT_TRUE(out.contains("12.25")) << out.toStdString();
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(1).at(0), char(0x03));  // dBASE III without memo
}

// poin01.dbf rounds as the text files do: on decimal digits, half away from zero.
TEST_F(DbaseFileTest, HoursRoundLikeTheTextFiles) {
    // The hours field is six characters wide, right-aligned, with two decimals. 1.005 is stored in
    // binary slightly below the tie, yet must give 1.01; the six summed days make 57.895 and must
    // give 57.90.
    const struct {
        double hours;
        const char* field;  // NBHRS01 as the file holds it
    } cases[] = {{0.125, "  0.13"},   {7.625, "  7.63"},  {-0.125, " -0.13"}, {1.005, "  1.01"},
                 {2.675, "  2.68"},   {7.245 + 8.25 + 9.1 + 10.3 + 11.5 + 11.5, " 57.90"},
                 {999.994, "999.99"}, {-99.99, "-99.99"}, {40, " 40.00"}};
    QList<PayrollHandoverRow> rows;
    for (const auto& c : cases)
        rows.append({1, 10, QDate(2026, 12, 14), 2, c.hours, 0});
    ASSERT_FALSE(DbaseFile::append(file, rows));
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QList<PayrollHandoverRow> back;
    ASSERT_FALSE(DbaseFile::read(file, &back));
    // The loop below indexes both lists together, so the sizes must match before it starts.
    ASSERT_EQ(back.size(), int(std::size(cases)));
    for (qsizetype i = 0; i < back.size(); ++i) {
        // This finds the text anywhere in the file; the comparison after it ties the value to its
        // row.
        EXPECT_TRUE(bytes.contains(cases[i].field)) << cases[i].field;
        EXPECT_DOUBLE_EQ(back[i].NBHRS01, QByteArray(cases[i].field).trimmed().toDouble()) << cases[i].field;
    }
}

TEST_F(DbaseFileTest, HoursThatRoundBeyondTheFieldAreRefused) {
    // The limit applies after rounding: 999.995 becomes 1000.00 and -99.995 becomes -100.00, each
    // seven characters for a field of six. 999.99 still fits.
    for (double hours : {999.995, -99.995, 1e300}) {
        EXPECT_EQ(DbaseFile::checkRow({1, 10, QDate(2026, 12, 14), 2, hours, 0}).code,
                  DbError::Code::ValueDoesNotFit)
            << hours;
    }
    EXPECT_FALSE(DbaseFile::checkRow({1, 10, QDate(2026, 12, 14), 2, 999.99, 0}));
}

TEST_F(DbaseFileTest, EmptyKeepsTheStructure) {
    ASSERT_FALSE(DbaseFile::append(file, {{1, 5, QDate(2026, 1, 2), 5, 8, 0}}));
    ASSERT_FALSE(DbaseFile::empty(file));
    QList<PayrollHandoverRow> back;
    ASSERT_FALSE(DbaseFile::read(file, &back));
    EXPECT_TRUE(back.isEmpty());
    // Appending again shows that the emptied file still has a usable header, and the count of 1
    // that the earlier row does not come back.
    ASSERT_FALSE(DbaseFile::append(file, {{1, 6, QDate(2026, 1, 3), 6, 4, 0}}));
    ASSERT_FALSE(DbaseFile::read(file, &back));
    EXPECT_EQ(back.size(), 1);
}

TEST_F(DbaseFileTest, EmployeeNumberOutOfRangeIsRefusedAndNothingIsWritten) {
    // The first row is valid and the second is not. The file must stay empty, so a bad row
    // anywhere in the list keeps the good ones before it from being written.
    const DbError e = DbaseFile::append(
        file, {{1, 5, QDate(2026, 1, 2), 5, 8, 0}, {1, 1000000, QDate(2026, 1, 2), 5, 8, 0}});
    EXPECT_EQ(e.code, DbError::Code::ValueDoesNotFit);
    EXPECT_TRUE(e.message.contains("NOEMP01"));
    QList<PayrollHandoverRow> back;
    ASSERT_FALSE(DbaseFile::read(file, &back));
    EXPECT_TRUE(back.isEmpty());
    // A negative number is refused as well, although -1 would take only two characters.
    EXPECT_EQ(DbaseFile::append(file, {{1, -1, QDate(2026, 1, 2), 5, 8, 0}}).code,
              DbError::Code::ValueDoesNotFit);
}

// NaN passed every range comparison and was written as a field without digits.
TEST_F(DbaseFileTest, NumberThatIsNoNumberIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DbaseFile::checkRow({1, nan, QDate(2026, 1, 2), 5, 8, 0}).code, DbError::Code::ValueDoesNotFit);
    EXPECT_EQ(DbaseFile::checkRow({1, 5, QDate(2026, 1, 2), 5, nan, 0}).code, DbError::Code::ValueDoesNotFit);
    EXPECT_EQ(
        DbaseFile::checkRow({1, 5, QDate(2026, 1, 2), 5, std::numeric_limits<double>::infinity(), 0}).code,
        DbError::Code::ValueDoesNotFit);
    // The same row with ordinary numbers passes, so the refusals above come from the NaN and the
    // infinity alone.
    EXPECT_FALSE(DbaseFile::checkRow({1, 5, QDate(2026, 1, 2), 5, 8, 0}));
}
