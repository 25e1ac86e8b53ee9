#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "db/record.h"
#include "db/value.h"

namespace chronodex::db {
class DateFormat;
class Table;
}

namespace chronodex::ui {

// One column of a grid: the field, its heading and an optional number format ("##.00").
struct GridColumn {
    QString field;
    QString heading;
    int decimals = -1;  // -1: the value as it stands
};

// The records of a cursor as rows. The rows are read again whenever the cursor scrolls; the
// cursor stays on its record while they are read.
class TableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TableGridModel(db::Table* table, QList<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Dates are shown in this format (kept by the caller for the grid's life).
    void setDateFormat(const db::DateFormat* format) { m_dateFormat = format; }
    void reload();
    // Moves the cursor to a row; false when the engine refused.
    bool moveTo(int row);
    int currentRow() const { return m_currentRow; }

private:
    QString text(const db::Value& v, int column) const;

    db::Table* m_table;
    QList<GridColumn> m_columns;
    QList<QList<db::Value>> m_rows;
    const db::DateFormat* m_dateFormat = nullptr;
    int m_currentRow = -1;
    bool m_reading = false;
};

// A grid bound to a cursor: the selected row is the cursor's record, and a changed cell is
// written into it.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    TDBGrid(db::Table* table, const QList<GridColumn>& columns, QWidget* parent = nullptr);
    TableGridModel* gridModel() const { return m_model; }

private:
    TableGridModel* m_model;
};

}  // namespace chronodex::ui
