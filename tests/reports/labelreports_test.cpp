/*
 * Lays out sheets of employee labels and checks where each text lands and what it says. Cards are
 * numbered in sequence, so a label's text tells which card it belongs to, and namePosition
 * computes where that card should be. Labels run down a column before moving to the next one,
 * starting at a chosen first label and wrapping to a new sheet after the last. Front labels carry
 * optional lines above and below the name, back labels a single line with the card number.
 */
#include "reports/labelreports.h"
#include "reportfixture.h"

using namespace chronodex;
using reports::LabelLine;
using reports::LabelOptions;
using reports::Page;

namespace {

class LabelReports : public ReportFixture {
protected:
    void addCards(int count) {
        // Two-digit padding keeps names in the same order as employee numbers, so N02 sorts before
        // N10. Card numbers are offset by 100 so that they cannot be mistaken for employee
        // numbers.
        for (int i = 1; i <= count; ++i)
            addCard({i, 100 + i, "Prénom", QString("N%1").arg(i, 2, 10, QLatin1Char('0')), 10});
    }
    // The name lines of the front labels: text and top left of each.
    struct Placed {
        QString text;
        QPointF at;
    };
    static QList<Placed> nameLines(const Page& page) {
        QList<Placed> out;
        for (const reports::PageItem& item : page.items)
            if (item.text.startsWith("Prénom "))
                out.append({item.text, item.rect.topLeft()});
        return out;
    }
};

// Where the name line of a label position (1 to 30) lies on the sheet.
QPointF namePosition(int position) {
    // Positions count from 1, hence the subtraction. With ten labels per column, position 12 gives
    // 11 / 10 = column 1 and 11 % 10 = row 1, both counted from zero. The last term is the name's
    // offset below the label's top edge.
    const int column = (position - 1) / reports::kLabelsPerColumn;
    const int row = (position - 1) % reports::kLabelsPerColumn;
    return {reports::kColumnLefts[column], reports::kSheetTop + row * reports::kLabelHeight + 10.319};
}

void expectAt(const QPointF& actual, const QPointF& expected, const QString& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.1) << what.toStdString();
    EXPECT_NEAR(actual.y(), expected.y(), 0.1) << what.toStdString();
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one from the fixture.
class LabelStart : public LabelReports, public ::testing::WithParamInterface<std::tuple<int, int, int>> {};

// First label, cards, and the position of the first card.
TEST_P(LabelStart, CardsFillPositionsDownEachColumnFromTheFirstLabel) {
    const auto [first, cards, expectedPages] = GetParam();
    addCards(cards);
    LabelOptions o;
    o.firstLabel = first;
    o.order = reports::EmployeeOrder::Employee;
    const QList<Page> pages = layout(reports::frontLabels(selection, o));
    ASSERT_EQ(pages.size(), expectedPages);
    int position = first;
    int card = 1;
    for (const Page& page : pages) {
        for (const Placed& p : nameLines(page)) {
            EXPECT_EQ(p.text, QString("Prénom N%1").arg(card, 2, 10, QLatin1Char('0')));
            expectAt(p.at, namePosition(position), p.text);
            ++card;
            // Positions wrap on the sheet: 12 becomes 13, and 30 becomes 30 % 30 + 1 = 1, the top
            // left of the next sheet.
            position = position % reports::kLabelsPerSheet + 1;
        }
    }
    // The loops would also pass if no name were found, so this proves that all the cards were
    // seen.
    EXPECT_EQ(card, cards + 1);
}

INSTANTIATE_TEST_SUITE_P(Sheets, LabelStart,
                         ::testing::Values(std::tuple{1, 3, 1},     // from the top-left label
                                           std::tuple{12, 3, 1},    // second label of the second column
                                           std::tuple{1, 31, 2},    // a full sheet, then the top left
                                           std::tuple{30, 2, 2}));  // the last label, then a new sheet

TEST_F(LabelReports, FirstLabelTwelvePutsTheFirstCardOnTheSecondLabelOfTheSecondColumn) {
    addCards(1);
    LabelOptions o;
    o.firstLabel = 12;
    const QList<Page> pages = layout(reports::frontLabels(selection, o));
    ASSERT_EQ(pages.size(), 1);
    const QList<Placed> names = nameLines(pages[0]);
    ASSERT_EQ(names.size(), 1);
    // Literal coordinates are used here instead of the layout constants, so a changed constant
    // cannot shift the expected and the actual position together.
    expectAt(names[0].at, {74.676, 12.7 + 25.4 + 10.319}, "name");
    // The blank labels before it print nothing.
    EXPECT_EQ(pages[0].texts(), QStringList({"Prénom N01"}));
}

TEST_F(LabelReports, FrontLinesFollowTheOptions) {
    addDepartment(10, "Cuisine");
    addCards(1);
    struct Case {
        LabelLine function, department;
        QString top, bottom;
    };
    const Case cases[] = {
        {LabelLine::None, LabelLine::None, "", ""},
        {LabelLine::Top, LabelLine::Bottom, "Opérateur", "Cuisine"},
        {LabelLine::Bottom, LabelLine::Top, "Cuisine", "Opérateur"},
        {LabelLine::Top, LabelLine::Top, "Opérateur - Cuisine", ""},
    };
    for (const Case& c : cases) {
        LabelOptions o;
        o.function = c.function;
        o.department = c.department;
        const QList<Page> pages = layout(reports::frontLabels(selection, o));
        ASSERT_EQ(pages.size(), 1);
        QString top, bottom;
        for (const reports::PageItem& item : pages[0].items) {
            // Lines are recognised by their distance from the label's top edge, 3.44 for the upper
            // and 16.404 for the lower. A line that is not printed leaves its string empty, which
            // equals the expected "". When both options choose the same line, the function comes
            // first, joined by " - ".
            if (std::abs(item.rect.top() - (12.7 + 3.44)) < 0.01)
                top = item.text;
            if (std::abs(item.rect.top() - (12.7 + 16.404)) < 0.01)
                bottom = item.text;
        }
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_TRUE(pages[0].texts().contains("Prénom N01"));
    }
}

TEST_F(LabelReports, TheBackShowsNameAndCardNumberAndItemsAreCentredOnTheLabel) {
    addCards(2);
    const QList<Page> pages = layout(reports::backLabels(selection, {}));
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].items.size(), 2);
    const reports::PageItem& second = pages[0].items[1];
    EXPECT_EQ(second.text, "Prénom N02 - 102");
    EXPECT_EQ(second.align, reports::Align::Center);
    // The second card lies one label height down in the first column. The box has a fixed left
    // edge and width, and centring happens inside it, so the position does not depend on the
    // length of the text.
    expectAt(second.rect.topLeft(), {4.826, 12.7 + 25.4 + 8.996}, "back");
    EXPECT_NEAR(second.rect.width(), 66.802, 0.001);
}

}  // namespace
