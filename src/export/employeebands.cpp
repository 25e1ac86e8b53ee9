#include "employeebands.h"

namespace chronodex::exporting {

db::DbError employeeBandsOfPass(db::Database& db, const ExportSelection& selection,
                                const QList<ExportCard>& cards, const QDate& from, const QDate& to,
                                QList<EmployeeBands>* out) {
    out->clear();
    QHash<int, double> hours;
    if (db::DbError e = sumHoursByEmployee(db, selection, from, to, &hours))
        return e;
    for (const ExportCard& card : cards) {
        const auto found = hours.constFind(card.Num_emp);
        if (found == hours.constEnd())
            continue;
        const OvertimeBands bands = splitIntoBands(*found, card.Wkly_OT1_Hrs, card.Wkly_OT2_Hrs);
        if (!bands.written().isEmpty())
            out->append({card, bands});
    }
    return {};
}

}  // namespace chronodex::exporting
