/*
 * Builds a report definition in code and supplies the values its items print. While the definition
 * is built, field names are resolved to positions through the catalogue and captured in value
 * functions; when a band prints, those functions read the positions through PrintContext. The main
 * table must therefore be set before any field, and a lookup added before a value is taken from
 * it. Out-of-range positions and missing rows give a default value instead of failing.
 */
#include "reportdefinition.h"

#include "calc/timevalue.h"
#include "db/catalogue.h"

namespace chronodex::reports {

db::Value PrintContext::field(int index) const {
    if (!row || index < 0 || index >= row->main.values.size())
        return {};
    return row->main.values[index];
}

// The third test covers a lookup that found no row: its pointer is null and the field reads as a
// default value.
db::Value PrintContext::lookupField(int lookup, int field) const {
    if (!row || lookup < 0 || lookup >= row->lookups.size() || !row->lookups[lookup])
        return {};
    const db::Row& r = *row->lookups[lookup];
    return field >= 0 && field < r.values.size() ? r.values[field] : db::Value();
}

db::Value PrintContext::total(int id) const {
    if (!totals || id < 0 || id >= totals->size())
        return {};
    return (*totals)[id];
}

ReportItem& Band::text(double x, double y, double width, const QString& text, Align align) {
    return value(x, y, width, ReportDefinition::constant(text), {}, align);
}

ReportItem& Band::value(double x, double y, double width, ValueFn value, ValueFormat format, Align align) {
    ReportItem item;
    // Points become millimetres (0.3528 each) with a quarter added for the line: 9 points give
    // about 3.97 mm. The band's font counts at this moment, so a later pointSize() on the item
    // leaves the height alone.
    item.rect = QRectF(x, y, width, font.pointSize * 0.3528 * 1.25);
    item.align = align;
    item.font = font;
    item.value = std::move(value);
    item.format = std::move(format);
    items.append(std::move(item));
    // The reference serves for chained settings only; appending another item may move the list's
    // storage and leave it dangling.
    return items.last();
}

ReportItem& Band::check(double x, double y, ValueFn value) {
    // The parameter hides the method of the same name, hence this->. The height taken from the
    // font is then replaced to make a 3 mm square.
    ReportItem& item = this->value(x, y, 3, std::move(value));
    item.kind = PageItem::Kind::CheckBox;
    item.rect.setHeight(3);
    return item;
}

ReportItem& Band::rule(double y, double x, double width) {
    ReportItem item;
    item.kind = PageItem::Kind::Rule;
    item.rect = QRectF(x, y, width, 0);
    items.append(std::move(item));
    return items.last();
}

namespace {

const db::TableDef* tableOf(const QString& fileName) {
    return db::Catalogue::find(fileName);
}

}  // namespace

int ReportDefinition::field(const QString& name) const {
    const db::TableDef* t = tableOf(data.table);
    return t ? t->fieldIndex(name) : -1;
}

int ReportDefinition::lookupField(int lookup, const QString& name) const {
    if (lookup < 0 || lookup >= data.lookups.size())
        return -1;
    const db::TableDef* t = tableOf(data.lookups[lookup].table);
    return t ? t->fieldIndex(name) : -1;
}

int ReportDefinition::addLookup(const QString& table, const QString& index,
                                const QStringList& mainKeyFields) {
    LookupDef lookup{table, index, {}};
    // Names are looked up in the main table, in the order of the index's leading fields; an
    // unknown one is stored as -1.
    for (const QString& name : mainKeyFields)
        lookup.keyFields.append(field(name));
    data.lookups.append(lookup);
    return int(data.lookups.size()) - 1;
}

int ReportDefinition::addTotal(TotalDef::Kind kind, int scope, ValueFn expr) {
    totals.append({kind, scope, std::move(expr)});
    // The position in the list is the id that totalValue() takes, so totals must not be reordered
    // or removed afterwards.
    return int(totals.size()) - 1;
}

ValueFn ReportDefinition::fieldValue(const QString& name) const {
    const int index = field(name);
    // The assertion works in debug builds only; elsewhere an unknown name keeps -1 and the item
    // reads a default value on each row.
    Q_ASSERT_X(index >= 0, "ReportDefinition::fieldValue", qPrintable(name));
    return [index](const PrintContext& c) { return c.field(index); };
}

ValueFn ReportDefinition::lookupValue(int lookup, const QString& name) const {
    const int index = lookupField(lookup, name);
    Q_ASSERT_X(index >= 0, "ReportDefinition::lookupValue", qPrintable(name));
    return [lookup, index](const PrintContext& c) { return c.lookupField(lookup, index); };
}

ValueFn ReportDefinition::totalValue(int id) {
    return [id](const PrintContext& c) { return c.total(id); };
}

ValueFn ReportDefinition::constant(const db::Value& v) {
    return [v](const PrintContext&) { return v; };
}

ValueFn ReportDefinition::pageNumber() {
    return [](const PrintContext& c) { return db::Value(c.page); };
}

ValueFn ReportDefinition::today() {
    // The moment comes from the environment, not the clock, so pages printed around midnight carry
    // the same date.
    return [](const PrintContext& c) { return c.env ? db::Value(c.env->now.date()) : db::Value(); };
}

ValueFn ReportDefinition::timeNow() {
    return [](const PrintContext& c) {
        if (!c.env)
            return db::Value();
        return db::Value(calc::TimeValue::fromQTime(c.env->now.time()));
    };
}

}  // namespace chronodex::reports
