/*
 * Checks how report values become text and how a laid-out page is stored and read back, without
 * opening a window. A table of patterns, values and expected strings drives the value formats, and
 * a second test changes the separators and the date order. Pages are built item by item, then
 * either encoded and decoded or turned into reading lines. The last test covers the file name
 * proposed for a PDF.
 */
#include <gtest/gtest.h>

#include "reports/pagemodel.h"
#include "reports/pdfoutput.h"
#include "reports/reportformat.h"

using namespace chronodex;
using reports::ValueFormat;

namespace {

// One row of the table: the pattern, the value given to it and the exact text expected, in UTF-8.
struct FormatCase {
    const char* pattern;
    db::Value value;
    const char* expected;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, PrintAsTheReportsShowThem) {
    const FormatCase& c = GetParam();
    // The decimal sign comes first, then the thousands separator.
    const reports::NumberStyle numbers{QLatin1Char('.'), QLatin1Char(',')};
    EXPECT_EQ(ValueFormat(c.pattern).format(c.value, numbers, db::DateFormat()).toStdString(), c.expected);
}

// Halves round away from zero on the decimal value, not on its binary form: 2.675 is held slightly
// below itself, yet gives 2.68, and three times 0.335 gives 1.01. "##.00" drops a leading zero
// (0.5 is ".50"), and -0.001 loses its sign once rounded to zero. A run of zeros pads but does not
// cut: "000000" turns 42 into 000042 and leaves 1234567 whole. "hh:mm" reads a fraction of a day,
// so 0.25 is 06:00. A null value prints as empty text, not as zero.
INSTANTIATE_TEST_SUITE_P(
    ReportFormats, Formats,
    ::testing::Values(FormatCase{"##.00", 7.5, "7.50"}, FormatCase{"##.00", 40.0, "40.00"},
                      FormatCase{"##.00", 123.456, "123.46"}, FormatCase{"##.00", 2.675, "2.68"},
                      FormatCase{"##.00", 7.245 + 8.25 + 9.1 + 10.3 + 11.5 + 11.5, "57.90"},
                      FormatCase{"#,0.00;-#,0.00", 40.01 + 30.02 + 30.02, "100.05"},
                      FormatCase{"#,0.00;-#,0.00", 0.335 + 0.335 + 0.335, "1.01"},
                      FormatCase{"#,0.00;-#,0.00", -(1.1 + 1.575), "-2.68"}, FormatCase{"##.00", 0.5, ".50"},
                      FormatCase{"##.00", 0.0, ".00"}, FormatCase{"##.00", -1.25, "-1.25"},
                      FormatCase{"##.00", -0.001, ".00"}, FormatCase{"#,0.00;-#,0.00", 1234.5, "1,234.50"},
                      FormatCase{"#,0.00;-#,0.00", -1234567.891, "-1,234,567.89"},
                      FormatCase{"#,0.00;-#,0.00", 0.0, "0.00"}, FormatCase{"#,0;-#,0", 12345, "12,345"},
                      FormatCase{"#,0;-#,0", -7, "-7"}, FormatCase{"#,0;-#,0", 0, "0"},
                      FormatCase{"0", 3.6, "4"}, FormatCase{"0", 0, "0"}, FormatCase{"000000", 42, "000042"},
                      FormatCase{"000000", 1234567, "1234567"}, FormatCase{"000", 7, "007"},
                      FormatCase{"00", 5, "05"}, FormatCase{"hh:mm", 0.25, "06:00"},
                      FormatCase{"hh:mm", 0.0, "00:00"}, FormatCase{"hh:mm", 17.5 / 24, "17:30"},
                      FormatCase{"date", QDate(2026, 3, 2), "02-03-26"}, FormatCase{"", 42, "42"},
                      FormatCase{"", "Gagné", "Gagné"}, FormatCase{"000000", db::Value(), ""},
                      FormatCase{"hh:mm", db::Value(), ""}));

TEST(ReportFormats, FollowTheWorkstationSeparatorsAndTheDateFormat) {
    const reports::NumberStyle comma{QLatin1Char(','), QChar(0xa0)};
    EXPECT_EQ(ValueFormat("#,0.00;-#,0.00").format(1234.5, comma, {}), QString("1\u00a0234,50"));
    EXPECT_EQ(ValueFormat("##.00").format(7.5, comma, {}), "7,50");
    // The setting's letters give the order year, month, day, so 2 March 2026 becomes 26/03/02
    // where the default format gives 02-03-26.
    EXPECT_EQ(ValueFormat::shortDate().format(QDate(2026, 3, 2), comma, db::DateFormat::fromSetting("a/m/j")),
              "26/03/02");
}

TEST(PageModel, KeepsEveryItemThroughItsCompactForm) {
    reports::Page page;
    page.number = 12;
    // The values stand for kind, alignment, checked, font, rectangle and text, in that order.
    page.items.append({reports::PageItem::Kind::Text, reports::Align::Right, false, 2,
                       QRectF(10, 20.5, 30, 4), "Entrée à 08:00"});
    page.items.append(
        {reports::PageItem::Kind::CheckBox, reports::Align::Left, true, 0, QRectF(1, 2, 3, 3), {}});
    page.items.append(
        {reports::PageItem::Kind::Rule, reports::Align::Left, false, 0, QRectF(6, 30, 190, 0), {}});
    const reports::Page back = reports::decodePage(reports::encodePage(page));
    EXPECT_EQ(back.number, 12);
    // An ASSERT and not an EXPECT: the lines below index three items and must not run on a shorter
    // list.
    ASSERT_EQ(back.items.size(), 3);
    EXPECT_EQ(back.items[0].text, "Entrée à 08:00");
    EXPECT_EQ(back.items[0].align, reports::Align::Right);
    EXPECT_EQ(back.items[0].font, 2);
    // A tolerance, because the compact form need not give back the same double.
    EXPECT_NEAR(back.items[0].rect.y(), 20.5, 1e-4);
    EXPECT_TRUE(back.items[1].checked);
    EXPECT_EQ(back.items[2].kind, reports::PageItem::Kind::Rule);
}

TEST(PageModel, ReadsLineByLineFromLeftToRight) {
    reports::Page page;
    page.items.append(
        {reports::PageItem::Kind::Text, reports::Align::Left, false, 0, QRectF(50, 10.3, 9, 4), "b"});
    page.items.append(
        {reports::PageItem::Kind::Text, reports::Align::Left, false, 0, QRectF(5, 20, 9, 4), "c"});
    page.items.append(
        {reports::PageItem::Kind::Text, reports::Align::Left, false, 0, QRectF(10, 10, 9, 4), "a"});
    page.items.append(
        {reports::PageItem::Kind::CheckBox, reports::Align::Left, false, 0, QRectF(90, 10, 3, 3), {}});
    // An empty text between a and b: it must add neither a tab to the line nor an entry to
    // texts().
    page.items.append(
        {reports::PageItem::Kind::Text, reports::Align::Left, false, 0, QRectF(30, 10, 9, 4), {}});
    EXPECT_EQ(page.readingLines(), QStringList({"a\tb\t[ ]", "c"}));
    EXPECT_EQ(page.texts(), QStringList({"a", "b", "c"}));
}

}  // namespace

// "Enregistrer en PDF" proposed no file name: the report's title and its period.
TEST(PdfFileName, TitleAndPeriodMakeTheProposedName) {
    struct Case {
        const char* title;
        QDate first, last;
        const char* name;
    };
    // Two different days give "first au last", the same day twice gives one date, and null dates
    // give the title alone. A slash in the title becomes a hyphen, since it would separate folders
    // in a path, and an empty title falls back on "Rapport".
    const QDate monday(2026, 12, 7), sunday(2026, 12, 20);
    for (const Case& c : {
             Case{"Heures originales", monday, sunday, "Heures originales 2026-12-07 au 2026-12-20.pdf"},
             Case{"Heures originales", monday, monday, "Heures originales 2026-12-07.pdf"},
             Case{"Liste des codes", {}, {}, "Liste des codes.pdf"},
             Case{"Retards - Sommaire 1/2", monday, sunday,
                  "Retards - Sommaire 1-2 2026-12-07 au 2026-12-20.pdf"},
             Case{"", {}, {}, "Rapport.pdf"},
         })
        EXPECT_EQ(reports::PdfOutput::suggestedFileName(QString::fromUtf8(c.title), c.first, c.last),
                  QString::fromUtf8(c.name))
            << c.title;
}
