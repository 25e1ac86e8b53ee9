#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <memory>

#include "db/condition.h"
#include "db/dberror.h"
#include "db/record.h"

namespace chronodex::db {
class Database;
class DateFormat;
class Table;
}  // namespace chronodex::db

namespace chronodex::import {

// The rows of Import.DB for a grid that shows a few of a table that holds millions: only the
// pages around what the grid shows are read, through a cursor of its own in the order of
// ixImportPunchTime. Read only. The cursor walks from where it stands (or from the nearer end)
// to the page asked for, so scrolling reads a page at a time.
class ImportPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;

    ImportPageModel(db::Database& db, const db::DateFormat& dateFormat, QObject* parent = nullptr);
    ~ImportPageModel() override;

    // Shows the rows that meet `condition`; on an error the rows shown stay as they were.
    db::DbError setCondition(const db::Condition& condition);
    // Reads the count again and forgets the pages read (after a change of the table).
    db::DbError reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The field name of a column.
    QString field(int column) const;
    // Records read from the store since the model was made (what the grid cost).
    std::int64_t rowsRead() const { return m_rowsRead; }
    // The row as stored (read from its page).
    const db::Row* row(int index) const;

private:
    const QList<db::Row>* page(int number) const;

    db::Database& m_db;
    const db::DateFormat& m_dateFormat;
    std::unique_ptr<db::Table> m_reader;
    db::Condition m_condition;
    std::int64_t m_count = 0;
    // Pages read, by number; a few are kept, the farthest from the last asked for go first.
    mutable QHash<int, QList<db::Row>> m_pages;
    mutable std::int64_t m_readerPos = 0;  // 0-based position of the reader's record
    mutable std::int64_t m_rowsRead = 0;
    mutable db::DbError m_error;
};

}  // namespace chronodex::import
