#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "core/tablecsv.h"
#include "db/catalogue.h"
#include "db/table.h"

using namespace chronodex;

namespace {

// One text with the expected outcome; fields and lines run parallel, one entry per record.
struct ParseCase {
    const char* name;
    QString text;
    QList<QStringList> fields;  // of each record
    QList<int> lines;           // where each record starts
};

class ParseCsvTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCsvTest, SplitsRecordsAndFields) {
    QList<core::CsvRecord> records;
    ASSERT_FALSE(core::parseCsv(GetParam().text, &records));
    QList<QStringList> fields;
    QList<int> lines;
    // The records are split into two plain lists so that a mismatch prints as strings and numbers.
    for (const core::CsvRecord& r : records) {
        fields << r.fields;
        lines << r.line;
    }
    EXPECT_EQ(fields, GetParam().fields);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCsvTest,
    testing::Values(
        ParseCase{"LineFeed", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        ParseCase{"CarriageReturnLineFeed", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        // Files saved by older systems end their lines with a CR alone.
        ParseCase{"CarriageReturnAlone", "a,b\r1,2\r3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, {1, 2, 3}},
        ParseCase{"QuotedCommaAndQuote", "\"x, \"\"y\"\"\",z\n", {{"x, \"y\"", "z"}}, {1}},
        ParseCase{"QuotedLineBreakKeepsItsStartLine",
                  "a\n\"b\nc\",d\ne\n",
                  {{"a"}, {"b\nc", "d"}, {"e"}},
                  {1, 2, 4}},
        // A quote inside an unquoted field is one of its characters, not the start of a quote
        // running on to the next one.
        ParseCase{"QuoteInsideAField", "O\"Brien,1\nRoy,2\n", {{"O\"Brien", "1"}, {"Roy", "2"}}, {1, 2}},
        ParseCase{"BlankLinesSkipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
        ParseCase{"LineEndsInsideQuotes",
                  "\"x\r\ny\"\r\n\"p\rq\",r\r\"\"\"\",\"\"\r",
                  {{"x\r\ny"}, {"p\rq", "r"}, {"\"", ""}},
                  {1, 3, 5}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Fed a character at a time, as a file read in blocks splits its text anywhere (between CR and
// LF, between two quotes of a doubled one), the parser gives what it gives for the whole text.
TEST_P(ParseCsvTest, GivesTheSameRecordsFedInPieces) {
    for (qsizetype piece : {1, 2, 3}) {
        core::CsvParser parser("test.csv");
        QList<core::CsvRecord> records;
        for (qsizetype i = 0; i < GetParam().text.size(); i += piece)
            ASSERT_FALSE(parser.feed(QStringView(GetParam().text).mid(i, piece), &records));
        ASSERT_FALSE(parser.finish(&records));
        QList<QStringList> fields;
        QList<int> lines;
        for (const core::CsvRecord& r : records) {
            fields << r.fields;
            lines << r.line;
        }
        EXPECT_EQ(fields, GetParam().fields) << "pieces of " << piece;
        EXPECT_EQ(lines, GetParam().lines) << "pieces of " << piece;
    }
}

TEST(CsvParser, RecordLongerThanTheLimitIsRefusedNamingTheLineWhereItStarts) {
    core::CsvParser parser("cards.csv", 10);
    QList<core::CsvRecord> records;
    ASSERT_FALSE(parser.feed(u"a,b\nc,d\n\"0123", &records));
    const db::DbError e = parser.feed(u"45678\n9\"\n", &records);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e.message.contains("cards.csv, ligne 3 : la ligne dépasse 10 caractères"))
        << e.message.toStdString();
    EXPECT_EQ(records.size(), 2);
}

// The limit is far above the fullest row of any table: every field at its size, every character
// a quote (each doubled), the field names as header.
TEST(CsvParser, LimitHoldsTheFullestRowOfEveryTable) {
    for (const db::TableDef& t : db::Catalogue::tables()) {
        qsizetype row = 0, header = 0;
        for (const db::FieldDef& f : t.fields) {
            row += (f.type == db::FieldType::Alpha ? 2 * f.size + 2 : 32) + 1;
            header += f.name.size() + 1;
        }
        EXPECT_LT(row, core::CsvParser::kMaxCsvRecord / 4) << t.fileName.toStdString();
        EXPECT_LT(header, core::CsvParser::kMaxCsvRecord / 4) << t.fileName.toStdString();
    }
}

TEST(ParseCsv, QuoteNeverClosedIsAnErrorNamingTheLineWhereItOpened) {
    QList<core::CsvRecord> records;
    const db::DbError e = core::parseCsv("Nom,Num_emp\nRoy,1\n\"Côté,2\nGagnon,3\nMorin,4\n", &records);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e.message.contains("le guillemet ouvert à la ligne 3 n'est jamais fermé"))
        << e.message.toStdString();
}

class LoadCsvTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(db::Database::createDataFolder(dir.filePath("data")));
        ASSERT_FALSE(db.open(dir.filePath("data")));
    }
    // The file is closed when f goes out of scope on return, so the text is flushed before the
    // loader opens it. Each call overwrites the same cards.csv.
    QString write(const QByteArray& text) {
        QFile f(dir.filePath("cards.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // Counts through a newly opened table, as a check independent of the numbers the loader
    // reports.
    std::int64_t cards() {
        db::Table t(db, "Card.DB");
        EXPECT_FALSE(t.open());
        return t.recordCount();
    }
    QTemporaryDir dir;
    db::Database db;
};

TEST_F(LoadCsvTest, UnterminatedQuoteLoadsNothingAndNamesTheLine) {
    const QString file = write("Num_succ,Num_emp,Num_car,Nom\n1,1,101,Roy\n1,2,102,\"Côté\n1,3,103,Gagnon\n");
    core::CsvLoadResult result;
    const db::DbError e = core::loadCsvFile(db, "Card.DB", file, {}, &result);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e.message.contains("cards.csv")) << e.message.toStdString();
    EXPECT_TRUE(e.message.contains("le guillemet ouvert à la ligne 3 n'est jamais fermé"))
        << e.message.toStdString();
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(cards(), 0);
}

// A name holding a line break would write a line of its own into the payroll files.
TEST_F(LoadCsvTest, ControlCharacterInATextFieldRefusesTheRowNamingTheField) {
    const QString file = write(
        "Num_succ,Num_emp,Num_car,Nom\n1,1,101,Roy\n1,2,102,\"Line\nbreak\"\n1,3,103,\"Tab\tbed\"\n1,4,104,"
        "Morin\n");
    core::CsvLoadResult result;
    ASSERT_FALSE(core::loadCsvFile(db, "Card.DB", file, {}, &result));
    // A refused row does not stop the load; Roy and Morin around the two bad rows are stored.
    EXPECT_EQ(result.stored, 2);
    ASSERT_EQ(result.refused.size(), 2);
    EXPECT_EQ(result.refused[0].first, 3);
    EXPECT_TRUE(result.refused[0].second.contains("champ Nom")) << result.refused[0].second.toStdString();
    EXPECT_EQ(result.refused[1].first, 5);
    EXPECT_EQ(cards(), 2);
}

}  // namespace
