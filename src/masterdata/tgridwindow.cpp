/*
 * Builds a data window around one table: the constructor opens the table, puts its cursor on the
 * first record and hands both to a grid that fills the field area. The static opener then places
 * the finished window in the frame, sizing it only when it does not open maximized.
 */
#include "tgridwindow.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/table.h"
#include "ui/prompts.h"

namespace chronodex::masterdata {

TGridWindow::TGridWindow(core::TMasterData& md, const GridWindowLayout& layout, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_table(std::make_unique<db::Table>(md.database(), layout.fileName)),
      m_maximized(layout.maximized) {
    setWindowTitle(layout.caption);
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->first();
    m_grid = new ui::TDBGrid(m_table.get(), layout.columns, fieldArea());
    m_grid->gridModel()->setDateFormat(&md.dateFormat());
    auto* column = new QVBoxLayout(fieldArea());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_grid);
    setFieldAreaFills(true);
    setMainTable(m_table.get());
    setStatusLabel(layout.statusLabel);
    printButton()->setVisible(layout.printButton);
    setFocusProxy(m_grid);
    // An open error is shown only now, when grid, caption and main table are set up, so the clerk
    // sees it over a complete window.
    if (e)
        ui::showError(this, e.message);
}

TGridWindow::~TGridWindow() = default;

void TGridWindow::openGridWindow(QMdiArea* frame, TGridWindow* window) {
    QMdiSubWindow* sub = ui::TDataWindow::openInFrame(frame, window, window->m_maximized);
    if (!window->m_maximized) {
        // Wide enough for every column, as tall as the frame allows.
        const QHeaderView* header = window->m_grid->horizontalHeader();
        int width = window->m_grid->verticalHeader()->width() + 40;
        // The larger of current width and header hint counts: sections of 100 (hint 120) and 200
        // (hint 80) add 120 + 200 = 320.
        for (int i = 0; i < header->count(); ++i)
            width += std::max(header->sectionSize(i), header->sectionSizeHint(i));
        sub->resize(std::clamp(width, 480, frame->width()), std::min(520, frame->height()));
    }
    window->m_grid->setFocus();
}

}  // namespace chronodex::masterdata
