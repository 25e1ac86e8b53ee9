#include "tformimport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/table.h"
#include "import/importsearch.h"
#include "importpagemodel.h"
#include "searchfield.h"
#include "ui/prompts.h"

namespace chronodex::import {

TFormImport::TFormImport(core::TMasterData& md, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_md(md),
      m_table(std::make_unique<db::Table>(md.database(), QStringLiteral("Import.DB"))),
      m_model(new ImportPageModel(md.database(), md.dateFormat(), this)),
      m_grid(new QTableView(fieldArea())),
      m_branch(new SearchField(QStringLiteral("#Succ"), fieldArea())),
      m_date(new SearchField(QStringLiteral("jj-mm-aa"), fieldArea())),
      m_card(new SearchField(QStringLiteral("#Carte"), fieldArea())),
      m_time(new SearchField(QStringLiteral("00:00:00"), fieldArea())),
      m_errors(new QCheckBox(QStringLiteral("Erreurs"), fieldArea())),
      m_search(new QPushButton(QStringLiteral("Recherche"), fieldArea())) {
    setWindowTitle(QStringLiteral("FormImport"));
    setFieldAreaFills(true);
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->setIndexName(QStringLiteral("ixImportPunchTime"));
    if (!e)
        e = m_table->first();
    if (!e)
        e = m_model->reload();

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_search->setEnabled(false);

    auto* searchRow = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_branch), static_cast<QWidget*>(m_date),
                       static_cast<QWidget*>(m_card), static_cast<QWidget*>(m_time)})
        searchRow->addWidget(w);
    searchRow->addWidget(m_errors);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    auto* layout = new QVBoxLayout(fieldArea());
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);

    for (SearchField* f : {m_branch, m_date, m_card, m_time})
        connect(f, &SearchField::searchChanged, this, [this] { m_search->setEnabled(true); });
    connect(m_errors, &QCheckBox::toggled, this, [this] { m_search->setEnabled(true); });
    connect(m_search, &QPushButton::clicked, this, &TFormImport::search);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChosen(current.row()); });
    connect(m_table.get(), &db::Table::scrolled, this, &TFormImport::showCurrentRow);

    setMainTable(m_table.get());
    setStatusLabel(QStringLiteral("Import"));
    showCurrentRow();
    if (e)
        ui::showError(this, e.message);
}

TFormImport::~TFormImport() = default;

bool TFormImport::search() {
    ImportSearch s;
    s.branch = m_branch->value();
    s.date = m_date->value();
    s.card = m_card->value();
    s.time = m_time->value();
    s.errors = m_errors->isChecked();
    db::Condition condition;
    QString error;
    if (!s.condition(m_md.dateFormat(), &condition, &error)) {
        ui::showError(this, error);
        return false;
    }
    db::DbError e = m_table->setFilter(condition);
    if (!e)
        e = m_table->first();
    if (!e)
        e = m_model->setCondition(condition);
    if (e) {
        ui::showError(this, e.message);
        return false;
    }
    showCurrentRow();
    refreshStatus();
    m_search->setEnabled(false);
    return true;
}

void TFormImport::DBNavigator1Click(ui::TDBNavPlus::NavButton which) {
    ui::TDataWindow::DBNavigator1Click(which);
    if (which == ui::TDBNavPlus::Delete || which == ui::TDBNavPlus::Insert || which == ui::TDBNavPlus::Post ||
        which == ui::TDBNavPlus::Refresh) {
        if (const db::DbError e = m_model->reload())
            ui::showError(this, e.message);
    }
    showCurrentRow();
}

void TFormImport::showCurrentRow() {
    if (m_following)
        return;
    const std::int64_t row = m_table->hasRecord() ? m_table->recNo() - 1 : -1;
    m_following = true;
    if (row >= 0 && row < m_model->rowCount())
        m_grid->setCurrentIndex(
            m_model->index(static_cast<int>(row), qMax(0, m_grid->currentIndex().column())));
    m_following = false;
}

void TFormImport::gridRowChosen(int row) {
    if (m_following || row < 0 || !m_table->hasRecord())
        return;
    m_following = true;
    const db::DbError e = m_table->moveBy(static_cast<int>(row - (m_table->recNo() - 1)));
    m_following = false;
    if (e)
        ui::showError(this, e.message);
    refreshStatus();
}

void TFormImport::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormImport(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    window->m_grid->setFocus();
}

}  // namespace chronodex::import
