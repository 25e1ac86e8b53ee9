#pragma once

#include <memory>

#include "ui/dbgrid.h"
#include "ui/tdatawindow.h"

class QMdiArea;

namespace chronodex::masterdata {

// What makes one grid window: its table, caption, status label, columns, whether it opens
// maximized and whether it has a print button.
struct GridWindowLayout {
    QString fileName;
    QString caption;
    QString statusLabel;
    QList<ui::GridColumn> columns;
    bool maximized = false;
    bool printButton = true;
};

// A data window that shows a whole table in a grid, bound to its cursor: the selected row is
// the cursor's record. The grid reads only the rows it shows, so a table of any size opens at once.
class TGridWindow : public ui::TDataWindow {
    Q_OBJECT
public:
    TGridWindow(core::TMasterData& md, const GridWindowLayout& layout, QWidget* parent = nullptr);
    ~TGridWindow() override;

    db::Table& table() { return *m_table; }
    ui::TDBGrid* grid() const { return m_grid; }
    bool opensMaximized() const { return m_maximized; }

    // Opens a window in the main window's frame, maximized or at a size that shows its columns.
    static void openGridWindow(QMdiArea* frame, TGridWindow* window);

private:
    std::unique_ptr<db::Table> m_table;
    ui::TDBGrid* m_grid;
    bool m_maximized;
};

}  // namespace chronodex::masterdata
