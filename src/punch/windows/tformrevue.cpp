/*
 * Lists the punch days to look at again and opens the punch window on a chosen one. The period and
 * branch come from the selection shared through the master data, read afresh at each refresh or
 * opening. A refresh runs the query, then rebuilds the table from its lines; opening a day goes
 * back from the table row to the line at the same position. A save in the punch window triggers
 * another refresh, which closes the loop.
 */
#include "tformrevue.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "tformpunch.h"
#include "ui/prompts.h"

namespace chronodex::punch {

TFormRevue::TFormRevue(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker, QWidget* parent)
    : QWidget(parent), m_md(md), m_frame(frame), m_picker(picker), m_revue(md.database()) {
    setWindowTitle(QStringLiteral("À revoir"));
    m_lines = new QStandardItemModel(this);
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Employé"),
                                        QStringLiteral("Carte"), QStringLiteral("Nom"),
                                        QStringLiteral("À revoir parce que")});
    m_view = new QTableView(this);
    m_view->setModel(m_lines);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->verticalHeader()->hide();
    m_count = new QLabel(this);
    auto* again = new QPushButton(QStringLiteral("A&ctualiser"), this);
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    // Enter, as a double click, opens the day.
    connect(m_view, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openDay(index.row()); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(again);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
    // Focus given to this window lands on the table, so Enter can open a day at once.
    setFocusProxy(m_view);
    resize(800, 500);
}

TFormRevue::~TFormRevue() = default;

bool TFormRevue::refresh() {
    // Read before the rows go, since clearing the model loses the current index. With no current
    // line it is -1, which the clamp below turns into 0. If row 4 of five was current and its day
    // leaves the list, n is 4 and the clamp gives 3, the new last line.
    const int row = m_view->currentIndex().row();
    m_lines->removeRows(0, m_lines->rowCount());
    m_revue.setPeriod(m_md.selection);
    // On failure the table stays empty and the error text takes the place of the count.
    if (!m_revue.run()) {
        m_count->setText(m_revue.lastError());
        ui::showError(this, m_revue.lastError());
        return false;
    }
    // Rows must follow the order of these lines, because openDay uses the row number as an index
    // into them.
    for (const RevueLine& line : m_revue.lines()) {
        QStringList reasons;
        for (RevueReason r : line.reasons)
            reasons << revueReasonText(r);
        QList<QStandardItem*> items;
        for (const QString& text :
             {m_md.dateFormat().formatDate(line.date), QString::number(line.employee),
              QString::number(line.card), line.name, reasons.join(QStringLiteral(" ; "))})
            items << new QStandardItem(text);
        m_lines->appendRow(items);
    }
    const qsizetype n = m_revue.lines().size();
    m_count->setText(n == 0   ? QStringLiteral("Aucune journée à revoir.")
                     : n == 1 ? QStringLiteral("1 journée à revoir.")
                              : QStringLiteral("%1 journées à revoir.").arg(n));
    if (n > 0)
        m_view->setCurrentIndex(m_lines->index(std::clamp(row, 0, int(n) - 1), 0));
    return true;
}

TFormPunch* TFormRevue::openDay(int row) {
    if (row < 0 || row >= m_revue.lines().size())
        return nullptr;
    const RevueLine& line = m_revue.lines().at(row);
    // The QPointer turns null when the punch window is destroyed, so a new one is then made;
    // otherwise the same window serves each day and the saved signal is connected once per window.
    if (!m_punch) {
        m_punch = new TFormPunch(m_md, m_picker);
        if (m_frame)
            ui::TDataWindow::openInFrame(m_frame, m_punch, true);
        // A day saved there may leave the list or change its reasons.
        connect(&m_punch->editor(), &PunchEditor::saved, this, [this] { refresh(); });
    }
    PunchSearch day;
    day.date = line.date;
    day.branch = m_md.selection.branch;
    // A line with employee 0 sets no employee criterion, leaving the search to date and branch.
    if (line.employee != 0)
        day.employee = line.employee;
    if (db::DbError e = m_punch->editor().search(day))
        ui::showError(this, e.message);
    m_punch->setFocus();
    return m_punch;
}

void TFormRevue::open(core::TMasterData& md, QMdiArea* frame, core::TBrDateForm* picker) {
    auto* window = new TFormRevue(md, frame, picker);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (frame) {
        QMdiSubWindow* sub = frame->addSubWindow(window);
        sub->resize(std::min(900, frame->width()), std::min(520, frame->height()));
        sub->show();
    } else {
        window->show();
    }
    window->refresh();
    window->setFocus();
}

}  // namespace chronodex::punch
