#include "exportpunchdays.h"

#include <algorithm>
#include <tuple>

#include "db/readscope.h"
#include "db/table.h"
#include "exportdata.h"
#include "selectedrows.h"

namespace chronodex::exporting {

namespace {

const QString kPunch = QStringLiteral("punch.DB");
const QString kWalkIndex = QStringLiteral("ixPunchSuccRsp");
// The fields an export takes of a punch day: a punch day has some sixty, and the server would
// send them all for every day of the period.
const QStringList kExportFields = {QStringLiteral("Num_succ"), QStringLiteral("Date_trav"),
                                   QStringLiteral("Succ_rsp"), QStringLiteral("Num_emp"),
                                   QStringLiteral("Num_dep"),  QStringLiteral("Hrs_trav"),
                                   QStringLiteral("Hrs_prime")};

// The first work date from `from` to `to` that holds a selected punch day; invalid when none.
// One index seek: a period may span centuries, and walking each calendar day would take minutes.
db::DbError nextDateWithDays(db::Table& punch, const db::PeriodChoice& s, const QDate& from, const QDate& to,
                             bool workedOnly, QDate* date) {
    *date = QDate();
    if (db::DbError e = punch.setFilter(exportPunchDays(s, from, to, workedOnly)))
        return e;
    if (db::DbError e = punch.first())
        return e;
    if (punch.hasRecord())
        *date = punch.value(QStringLiteral("Date_trav")).toDate();
    return {};
}

}  // namespace

db::DbError readExportPunchDays(db::Database& db, const db::PeriodChoice& s, const QDate& from,
                                const QDate& to, bool workedOnly, QList<ExportPunchDay>* days,
                                ExportControl* control) {
    days->clear();
    if (!from.isValid() || !to.isValid())
        return {};
    db::Table dates(db, kPunch);
    if (db::DbError e = dates.open())
        return e;
    if (db::DbError e = dates.setIndexName(kWalkIndex))
        return e;
    SelectedRows punch;
    QDate day;
    if (db::DbError e = nextDateWithDays(dates, s, from, to, workedOnly, &day))
        return e;
    while (day.isValid()) {
        QDate next;
        {
            // A date's days and the seek of the next date, in one batch that ends before the
            // progress is shown (which may let the user cancel).
            db::ReadScope scope(db);
            if (db::DbError e = punch.read(db, kPunch, kWalkIndex, exportPunchDays(s, day, day, workedOnly), kExportFields))
                return e;
            const int succ = punch.field(QStringLiteral("Num_succ"));
            const int date = punch.field(QStringLiteral("Date_trav"));
            const int rsp = punch.field(QStringLiteral("Succ_rsp"));
            const int emp = punch.field(QStringLiteral("Num_emp"));
            const int dep = punch.field(QStringLiteral("Num_dep"));
            const int worked = punch.field(QStringLiteral("Hrs_trav"));
            const int premium = punch.field(QStringLiteral("Hrs_prime"));
            for (const db::Row& row : punch.rows())
                days->append({int(row.values[succ].toInt()), row.values[date].toDate(),
                              int(row.values[rsp].toInt()), int(row.values[emp].toInt()),
                              int(row.values[dep].toInt()), row.values[worked].toDouble(),
                              row.values[premium].toDouble()});
            if (day < to)
                if (db::DbError e = nextDateWithDays(dates, s, day.addDays(1), to, workedOnly, &next))
                    return e;
        }
        if (control && !control->report({ExportProgress::Phase::Reading, day, int(days->size())}))
            return {};
        day = next;
    }
    return {};
}

void sortByBranchAndEmployee(QList<ExportPunchDay>* days) {
    // Equal branch and employee: the rest of the key of punch.DB, so that the result depends on
    // the punch days alone and not on the order they were stored in.
    std::sort(days->begin(), days->end(), [](const ExportPunchDay& a, const ExportPunchDay& b) {
        return std::tie(a.Num_succ, a.Num_emp, a.Date_trav, a.Succ_rsp, a.Num_dep) <
               std::tie(b.Num_succ, b.Num_emp, b.Date_trav, b.Succ_rsp, b.Num_dep);
    });
}

}  // namespace chronodex::exporting
