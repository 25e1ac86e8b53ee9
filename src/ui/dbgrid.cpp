#include "dbgrid.h"

#include <QHeaderView>

#include "db/dateformat.h"
#include "db/table.h"
#include "prompts.h"

namespace chronodex::ui {

TableGridModel::TableGridModel(db::Table* table, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns)) {
    connect(m_table, &db::Table::scrolled, this, &TableGridModel::reload);
    connect(m_table, &db::Table::fieldChanged, this, &TableGridModel::reload);
    reload();
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString TableGridModel::text(const db::Value& v, int column) const {
    if (v.isBlank())
        return {};
    if (m_columns[column].decimals >= 0)
        return QString::number(v.toDouble(), 'f', m_columns[column].decimals);
    if (v.isDate() && m_dateFormat)
        return m_dateFormat->formatDate(v.toDate());
    return v.debugText();
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(m_rows[index.row()][index.column()], index.column());
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns[section].heading;
    return section == m_currentRow ? QStringLiteral("▶") : QString();
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void TableGridModel::reload() {
    if (m_reading || !m_table->isOpen())
        return;
    // Reading moves the cursor; nobody else needs to hear about it, and it ends where it began.
    m_reading = true;
    beginResetModel();
    m_rows.clear();
    const bool editing = m_table->state() != db::Table::State::Browse;
    const std::int64_t here = m_table->recNo();
    db::DbError failure;
    if (!editing) {
        const QSignalBlocker quiet(m_table);
        db::DbError e = m_table->first();
        for (; !e && m_table->hasRecord() && !m_table->eof(); e = m_table->next()) {
            QList<db::Value> row;
            for (const GridColumn& c : m_columns)
                row << m_table->value(c.field);
            m_rows << row;
        }
        // Back to the record the cursor was on, even when the reading stopped on an error.
        if (here > 0) {
            db::DbError back = m_table->first();
            if (!back)
                back = m_table->moveBy(int(here - 1));
            if (!e)
                e = back;
        }
        failure = e;
    }
    m_currentRow = int(here) - 1;
    endResetModel();
    m_reading = false;
    // A grid that could not read its rows says so instead of showing fewer rows without a word.
    if (failure)
        showError(nullptr, failure.message);
}

bool TableGridModel::moveTo(int row) {
    const std::int64_t here = m_table->recNo();
    if (row + 1 == here)
        return true;
    if (db::DbError e = m_table->moveBy(int(row + 1 - here))) {
        showError(nullptr, e.message);
        return false;
    }
    return true;
}

bool TableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !moveTo(index.row()))
        return false;
    const GridColumn& c = m_columns[index.column()];
    const db::Value old = m_table->value(c.field);
    const QString typed = value.toString().trimmed();
    db::Value v = typed.isEmpty() ? db::Value() : db::Value(typed);
    if (!typed.isEmpty() && (old.isInteger() || old.isBlank())) {
        bool ok = false;
        const qlonglong n = typed.toLongLong(&ok);
        if (ok)
            v = db::Value(std::int64_t(n));
    }
    if (!typed.isEmpty() && old.isDouble())
        v = db::Value(typed.toDouble());
    if (!typed.isEmpty() && old.isDate() && m_dateFormat) {
        const QDate d = m_dateFormat->parseDate(typed);
        if (!d.isValid()) {
            showError(nullptr, QStringLiteral("'%1' n'est pas une date valide (%2).")
                                   .arg(typed, m_dateFormat->shortDateFormat()));
            return false;
        }
        v = db::Value(d);
    }
    db::DbError e = m_table->edit();
    if (!e)
        e = m_table->setValue(c.field, v);
    if (!e)
        e = m_table->post();
    if (e) {
        showError(nullptr, e.message);
        m_table->cancel();
        return false;
    }
    return true;
}

TDBGrid::TDBGrid(db::Table* table, const QList<GridColumn>& columns, QWidget* parent)
    : QTableView(parent), m_model(new TableGridModel(table, columns, this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_model->currentRow())
                    m_model->moveTo(current.row());
            });
}

}  // namespace chronodex::ui
