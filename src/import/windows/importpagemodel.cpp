/*
 * Feeds a grid with the rows of Import.DB that meet a condition, reading them in pages of 100
 * through a private cursor. setCondition() and reload() open a new cursor, count its records and
 * drop the cached pages; until one of them succeeds the model has no rows. After that, data() asks
 * row(), which asks page() for a cached page or a walk of the cursor. m_readerPos mirrors the
 * cursor's place, so code that moves m_reader must update it too.
 */
#include "importpagemodel.h"

#include <QSignalBlocker>
#include <cstdlib>

#include "db/database.h"
#include "db/dateformat.h"
#include "db/table.h"

namespace chronodex::import {

namespace {

const QString kImportTable = QStringLiteral("Import.DB");
const QString kOrder = QStringLiteral("ixImportPunchTime");
constexpr int kPagesKept = 8;

}  // namespace

ImportPageModel::ImportPageModel(db::Database& db, const db::DateFormat& dateFormat, QObject* parent)
    : QAbstractTableModel(parent),
      m_db(db),
      m_dateFormat(dateFormat),
      m_reader(std::make_unique<db::Table>(db, kImportTable)) {}

ImportPageModel::~ImportPageModel() = default;

db::DbError ImportPageModel::setCondition(const db::Condition& condition) {
    const db::Condition previous = m_condition;
    // Set before the reload because reload() filters by m_condition; put back on failure, so that
    // a later reload() filters by the condition of the rows still shown.
    m_condition = condition;
    // A failed reload leaves the rows shown as they were.
    const db::DbError e = reload();
    if (e)
        m_condition = previous;
    return e;
}

db::DbError ImportPageModel::reload() {
    // The new cursor is prepared aside and replaces the old one only after each step has
    // succeeded, so an early return leaves the cursor, the count and the pages as they were.
    auto reader = std::make_unique<db::Table>(m_db, kImportTable);
    const QSignalBlocker quiet(reader.get());
    db::DbError e = reader->open();
    if (!e)
        e = reader->setIndexName(kOrder);
    if (!e && !m_condition.isTrue())
        e = reader->setFilter(m_condition);
    if (!e)
        e = reader->first();
    if (e)
        return e;
    beginResetModel();
    m_reader = std::move(reader);
    m_count = m_reader->recordCount();
    m_readerPos = 0;
    m_pages.clear();
    endResetModel();
    return {};
}

int ImportPageModel::rowCount(const QModelIndex& parent) const {
    // A flat table has no child rows; the count is capped because Qt numbers rows with int.
    return parent.isValid() ? 0 : static_cast<int>(qMin<std::int64_t>(m_count, INT_MAX));
}

int ImportPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_reader->def().fields.size());
}

QString ImportPageModel::field(int column) const {
    return m_reader->def().fields.value(column).name;
}

QVariant ImportPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = field(section);
    // The conversion marks the rows it could not use in Field14.
    return name == QLatin1String("Field14") ? QStringLiteral("Result") : name;
}

// Row 250 is entry 50 of page 2. The pointer leads into the page cache, so it holds only until
// another page is read or the model is reloaded; null means the page has no such row, as after a
// read error.
const db::Row* ImportPageModel::row(int index) const {
    const QList<db::Row>* rows = page(index / kPageRows);
    const int offset = index % kPageRows;
    return rows && offset < rows->size() ? &rows->at(offset) : nullptr;
}

QVariant ImportPageModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const db::Row* r = row(index.row());
    if (!r)
        return {};
    const db::Value& v = r->values.value(index.column());
    if (v.isBlank())
        return QString();
    switch (m_reader->def().fields.value(index.column()).type) {
        case db::FieldType::Date:
            return m_dateFormat.formatDate(v.toDate());
        case db::FieldType::Time:
            return db::DateFormat::formatTime(v.toDouble());
        default:
            return v.isInteger() ? QString::number(v.toInt()) : v.toText();
    }
}

const QList<db::Row>* ImportPageModel::page(int number) const {
    const auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd())
        return &*found;
    const std::int64_t start = std::int64_t(number) * kPageRows;
    if (start >= m_count)
        return nullptr;
    const QSignalBlocker quiet(m_reader.get());
    // Walk from wherever is nearest: the reader's record, the first or the last.
    db::DbError e;
    // With 1000 rows and the cursor at 899, page 1 starts at 100: 100 steps from the first record
    // beat 799 from here. With the cursor at 99, page 9 is reached from the last record by
    // moveBy(-99).
    const std::int64_t fromHere = std::llabs(start - m_readerPos);
    if (start < fromHere) {
        e = m_reader->first();
        m_readerPos = 0;
    } else if (m_count - 1 - start < fromHere) {
        e = m_reader->last();
        m_readerPos = m_count - 1;
    }
    if (!e)
        e = m_reader->moveBy(static_cast<int>(start - m_readerPos));
    m_readerPos = start;
    QList<db::Row> rows;
    for (int i = 0; !e && i < kPageRows && m_reader->hasRecord() && !m_reader->eof(); ++i) {
        rows.append(m_reader->currentRow());
        ++m_rowsRead;
        if (i + 1 < kPageRows && start + i + 1 < m_count) {
            e = m_reader->next();
            ++m_readerPos;
        }
    }
    m_error = e;
    // Makes room before the insert: with pages 0 to 7 cached, asking for page 8 drops page 0.
    if (m_pages.size() >= kPagesKept) {
        int farthest = m_pages.constBegin().key();
        for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
            if (std::abs(it.key() - number) > std::abs(farthest - number))
                farthest = it.key();
        m_pages.remove(farthest);
    }
    return &*m_pages.insert(number, rows);
}

}  // namespace chronodex::import
