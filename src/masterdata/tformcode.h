#pragma once

#include "tgridwindow.h"

namespace chronodex::masterdata {

// The grid window of the supervisor codes (Code.db): the code and its description.
class TFormCode : public TGridWindow {
    Q_OBJECT
public:
    explicit TFormCode(core::TMasterData& md, QWidget* parent = nullptr);

    static QList<ui::GridColumn> columns();
    static void open(core::TMasterData& md, QMdiArea* frame);
};

}  // namespace chronodex::masterdata
