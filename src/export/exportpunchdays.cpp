#include "exportpunchdays.h"

#include <algorithm>
#include <tuple>

#include "exportdata.h"
#include "selectedrows.h"

namespace chronodex::exporting {

db::DbError readExportPunchDays(db::Database& db, const db::PeriodChoice& s, const QDate& from,
                                const QDate& to, bool workedOnly, QList<ExportPunchDay>* days) {
    days->clear();
    if (!from.isValid() || !to.isValid())
        return {};
    SelectedRows punch;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (db::DbError e = punch.read(db, QStringLiteral("punch.DB"), QStringLiteral("ixPunchSuccRsp"),
                                       exportPunchDays(s, day, day, workedOnly)))
            return e;
        const int succ = punch.field(QStringLiteral("Num_succ"));
        const int date = punch.field(QStringLiteral("Date_trav"));
        const int emp = punch.field(QStringLiteral("Num_emp"));
        const int dep = punch.field(QStringLiteral("Num_dep"));
        const int worked = punch.field(QStringLiteral("Hrs_trav"));
        const int premium = punch.field(QStringLiteral("Hrs_prime"));
        for (const db::Row& row : punch.rows())
            days->append({row.rid, int(row.values[succ].toInt()), row.values[date].toDate(),
                          int(row.values[emp].toInt()), int(row.values[dep].toInt()),
                          row.values[worked].toDouble(), row.values[premium].toDouble()});
    }
    return {};
}

void sortByBranchAndEmployee(QList<ExportPunchDay>* days) {
    std::sort(days->begin(), days->end(), [](const ExportPunchDay& a, const ExportPunchDay& b) {
        return std::tie(a.Num_succ, a.Num_emp, a.rid) < std::tie(b.Num_succ, b.Num_emp, b.rid);
    });
}

}  // namespace chronodex::exporting
