/*
 * Supplies the parts that reports share: fonts, the standard page header and footer, small value
 * functions that wrap others, and the set-up of a report on punch rows. The functions run while a
 * definition is being built, and the value functions they return or store run later, when a band
 * prints. Those keep copies of the dates, branch and marks they need, so the selection need not
 * outlive the call. The ones that print a period read the environment without a null check, so the
 * context must carry one.
 */
#include "reportparts.h"

namespace chronodex::reports {

FontSpec captionFont() {
    FontSpec f;
    f.pointSize = 7.5;
    f.bold = true;
    return f;
}

FontSpec detailFont() {
    FontSpec f;
    f.pointSize = 7.5;
    return f;
}

void addStandardHeader(ReportDefinition& r, const HeaderSpec& spec, const ReportSelection& selection) {
    Band& h = r.pageHeader;
    // The width is read now and fixes the right-hand positions, so paper and margins must be set
    // before this call.
    const double width = r.page.printableWidth();
    h.height = kCaptionsTop + spec.captionsHeight + 1;
    // Must come before the items, because each one copies the band's font when it is added.
    h.font.pointSize = 9;
    h.text(0, 0, 12, QStringLiteral("Date"));
    h.value(12, 0, 30, ReportDefinition::today(), ValueFormat::shortDate());
    h.text(0, 5, 12, QStringLiteral("Heure"));
    h.value(12, 5, 30, ReportDefinition::timeNow(), "hh:mm");
    // Leaves 50 mm free on both sides for the date and page blocks. The explicit height replaces
    // the one computed from the 9 point font, too low for 14 points.
    h.value(50, 0, width - 100, spec.title, {}, Align::Center).bold().pointSize(14).height(7);
    if (spec.period) {
        const QDate first = selection.firstDate;
        const QDate last = selection.lastDate;
        h.value(
            50, 7, width - 100,
            [first, last](const PrintContext& c) {
                // Formatted at print time, because the date format is known only from the
                // environment.
                return db::Value(c.env->dates.formatDate(first) + QStringLiteral(" - ") +
                                 c.env->dates.formatDate(last));
            },
            {}, Align::Center);
    }
    h.text(width - 45, 0, 25, QStringLiteral("Page"), Align::Right);
    h.value(width - 18, 0, 18, ReportDefinition::pageNumber(), "0", Align::Right);
    if (spec.branch) {
        h.text(width - 45, 5, 25, QStringLiteral("Succursale"), Align::Right);
        // The branch of the row; the selection's on the page of a report without rows.
        const int selected = selection.branch;
        h.value(
            width - 18, 5, 18,
            [branch = spec.branch, selected](const PrintContext& c) {
                return c.row ? branch(c) : db::Value(selected);
            },
            {}, Align::Right);
    }
    h.rule(13);
}

void addStandardFooter(ReportDefinition& r) {
    Band& f = r.pageFooter;
    f.height = 6;
    f.font.pointSize = 7;
    f.rule(1);
    f.text(0, 2, r.page.printableWidth(), QStringLiteral("Chronodex - Système de poinçon électronique"),
           Align::Center);
}

ValueFn markIf(ValueFn test, const QString& mark) {
    return [test = std::move(test), mark](const PrintContext& c) {
        // A failed test gives empty text, so the item still has a value but shows no mark.
        return test(c).toBool() ? db::Value(mark) : db::Value(QString());
    };
}

ValueFn textEquals(ValueFn value, const QString& text) {
    return [value = std::move(value), text](const PrintContext& c) {
        // The comparison is exact, case and spaces included.
        return db::Value(value(c).toText() == text);
    };
}

ValueFn greaterThanZero(ValueFn value) {
    return [value = std::move(value)](const PrintContext& c) { return db::Value(value(c).toDouble() > 0); };
}

// Sets the main table before adding the lookup, whose key names are resolved against it. The chunk
// fields and the lookup key are the same pair, branch then employee. The result is the lookup's
// number for lookupValue(), 0 on a definition that had none.
int readPayrollPunchDays(ReportDefinition& r, const QString& name, const db::Condition& where) {
    r.name = name;
    r.data.table = QStringLiteral("punch.DB");
    r.data.index = QStringLiteral("ixPunchNumEmp");
    r.data.where = where;
    r.data.chunkFields = {QStringLiteral("Num_succ"), QStringLiteral("Num_emp")};
    return r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"), {"Num_succ", "Num_emp"});
}

ValueFn pageBranch(const ReportDefinition& r, int selected) {
    // Resolved against the main table at once, so the table must already be set. Without a row,
    // the selected branch is printed instead.
    const ValueFn branch = r.fieldValue("Num_succ");
    return [branch, selected](const PrintContext& c) { return c.row ? branch(c) : db::Value(selected); };
}

ValueFn periodText(const ReportSelection& s) {
    const QDate first = s.firstDate;
    const QDate last = s.lastDate;
    return [first, last](const PrintContext& c) {
        return db::Value(c.env->dates.formatDate(first) + QStringLiteral("-") + c.env->dates.formatDate(last));
    };
}

}  // namespace chronodex::reports
