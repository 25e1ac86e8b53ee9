/*
 * Sets up TGridWindow for Hrsdept.DB: the constructor hands over the table, the titles and the
 * column list, and open places the window in the frame.
 */
#include "tformhrsdept.h"

namespace chronodex::masterdata {

TFormHrsDept::TFormHrsDept(core::TMasterData& md, QWidget* parent)
    : TGridWindow(md,
                  {QStringLiteral("Hrsdept.DB"), QStringLiteral("HrsDept"), QStringLiteral("HrsDept"),
                   columns(), false, false},
                  parent) {}

// Each column is titled with its own field name. Only the hours carry a display format, with two
// decimals.
QList<ui::GridColumn> TFormHrsDept::columns() {
    return {{QStringLiteral("Num_succ"), QStringLiteral("Num_succ")},
            {QStringLiteral("Date_per"), QStringLiteral("Date_per")},
            {QStringLiteral("Num_dept"), QStringLiteral("Num_dept")},
            {QStringLiteral("Type"), QStringLiteral("Type")},
            {QStringLiteral("Num_hrs"), QStringLiteral("Num_hrs"), QStringLiteral("##.00")},
            {QStringLiteral("Num_emp"), QStringLiteral("Num_emp")}};
}

void TFormHrsDept::open(core::TMasterData& md, QMdiArea* frame) {
    openGridWindow(frame, new TFormHrsDept(md));
}

}  // namespace chronodex::masterdata
