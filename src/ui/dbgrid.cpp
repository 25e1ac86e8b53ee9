#include "dbgrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "db/dateformat.h"
#include "db/decimalrounding.h"
#include "db/readscope.h"
#include "db/table.h"
#include "prompts.h"

namespace chronodex::ui {

QString formatNumber(double value, const QString& format) {
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QString text = db::decimalString(value, decimals);
    const QString whole = point < 0 ? format : format.left(point);
    // Digits before the point that the format does not require are left out when they are zero.
    if (!whole.contains(QLatin1Char('0'))) {
        const bool negative = text.startsWith(QLatin1Char('-'));
        const qsizetype digits = negative ? 1 : 0;
        if (text.mid(digits).startsWith(QLatin1String("0.")) || text.mid(digits) == QLatin1String("0"))
            text.remove(digits, 1);
    }
    // The format's point stands for the decimal separator: the workstation's on screen.
    text.replace(QLatin1Char('.'), db::workstationDecimalSeparator());
    return text;
}

TableGridModel::TableGridModel(db::Table* table, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns)) {
    for (const GridColumn& c : std::as_const(m_columns))
        m_fieldIndexes << m_table->fieldIndex(c.field);
    // A post or a cancel ends in Browse and is followed by a scroll: the rows are read again then.
    connect(m_table, &db::Table::stateChanged, this, [this](db::Table::State state) {
        if (state == db::Table::State::Browse || state == db::Table::State::Inactive)
            m_stale = true;
    });
    connect(m_table, &db::Table::scrolled, this, &TableGridModel::cursorMoved);
    connect(m_table, &db::Table::fieldChanged, this, [this] {
        if (m_currentRow >= 0 && m_currentRow < m_total)
            emit dataChanged(index(m_currentRow, 0), index(m_currentRow, columnCount() - 1));
    });
    reload();
}

int TableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_total;
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString TableGridModel::text(const db::Value& v, int column) const {
    if (v.isBlank())
        return {};
    if (!m_columns[column].format.isEmpty())
        return formatNumber(v.toDouble(), m_columns[column].format);
    if (v.isDate() && m_dateFormat)
        return m_dateFormat->formatDate(v.toDate());
    if (isTimeColumn(column))
        return db::DateFormat::formatTime(v.toDouble());
    return v.debugText();
}

bool TableGridModel::isTimeColumn(int column) const {
    const int field = m_fieldIndexes.value(column, -1);
    return field >= 0 && m_table->def().fields.value(field).type == db::FieldType::Time;
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const int field = m_fieldIndexes[index.column()];
    // The record being edited shows what is typed into it.
    if (index.row() == m_currentRow && m_table->state() == db::Table::State::Edit)
        return text(m_table->value(field), index.column());
    const db::Row* row = rowAt(index.row());
    if (!row || field < 0)
        return {};
    return text(row->values.value(field), index.column());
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

int TableGridModel::rowsHeld() const {
    int n = 0;
    for (const QList<db::Row>& rows : std::as_const(m_pages))
        n += int(rows.size());
    return n;
}

const db::Row* TableGridModel::rowAt(int row) const {
    if (row < 0 || row >= m_total)
        return nullptr;
    const QList<db::Row>* rows = page(row / kPageRows);
    const int at = row % kPageRows;
    return rows && at < rows->size() ? &(*rows)[at] : nullptr;
}

const QList<db::Row>* TableGridModel::page(int number) const {
    if (auto found = m_pages.find(number); found != m_pages.end()) {
        if (m_recent.first() != number) {
            m_recent.removeOne(number);
            m_recent.prepend(number);
        }
        return &found.value();
    }
    if (!m_table->isOpen())
        return nullptr;
    QList<db::Row> rows;
    db::DbError e;
    bool read = false;
    // The page and the read beside it, should the first come short, see one state of the store.
    db::ReadScope scope(m_table->database());
    // Beside a page already held, the page goes on from its edge record: no offset to skip.
    if (auto before = m_pages.constFind(number - 1);
        before != m_pages.constEnd() && before->size() == kPageRows) {
        e = m_table->readRowsNear(before->last(), true, kPageRows, &rows);
        read = true;
    } else if (auto after = m_pages.constFind(number + 1); after != m_pages.constEnd() && !after->isEmpty()) {
        e = m_table->readRowsNear(after->first(), false, kPageRows, &rows);
        std::reverse(rows.begin(), rows.end());
        read = !e && rows.size() == kPageRows;
    }
    if (!read && !e)
        e = m_table->readRows(std::int64_t(number) * kPageRows, kPageRows, &rows, m_total);
    if (e) {
        reportFailure(e.message);
        return nullptr;
    }
    m_pages.insert(number, std::move(rows));
    m_recent.prepend(number);
    while (m_recent.size() > kKeptPages)
        m_pages.remove(m_recent.takeLast());
    return &m_pages[number];
}

void TableGridModel::reportFailure(const QString& message) const {
    // Rows are read while the view paints: the message waits for the event loop, once per reading.
    if (m_failureShown)
        return;
    m_failureShown = true;
    QTimer::singleShot(0, this, [message] { showError(nullptr, message); });
}

void TableGridModel::reload() {
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_failureShown = false;
    m_stale = false;
    const bool open = m_table->isOpen();
    db::ReadScope scope(m_table->database());
    m_total = open ? int(std::min<std::int64_t>(m_table->recordCount(), std::numeric_limits<int>::max())) : 0;
    m_currentRow = open ? int(m_table->recNo()) - 1 : -1;
    endResetModel();
}

void TableGridModel::cursorMoved() {
    if (m_stale || !m_table->isOpen()) {
        reload();
        return;
    }
    const int row = int(m_table->recNo()) - 1;
    // A record that is not the one held at its position: the table changed under the grid.
    if (row >= 0 && m_table->hasRecord()) {
        const db::Row* held = rowAt(row);
        if (!held || held->rid != m_table->currentRow().rid) {
            reload();
            return;
        }
    }
    const int old = m_currentRow;
    m_currentRow = row;
    if (old == row)
        return;
    if (old >= 0 && old < m_total)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_total)
        emit headerDataChanged(Qt::Vertical, row, row);
}

