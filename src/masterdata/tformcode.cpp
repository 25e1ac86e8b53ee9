/*
 * Sets up the shared grid window for Code.db by passing TGridWindow the table, the titles and two
 * columns.
 */
#include "tformcode.h"

namespace chronodex::masterdata {

TFormCode::TFormCode(core::TMasterData& md, QWidget* parent)
    : TGridWindow(
          md,
          {QStringLiteral("Code.db"), QStringLiteral("Code"), QStringLiteral("Code"), columns(), false, true},
          parent) {}

// Static, so it can be called while the base class is being constructed.
QList<ui::GridColumn> TFormCode::columns() {
    return {{QStringLiteral("Code"), QStringLiteral("Code")},
            {QStringLiteral("Desc"), QStringLiteral("Desc")}};
}

void TFormCode::open(core::TMasterData& md, QMdiArea* frame) {
    openGridWindow(frame, new TFormCode(md));
}

}  // namespace chronodex::masterdata
