/*
 * Builds the review window around one cursor on Import.DB and narrows it by the search bar. The
 * constructor opens the cursor, binds the grid to it and lays out the fields; a change of a field
 * or of the check box enables the search button. search() turns the bar into a condition, writes a
 * pending edit, filters the cursor and reloads the grid. m_condition changes only when the new
 * filter has worked, so it can restore the old one after a failure.
 */
#include "tformimport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "db/database.h"
#include "db/table.h"
#include "import/importsearch.h"
#include "searchfield.h"
#include "ui/dbgrid.h"
#include "ui/prompts.h"

namespace chronodex::import {

namespace {
const QString kImportTable = QStringLiteral("Import.DB");
}  // namespace

// Returns an empty list when the table's definition cannot be had.
QList<ui::GridColumn> TFormImport::columns() {
    QList<ui::GridColumn> list;
    const db::TableDef* def = nullptr;
    if (db::Database::tableDef(kImportTable, &def))
        return list;
    for (const db::FieldDef& f : def->fields) {
        // The conversion marks the rows it could not use in Field14.
        const bool result = f.name.compare(QLatin1String("Field14"), Qt::CaseInsensitive) == 0;
        list.append({f.name, result ? QStringLiteral("Result") : f.name});
    }
    return list;
}

TFormImport::TFormImport(core::TMasterData& md, QWidget* parent)
    : ui::TDataWindow(md, parent),
      m_md(md),
      m_table(std::make_unique<db::Table>(md.database(), kImportTable)),
      m_branch(new SearchField(QStringLiteral("#Succ"), fieldArea())),
      m_date(new SearchField(QStringLiteral("jj-mm-aa"), fieldArea())),
      m_card(new SearchField(QStringLiteral("#Carte"), fieldArea())),
      m_time(new SearchField(QStringLiteral("00:00:00"), fieldArea())),
      m_errors(new QCheckBox(QStringLiteral("Erreurs"), fieldArea())),
      m_search(new QPushButton(QStringLiteral("Recherche"), fieldArea())) {
    setWindowTitle(QStringLiteral("FormImport"));
    setFieldAreaFills(true);
    // The first error skips the remaining steps but not the building of the window, which is
    // complete when the message appears at the end of the constructor.
    db::DbError e = m_table->open();
    if (!e)
        e = m_table->setIndexName(QStringLiteral("ixImportPunchTime"));
    if (!e)
        e = m_table->first();
    m_grid = new ui::TDBGrid(m_table.get(), columns(), fieldArea());
    m_grid->gridModel()->setDateFormat(&md.dateFormat());
    // Tab leaves the grid for the search bar instead of moving from cell to cell (the arrows do).
    m_grid->setTabKeyNavigation(false);

    m_search->setEnabled(false);
    // Enter on the focused button searches, as Space does.
    m_search->setAutoDefault(true);
    auto* searchRow = new QHBoxLayout;
    for (SearchField* f : {m_branch, m_date, m_card, m_time}) {
        searchRow->addWidget(f);
        // Enter leaves a search field for the next control, which makes the field take part.
        bindKeys(f, ui::KeyNavigation::EnterOnly);
        connect(f, &SearchField::searchChanged, this, [this] { m_search->setEnabled(true); });
    }
    searchRow->addWidget(m_errors);
    searchRow->addWidget(m_search);
    searchRow->addStretch();
    auto* layout = new QVBoxLayout(fieldArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    // Each call places its second widget right after its first, so the pairs must stay in this
    // order to form one chain from the branch field to the grid.
    setTabOrder(m_branch, m_date);
    setTabOrder(m_date, m_card);
    setTabOrder(m_card, m_time);
    setTabOrder(m_time, m_errors);
    setTabOrder(m_errors, m_search);
    setTabOrder(m_search, m_grid);

    connect(m_errors, &QCheckBox::toggled, this, [this] { m_search->setEnabled(true); });
    connect(m_search, &QPushButton::clicked, this, &TFormImport::search);

    setMainTable(m_table.get());
    setStatusLabel(QStringLiteral("Import"));
    // Focus given to the window itself goes to the grid.
    setFocusProxy(m_grid);
    if (e)
        ui::showError(this, e.message);
}

TFormImport::~TFormImport() = default;

ui::TableGridModel* TFormImport::gridModel() const {
    return m_grid->gridModel();
}

bool TFormImport::search() {
    ImportSearch s;
    // A field that takes no part gives nullopt, so its hint, such as jj-mm-aa, is not searched
    // for.
    s.branch = m_branch->value();
    s.date = m_date->value();
    s.card = m_card->value();
    s.time = m_time->value();
    s.errors = m_errors->isChecked();
    db::Condition condition;
    QString error;
    // A refused text returns before the cursor is touched: the filter, the rows and the button's
    // state stay, so the text can be corrected and searched again.
    if (!s.condition(m_md.dateFormat(), &condition, &error)) {
        ui::showError(this, error);
        return false;
    }
    // A row being edited is written first, as a move to another row would.
    if (m_table->state() != db::Table::State::Browse) {
        if (const db::DbError e = m_table->post()) {
            ui::showError(this, e.message);
            return false;
        }
    }
    db::DbError e = m_table->setFilter(condition);
    if (!e)
        e = m_table->first();
    // setFilter() may already have replaced the filter when first() fails, so m_condition is
    // applied again.
    if (e) {
        // The rows listed stay those of the previous search.
        (void)m_table->setFilter(m_condition);
        gridModel()->reload();
        ui::showError(this, e.message);
        return false;
    }
    m_condition = condition;
    gridModel()->reload();
    refreshStatus();
    // Nothing new to search for until a field or the check box changes.
    m_search->setEnabled(false);
    return true;
}

void TFormImport::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormImport(md);
    ui::TDataWindow::openInFrame(frame, window, true);
    // With the focus here, the arrow keys move through the rows at once.
    window->m_grid->setFocus();
}

}  // namespace chronodex::import
