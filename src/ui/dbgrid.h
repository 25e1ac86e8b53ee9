#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>

#include "db/record.h"
#include "db/value.h"

namespace chronodex::db {
class DateFormat;
class Table;
}  // namespace chronodex::db

namespace chronodex::ui {

// One column of a grid: the field, its heading and an optional number format ("##.00").
struct GridColumn {
    QString field;
    QString heading;
    QString format;  // empty: the value as it stands
};

// A number in a display format of digits: "0" is a digit always shown, "#" one shown only when
// it counts, so "##.00" gives "12.50" and ".50", "0.00" gives "0.50".
QString formatNumber(double value, const QString& format);

// The records of a cursor as rows. Only the rows a view asks for are read, a page at a time,
// and a few pages are kept, so a table of a million records opens and scrolls at once: a page
// next to one already read continues from its edge record, any other is read at its position.
// A move of the cursor only moves the row marker; a post, a cancel or a delete reads the rows
// again. The cursor never moves while rows are read.
class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 64;
    static constexpr int kKeptPages = 32;

    TableGridModel(db::Table* table, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The field shown in a column.
    QString field(int column) const { return m_columns.value(column).field; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Dates are shown and typed in this format, times always as hh:mm:ss (kept by the caller for
    // the grid's life).
    void setDateFormat(const db::DateFormat* format) { m_dateFormat = format; }
    // Forgets the rows read and counts the records again.
    void reload();
    // Moves the cursor to a row; false when the engine refused.
    bool moveTo(int row);
    int currentRow() const { return m_currentRow; }
    // How many records are held in memory now (at most kKeptPages pages).
    int rowsHeld() const;

private:
    QString text(const db::Value& v, int column) const;
    bool isTimeColumn(int column) const;
    // The row's record, read with its page when it is not held; null when it cannot be read.
    const db::Row* rowAt(int row) const;
    const QList<db::Row>* page(int number) const;
    void cursorMoved();
    void reportFailure(const QString& message) const;

    db::Table* m_table;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    int m_total = 0;
    // Pages read, by number, and their use from the most recent one.
    mutable QHash<int, QList<db::Row>> m_pages;
    mutable QList<int> m_recent;
    mutable bool m_failureShown = false;
    const db::DateFormat* m_dateFormat = nullptr;
    int m_currentRow = -1;
    bool m_stale = false;  // a post or a cancel may have changed the rows
};

// A grid bound to a cursor: the selected row is the cursor's record, and a changed cell is
// written into it.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    TDBGrid(db::Table* table, const QList<GridColumn>& columns, QWidget* parent = nullptr);
    TableGridModel* gridModel() const { return m_model; }

private:
    void showCursorRow();

    TableGridModel* m_model;
    // The column and the horizontal scroll held before the rows are read again (after a post):
    // the cursor stays where the clerk was typing.
    int m_columnBeforeReset = -1;
    int m_scrollBeforeReset = -1;
    // While the rows are read again the view moves its own cursor (hiding an open editor moves
    // the focus, which picks the first row): that is no move of the table's cursor.
    bool m_resetting = false;
};

}  // namespace chronodex::ui
