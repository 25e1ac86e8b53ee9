/*
 * Describes sheets of employee labels, front and back, with one label per selected card. Both
 * sides start from the same sheet layout and differ only in the texts placed on the label. Those
 * texts are closures evaluated for each card at print time, so they hold copies of the options and
 * field functions instead of references to locals.
 */
#include "labelreports.h"

namespace chronodex::reports {

namespace {

QString indexOf(EmployeeOrder order) {
    switch (order) {
        case EmployeeOrder::Employee:
            return QStringLiteral("ixCardNumEmp");
        case EmployeeOrder::Department:
            return QStringLiteral("ixCardNumDep");
        case EmployeeOrder::Card:
            break;
    }
    // Card order is also the fallback for a value outside the enumeration.
    return QStringLiteral("ixCardNumCar");
}

FontSpec arial(double size) {
    FontSpec f;  // Liberation Sans has Arial's metrics
    f.pointSize = size;
    return f;
}

ReportDefinition labelSheet(const QString& name, const ReportSelection& s, const LabelOptions& o) {
    ReportDefinition r;
    r.name = name;
    r.page.marginTop = kSheetTop;
    r.page.marginBottom = kSheetBottom;
    r.page.marginLeft = kColumnLefts[0];
    r.page.marginRight = 0;
    // Offsets count from the left margin, which already sits at the first column: they come to 0,
    // 69.85 and 139.7. Using the sheet positions directly would add the margin twice.
    for (double left : kColumnLefts)
        r.columnLefts.append(left - kColumnLefts[0]);
    r.firstPosition = o.firstLabel;
    r.data.table = QStringLiteral("Card.DB");
    r.data.index = indexOf(o.order);
    r.data.where = s.cards();
    // Ten labels take 254 mm of the 260.35 mm between the margins of a letter page, so an eleventh
    // does not fit.
    r.detail.height = kLabelHeight;
    return r;
}

ValueFn fullName(const ReportDefinition& r) {
    const ValueFn first = r.fieldValue("Prenom");
    const ValueFn last = r.fieldValue("Nom");
    return [first, last](const PrintContext& c) {
        return db::Value(first(c).toText() + QLatin1Char(' ') + last(c).toText());
    };
}

}  // namespace

QString frontLabelLine(LabelLine line, const LabelOptions& o, const QString& function,
                       const QString& department) {
    QStringList parts;
    // The test for None keeps a hidden text out even if the line asked for is None itself. With
    // both options on Top, "Clerk" and "Sales" give "Clerk - Sales" there and an empty Bottom
    // line.
    if (o.function == line && line != LabelLine::None)
        parts.append(function);
    if (o.department == line && line != LabelLine::None)
        parts.append(department);
    return parts.join(QStringLiteral(" - "));
}

ReportDefinition frontLabels(const ReportSelection& s, const LabelOptions& o) {
    ReportDefinition r = labelSheet(QStringLiteral("labels-front"), s, o);
    const int dept = r.addLookup(QStringLiteral("Departement.db"), {}, {"Num_dep"});
    const ValueFn function = r.fieldValue("Function");
    const ValueFn department = r.lookupValue(dept, "Nom_dep");
    auto line = [o, function, department](LabelLine which) -> ValueFn {
        return [o, function, department, which](const PrintContext& c) {
            return db::Value(frontLabelLine(which, o, function(c).toText(), department(c).toText()));
        };
    };
    Band& d = r.detail;
    d.font = arial(14);
    d.value(0, 3.44, kLabelWidth, line(LabelLine::Top), {}, Align::Center);
    d.font = arial(12);
    d.value(0, 10.319, kLabelWidth, fullName(r), {}, Align::Center);
    d.font = arial(14);
    d.value(0, 16.404, kLabelWidth, line(LabelLine::Bottom), {}, Align::Center);
    return r;
}

ReportDefinition backLabels(const ReportSelection& s, const LabelOptions& o) {
    ReportDefinition r = labelSheet(QStringLiteral("labels-back"), s, o);
    const ValueFn name = fullName(r);
    const ValueFn card = r.fieldValue("Num_car");
    Band& d = r.detail;
    d.font = arial(10);
    d.value(
        0, 8.996, kLabelWidth,
        [name, card](const PrintContext& c) {
            // A blank card number prints as nothing after the dash; converted directly, it could
            // pass for a real number.
            const db::Value number = card(c);
            return db::Value(name(c).toText() + QStringLiteral(" - ") +
                             (number.isBlank() ? QString() : QString::number(number.toInt())));
        },
        {}, Align::Center);
    return r;
}

}  // namespace chronodex::reports
