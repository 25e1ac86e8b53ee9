/*
 * Shows Retard.DB in the shared grid window: the constructor passes TGridWindow the table, the
 * titles and eleven columns, and this class adds no behaviour of its own.
 */
#include "tformretard.h"

namespace chronodex::masterdata {

TFormRetard::TFormRetard(core::TMasterData& md, QWidget* parent)
    : TGridWindow(md,
                  {QStringLiteral("Retard.DB"), QStringLiteral("Retard"), QStringLiteral("Retard"), columns(),
                   false, false},
                  parent) {}

// Called while the base class is still being constructed, which works because the function is
// static and touches no member. Both strings of each pair are the same, so the headings show the
// bare field names.
QList<ui::GridColumn> TFormRetard::columns() {
    return {{QStringLiteral("Num_succ"), QStringLiteral("Num_succ")},
            {QStringLiteral("Num_emp"), QStringLiteral("Num_emp")},
            {QStringLiteral("Date_ret"), QStringLiteral("Date_ret")},
            {QStringLiteral("Min_retard"), QStringLiteral("Min_retard")},
            {QStringLiteral("Num_retard"), QStringLiteral("Num_retard")},
            {QStringLiteral("Ent_retard"), QStringLiteral("Ent_retard")},
            {QStringLiteral("Pcn_manque"), QStringLiteral("Pcn_manque")},
            {QStringLiteral("Prenom"), QStringLiteral("Prenom")},
            {QStringLiteral("Nom"), QStringLiteral("Nom")},
            {QStringLiteral("Num_dep"), QStringLiteral("Num_dep")},
            {QStringLiteral("Succ_rsp"), QStringLiteral("Succ_rsp")}};
}

void TFormRetard::open(core::TMasterData& md, QMdiArea* frame) {
    openGridWindow(frame, new TFormRetard(md));
}

}  // namespace chronodex::masterdata
