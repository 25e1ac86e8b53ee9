#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

#include "db/condition.h"
#include "db/record.h"
#include "db/value.h"
#include "pagemodel.h"
#include "reportenvironment.h"
#include "reportformat.h"

namespace chronodex::db {
struct TableDef;
}

namespace chronodex::reports {

// One row of the main table with the rows its lookups found (null where none).
struct RowData {
    db::Row main;
    QList<std::shared_ptr<const db::Row>> lookups;
};

// What an item's value is computed from when its band prints.
struct PrintContext {
    const RowData* row = nullptr;  // the detail row (a footer: the group's last; none: empty report)
    const QList<db::Value>* totals = nullptr;
    int page = 0;
    const ReportEnvironment* env = nullptr;

    db::Value field(int index) const;
    db::Value lookupField(int lookup, int field) const;
    db::Value total(int id) const;
};

using ValueFn = std::function<db::Value(const PrintContext&)>;

// An item of a band: fixed text, a computed value (bound field, lookup, total, mark ...), a
// check box or a horizontal rule. Its rectangle is in millimetres from the band's top left.
struct ReportItem {
    PageItem::Kind kind = PageItem::Kind::Text;
    QRectF rect;
    Align align = Align::Left;
    FontSpec font;
    ValueFn value;
    ValueFormat format;
    // Prints nothing when the text equals the one this item printed on the row before.
    bool suppressRepeated = false;

    ReportItem& withFont(const FontSpec& f) {
        font = f;
        return *this;
    }
    ReportItem& bold() {
        font.bold = true;
        return *this;
    }
    ReportItem& pointSize(double size) {
        font.pointSize = size;
        return *this;
    }
    ReportItem& height(double h) {
        rect.setHeight(h);
        return *this;
    }
    ReportItem& suppressRepeats() {
        suppressRepeated = true;
        return *this;
    }
};

// A horizontal strip of the page printed as a whole.
struct Band {
    double height = 0;
    FontSpec font;  // the font of items added after it is set
    QList<ReportItem> items;

    bool isEmpty() const { return items.isEmpty(); }
    ReportItem& text(double x, double y, double width, const QString& text, Align align = Align::Left);
    ReportItem& value(double x, double y, double width, ValueFn value, ValueFormat format = {},
                      Align align = Align::Left);
    ReportItem& check(double x, double y, ValueFn value);
    ReportItem& rule(double y, double x = 0, double width = -1);
};

// A group of consecutive detail rows that share a break value.
struct GroupDef {
    ValueFn key;
    bool newPage = false;        // each group starts a page
    bool keepTogether = false;   // a group that fits on a page is not split across two
    bool reprintHeader = false;  // the header prints again at the top of a page the group continues on
    Band header;
    Band footer;
};

// A count, sum or average over detail rows. The scope says which rows: the current group of a
// level (0 the outermost), the whole report, the rows placed so far (a running total for page
// footers) or the rows of the current page.
struct TotalDef {
    enum class Kind { Sum, Count, CountDistinct, Average };
    static constexpr int kReport = -1;
    static constexpr int kRunning = -2;
    static constexpr int kPage = -3;
    Kind kind = Kind::Sum;
    int scope = kReport;
    ValueFn expr;
};

// A row of another table found by fields of the main row, in the order of an index whose
// leading fields those are (card by branch and employee, department by number).
struct LookupDef {
    QString table;
    QString index;         // empty: the primary key
    QList<int> keyFields;  // fields of the main table
};

struct DataSpec {
    QString table;
    QString index;  // empty: the primary key
    db::Condition where;
    QList<LookupDef> lookups;
    // Fields of the order (Long or Date, each following fields that the condition fixes or that
    // come before it here) on which a large selection is read in parts of a bounded size, each
    // with one statement. None: the selection is read at once (master-data lists).
    QStringList chunkFields;
    // Rows read per statement at most, unless one value of the last chunk field holds more.
    qint64 chunkRows = 4000;
};

// A report in code: its data, its bands and groups, its totals, paper and margins.
struct ReportDefinition {
    QString name;
    PageSetup page;
    DataSpec data;
    Band pageHeader;
    Band title;  // once, at the top of the first page
    QList<GroupDef> groups;
    Band detail;
    Band summary;  // once, after the last row
    Band pageFooter;
    QList<TotalDef> totals;
    // Columns of the body side by side (label sheets): the left of each from the left margin.
    // Bands fill a column from top to bottom, then the next; none: one column as wide as the page.
    QList<double> columnLefts;
    // The position of the first detail row, counted down each column then across: the positions
    // before it stay blank (a partly used label sheet).
    int firstPosition = 1;
    // Printed on the only page of a report whose selection holds no row.
    QString emptyNotice = QStringLiteral("Aucune donnée ne correspond à la sélection : le rapport est vide.");

    // The position of a field of the main table, of a lookup's table; -1 when unknown.
    int field(const QString& name) const;
    int lookupField(int lookup, const QString& name) const;
    int addLookup(const QString& table, const QString& index, const QStringList& mainKeyFields);
    int addTotal(TotalDef::Kind kind, int scope, ValueFn expr);

    // Values for items.
    ValueFn fieldValue(const QString& name) const;
    ValueFn lookupValue(int lookup, const QString& name) const;
    static ValueFn totalValue(int id);
    static ValueFn constant(const db::Value& v);
    static ValueFn pageNumber();
    static ValueFn today();
    static ValueFn timeNow();  // fraction of a day, for "hh:mm"
};

}  // namespace chronodex::reports
