#pragma once

#include <QChar>
#include <QString>

#include "db/dateformat.h"
#include "db/value.h"

namespace chronodex::reports {

// The separators of the numbers a report prints: the workstation's regional settings unless a
// caller (a test) fixes them.
struct NumberStyle {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    static NumberStyle workstation();
};

// A display format of a report item, as the report definitions write them:
//   numbers  "##.00", "#,0.00;-#,0.00", "#,0;-#,0", "0", "000000" ... ("0" a digit always shown,
//            "#" a digit shown when significant, "," grouping, "." the decimal separator, an
//            optional second section for negative values), rounded half away from zero;
//   "hh:mm"  a time of day (fraction of a day);
//   "date"   the installation's short date;
//   ""       the value's own text (numbers in decimal).
// A blank value prints nothing whatever the format.
class ValueFormat {
public:
    ValueFormat() = default;
    ValueFormat(const char* pattern) : ValueFormat(QString::fromUtf8(pattern)) {}
    ValueFormat(const QString& pattern);

    static ValueFormat shortDate() { return ValueFormat(QStringLiteral("date")); }

    QString format(const db::Value& value, const NumberStyle& numbers, const db::DateFormat& dates) const;
    const QString& pattern() const { return m_pattern; }

private:
    QString m_pattern;
};

// A number in a numeric pattern as above (exposed for the tests).
QString formatNumber(double value, const QString& pattern, const NumberStyle& numbers);

}  // namespace chronodex::reports
