#pragma once

#include "tgridwindow.h"

namespace chronodex::masterdata {

// The grid window of the tardiness (Retard.DB), written anew by the conversion and the punch window; a clerk
// may correct or delete rows.
class TFormRetard : public TGridWindow {
    Q_OBJECT
public:
    explicit TFormRetard(core::TMasterData& md, QWidget* parent = nullptr);

    static QList<ui::GridColumn> columns();
    static void open(core::TMasterData& md, QMdiArea* frame);
};

}  // namespace chronodex::masterdata