bool TableGridModel::moveTo(int row) {
    if (row == m_currentRow && m_table->hasRecord())
        return true;
    db::DbError e;
    {
        // The move and what follows it at once (the position, the count, the labels of the new
        // record) read in one batch; the scope ends before any message waits for the user.
        db::ReadScope scope(m_table->database());
        if (row == m_currentRow + 1 && m_currentRow >= 0) {
            e = m_table->next();
        } else if (row == m_currentRow - 1 && row >= 0) {
            e = m_table->prior();
        } else {
            const db::Row* target = rowAt(row);
            if (!target)
                return false;
            e = m_table->moveToRow(db::Row(*target), row);
        }
    }
    if (e) {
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
    if (!typed.isEmpty() && isTimeColumn(index.column())) {
        // A time of day is typed as it is shown, never as a fraction of a day.
        const std::optional<double> t = db::DateFormat::parseTime(typed);
        if (!t) {
            showError(nullptr, QStringLiteral("'%1' n'est pas une heure valide (hh:mm:ss).").arg(typed));
            return false;
        }
        v = db::Value(*t);
    } else if (!typed.isEmpty() && old.isDouble()) {
        const std::optional<double> number = db::readWorkstationDecimal(typed);
        if (!number) {
            showError(nullptr, QStringLiteral("'%1' n'est pas un nombre valide.").arg(typed));
            return false;
        }
        v = db::Value(*number);
    }
    if (!typed.isEmpty() && old.isDate() && m_dateFormat) {
        const QDate d = m_dateFormat->parseDate(typed);
        if (!d.isValid()) {
            showError(nullptr, QStringLiteral("'%1' n'est pas une date valide (%2).")
                                   .arg(typed, m_dateFormat->shortDatePattern()));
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
        // The record stays in edit with what was typed, as in the other data windows: the
        // navigator's cancel gives it up.
        showError(nullptr, e.message);
        return false;
    }
    return true;
}

TDBGrid::TDBGrid(db::Table* table, const QList<GridColumn>& columns, QWidget* parent)
    : QTableView(parent), m_model(new TableGridModel(table, columns, this)) {
    // Rows of one height: the view places a million of them without asking each one its size.
    // Set before the model comes: a header with its rows already there resizes each one of
    // them, a signal per row (a third of the opening time on a million rows).
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_resetting && current.isValid() && current.row() != m_model->currentRow())
                    m_model->moveTo(current.row());
            });
    // The selected row follows the cursor when something else moves it (the navigator).
    connect(table, &db::Table::scrolled, this, &TDBGrid::showCursorRow);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_resetting = true;
        m_columnBeforeReset = currentIndex().column();
        m_scrollBeforeReset = horizontalScrollBar()->value();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_resetting = false;
        showCursorRow();
        if (m_scrollBeforeReset >= 0)
            horizontalScrollBar()->setValue(m_scrollBeforeReset);
        m_columnBeforeReset = m_scrollBeforeReset = -1;
    });
    showCursorRow();
}

void TDBGrid::showCursorRow() {
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_model->rowCount() || currentIndex().row() == row)
        return;
    const int column = std::max(0, currentIndex().isValid() ? currentIndex().column() : m_columnBeforeReset);
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(m_model->index(row, column));
}

}  // namespace chronodex::ui
