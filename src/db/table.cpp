/*
 * Moves a cursor over one table, reading through a plan made by the store backend or, with cached
 * updates on, from rows held in memory. A change of order, filter, master or read fields discards
 * the plan and known positions, and ensurePlan builds a new plan when a read needs it. Moves first
 * post a pending edit, then find the row, then end in setCurrent, which emits scrolled. Edits work
 * on a copy in m_buffer until post writes it to the store or to the held rows and m_pending, which
 * applyUpdates replays in one transaction.
 */
#include "table.h"

#include <algorithm>

#include "database.h"
#include "enginemessages.h"
#include "storebackend.h"
#include "valuefit.h"

namespace chronodex::db {

namespace {

DbError notOpen(const QString& file) {
    return {DbError::Code::StoreFailure, messages::tableClosed(file)};
}

DbError notEditing(const QString& file) {
    return {DbError::Code::NotEditing, messages::notEditing(file)};
}

// Returns -1, 0 or 1. A blank comes before a filled value and equals another blank, so blank
// against 5 gives -1. The kind of comparison is chosen from a alone, so both values must belong to
// the same kind of field.
int compareValues(const Value& a, const Value& b) {
    if (a.isBlank() || b.isBlank())
        return int(b.isBlank()) - int(a.isBlank()) == 0 ? 0 : (a.isBlank() ? -1 : 1);
    if (a.isText())
        return a.toText().compare(b.toText());
    if (a.isDate())
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

Table::Table(Database& db, QString fileName, QObject* parent)
    : QObject(parent), m_db(db), m_fileName(std::move(fileName)) {}

Table::~Table() {
    close();
}

DbError Table::open() {
    if (isOpen())
        return {};
    if (DbError e = Database::tableDef(m_fileName, &m_def))
        return e;
    if (m_def->dbase)
        return {DbError::Code::UnknownTable, messages::dbaseOfExportFolder(m_def->fileName)};
    if (!m_db.isOpen())
        return {DbError::Code::StoreFailure, messages::storeNotOpenFor(m_fileName)};
    if (!m_db.backend().hasTable(*m_def))
        return {DbError::Code::UnknownTable, messages::unknownTableIn(m_def->fileName, m_db.folder())};
    m_order = m_def->primary.order;
    m_index = m_def->hasKey() ? &m_def->primary : nullptr;
    m_indexName.clear();
    // The state must leave Inactive before first() runs, because first() refuses to move a closed
    // cursor.
    setState(State::Browse);
    return first();
}

// Discards an edit in progress and the held changes without posting them. The definition and the
// filter stay, so a reopened cursor starts with the same filter. On a closed cursor this does
// nothing, so the destructor can call it after an explicit close.
void Table::close() {
    if (!isOpen())
        return;
    clearMaster();
    m_plan.reset();
    m_current.reset();
    m_cache.clear();
    m_pending.clear();
    m_cached = false;
    setState(State::Inactive);
}

// Can be called before open(): the definition is looked up here when missing, and reselect() does
// nothing while the cursor is closed.
DbError Table::setIndexName(const QString& name) {
    if (!m_def && (Database::tableDef(m_fileName, &m_def)))
        return {DbError::Code::UnknownTable, messages::unknownTable(m_fileName)};
    const IndexDef* ix = name.isEmpty() ? &m_def->primary : m_def->findIndex(name);
    if (!ix)
        return {DbError::Code::UnknownIndex, messages::unknownIndex(name, m_def->fileName)};
    // An index marked keptByPrimary is served by the primary key, so order and index come from
    // there, while m_indexName keeps the name that was asked for.
    if (ix->keptByPrimary)
        ix = &m_def->primary;
    m_order = ix->order;
    m_index = ix->fields.isEmpty() ? nullptr : ix;
    m_indexName = name;
    invalidatePlan();
    return reselect();
}

DbError Table::setIndexFieldNames(const QString& fields) {
    if (!m_def && (Database::tableDef(m_fileName, &m_def)))
        return {DbError::Code::UnknownTable, messages::unknownTable(m_fileName)};
    const QStringList names = fields.split(';', Qt::SkipEmptyParts);
    QList<int> wanted;
    for (const QString& n : names) {
        const int f = m_def->fieldIndex(n.trimmed());
        if (f < 0)
            return {DbError::Code::UnknownField, messages::unknownField(n.trimmed(), m_def->fileName)};
        wanted.append(f);
    }
    // A field list names an index when it is the index's fields or their beginning.
    const auto matches = [&](const IndexDef& ix) {
        return !wanted.isEmpty() && ix.fields.mid(0, wanted.size()) == wanted;
    };
    // The primary key is tried first and then the indexes in their listed order; the first match
    // wins. With an index on A, B, C, the list "A;B" matches and "B;C" does not, because only
    // leading fields are compared.
    const IndexDef* found = matches(m_def->primary) ? &m_def->primary : nullptr;
    for (const IndexDef& ix : m_def->indexes)
        if (!found && matches(ix))
            found = ix.keptByPrimary ? &m_def->primary : &ix;
    if (!found)
        return {DbError::Code::UnknownIndex, messages::noIndexForFields(fields, m_def->fileName)};
    // The records come in the index's whole order: walking an index in the order of only its
    // first fields would sort each run of equal values again at every move.
    m_order = found->order;
    m_index = found;
    m_indexName = fields;
    invalidatePlan();
    return reselect();
}

// The field numbers are gathered in a local list, so an unknown name leaves the earlier choice in
// force. The current record is not read again here; the new choice applies from the next plan.
DbError Table::setReadFields(const QStringList& names) {
    if (!m_def)
        return notOpen(m_fileName);
    QList<int> fields;
    for (const QString& name : names) {
        const int f = fieldIndex(name);
        if (f < 0)
            return {DbError::Code::UnknownField, messages::unknownField(name, m_fileName)};
        fields.append(f);
    }
    m_readFields = fields;
    invalidatePlan();
    return {};
}

DbError Table::setFilter(const Condition& condition) {
    m_filter = condition;
    invalidatePlan();
    if (!isOpen())
        return {};
    // The plan is built now so that a condition the store refuses is reported to the caller who
    // set it. The filter is then left empty, not put back to the previous one, and the cursor does
    // not move.
    if (DbError e = ensurePlan()) {
        m_filter = Condition();
        invalidatePlan();
        return e;
    }
    return reselect();
}

DbError Table::setFilterText(const QString& text, const DateFormat& dateFormat) {
    if (!m_def && (Database::tableDef(m_fileName, &m_def)))
        return {DbError::Code::UnknownTable, messages::unknownTable(m_fileName)};
    DbError error;
    const Condition c = FilterParser(*m_def, dateFormat).parse(text, &error);
    if (error)
        return error;
    return setFilter(c);
}

void Table::clearFilter() {
    // An empty condition is never refused; a reread that fails shows again at the next move.
    if (DbError e = setFilter(Condition()))
        qWarning("%s", qPrintable(e.message));
}

// The old link is cut before the new one is checked, so a failure leaves this cursor without a
// master.
DbError Table::setMaster(Table* master, const QStringList& masterFields) {
    clearMaster();
    if (!master || !master->m_def)
        return {DbError::Code::StoreFailure, messages::masterNotOpen(m_fileName)};
    QList<int> fields;
    for (const QString& n : masterFields) {
        const int f = master->fieldIndex(n);
        if (f < 0)
            return {DbError::Code::UnknownField, messages::unknownField(n, master->fileName())};
        fields.append(f);
    }
    // Master field i is paired with order field i, so a link cannot have more fields than the
    // order. One master field on the order A;B fixes A and leaves the details sorted by B.
    if (fields.size() > m_order.size())
        return {DbError::Code::UnknownIndex, messages::linkLongerThanIndex(m_fileName, master->fileName())};
    m_master = master;
    m_masterFields = fields;
    m_masterConnection = connect(master, &Table::scrolled, this, &Table::onMasterScrolled);
    invalidatePlan();
    return reselect();
}

// Only the link and the plan go; the current record stays until the next move or reselect.
void Table::clearMaster() {
    if (!m_master)
        return;
    disconnect(m_masterConnection);
    m_master = nullptr;
    m_masterFields.clear();
    invalidatePlan();
}

void Table::onMasterScrolled() {
    invalidatePlan();
    // The master moved: this cursor follows it. A failure here has no caller to go back to; it
    // shows again at this cursor's next move.
    if (DbError e = m_cached ? loadCache() : first())
        qWarning("%s", qPrintable(e.message));
}

// Joins the filter with one equality for each linked field, using the values the master has at
// this moment. They are fixed in the plan, which is why a move of the master must discard it.
Condition Table::effectiveCondition() const {
    Condition c = m_filter;
    if (m_master) {
        // The negated empty condition selects nothing, so a master without a record shows no
        // details instead of the whole table.
        if (!m_master->hasRecord())
            return Condition::negate(Condition());
        for (int i = 0; i < m_masterFields.size(); ++i)
            c = Condition::both(
                c, Condition::eq(m_def->fields[m_order[i]].name, m_master->value(m_masterFields[i])));
    }
    return c;
}

DbError Table::reselect() {
    if (!isOpen())
        return {};
    return m_cached ? loadCache() : first();
}

// Record number, distance from the end and count belong to one selection, so they go with its
// plan; 0 and -1 mean not known. The current record is kept and can serve as the anchor for a move
// in the new selection.
void Table::invalidatePlan() {
    m_plan.reset();
    m_count = -1;
    m_recNo = 0;
    m_fromEnd = -1;
}

// A plan keeps the order, condition, index and read fields it was built with. Code that changes
// one of them must call invalidatePlan(), or reads go on with the old selection.
DbError Table::ensurePlan() {
    if (m_plan)
        return {};
    if (!m_db.isOpen())
        return notOpen(m_fileName);
    return m_db.backend().plan(Selection{m_def, m_order, effectiveCondition(), m_index, m_readFields},
                               &m_plan);
}

DbError Table::fetch(int seek, const Row* anchor, std::optional<Row>* out) {
    if (DbError e = ensurePlan())
        return e;
    return m_plan->fetch(Seek(seek), anchor, out);
}

// Emits scrolled even when the row is empty or the same as before. Callers set m_bof, m_eof and
// the position first, because listeners may read them while the signal is delivered.
void Table::setCurrent(std::optional<Row> row) {
    m_current = std::move(row);
    emit scrolled();
}

void Table::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

DbError Table::postIfEditing() {
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    return {};
}

// Rows are matched by rid, since field values may repeat or change. After an insertion or removal
// m_cacheHint may point at another row; it is only a guess, and the rid is compared before it is
// used.
int Table::cacheIndexOfCurrent() const {
    if (!m_current)
        return -1;
    // Moves go one record at a time: look beside the last position before searching.
    for (int i : {m_cacheHint, m_cacheHint + 1, m_cacheHint - 1})
        if (i >= 0 && i < m_cache.size() && m_cache[i].rid == m_current->rid)
            return m_cacheHint = i;
    for (int i = 0; i < m_cache.size(); ++i)
        if (m_cache[i].rid == m_current->rid)
            return m_cacheHint = i;
    return -1;
}

DbError Table::readyToMove() {
    if (!isOpen())
        return notOpen(m_fileName);
    return postIfEditing();
}

DbError Table::neighbour(Seek seek, std::optional<Row>* row) {
    if (!m_cached)
        return fetch(int(seek), m_current ? &*m_current : nullptr, row);
    const int i = cacheIndexOfCurrent();
    int at = -1;
    switch (seek) {
        case Seek::First:
            at = 0;
            break;
        case Seek::Last:
            at = int(m_cache.size()) - 1;
            break;
        case Seek::After:
            at = i >= 0 ? i + 1 : -1;
            break;
        case Seek::Before:
            at = i > 0 ? i - 1 : -1;
            break;
    }
    // A step before the first row or from an unknown place leaves at as -1, and a step after the
    // last gives the list size. Both leave *row as the caller passed it, so callers pass an empty
    // one: with 3 held rows, After from index 2 gives 3 and finds nothing.
    if (at >= 0 && at < m_cache.size())
        *row = m_cache[at];
    return {};
}

DbError Table::first() {
    if (DbError e = readyToMove())
        return e;
    std::optional<Row> row;
    if (DbError e = neighbour(Seek::First, &row))
        return e;
    m_bof = true;
    // An empty selection sets both bof and eof. Otherwise the record number is known to be 1
    // without counting.
    m_eof = !row;
    m_recNo = row ? 1 : 0;
    m_fromEnd = -1;
    setCurrent(std::move(row));
    return {};
}

DbError Table::last() {
    if (DbError e = readyToMove())
        return e;
    std::optional<Row> row;
    if (DbError e = neighbour(Seek::Last, &row))
        return e;
    m_eof = true;
    m_bof = !row;
    // The number of the last record would cost a count here, so only its distance from the end, 0,
    // is noted; recNo() turns that into a number when somebody asks.
    m_recNo = 0;
    m_fromEnd = row ? 0 : -1;
    setCurrent(std::move(row));
    return {};
}

DbError Table::next() {
    if (DbError e = readyToMove())
        return e;
    if (!m_current)
        return first();
    std::optional<Row> row;
    if (DbError e = neighbour(Seek::After, &row))
        return e;
    // At the end the cursor stays on the last record and scrolled is not emitted; only eof tells
    // the caller that the step failed.
    if (!row) {
        m_eof = true;
        return {};
    }
    m_bof = m_eof = false;
    if (m_recNo > 0)
        ++m_recNo;
    if (m_fromEnd > 0)
        --m_fromEnd;
    setCurrent(std::move(row));
    return {};
}

DbError Table::prior() {
    if (DbError e = readyToMove())
        return e;
    if (!m_current)
        return last();
    std::optional<Row> row;
    if (DbError e = neighbour(Seek::Before, &row))
        return e;
    if (!row) {
        m_bof = true;
        return {};
    }
    m_bof = m_eof = false;
    if (m_recNo > 1)
        --m_recNo;
    // Keeps the distance from the end in step with the move. After last() it is 0 and two calls of
    // prior() make it 2, so with 10 records recNo() gives 10 - 2 = 8.
    if (m_fromEnd >= 0)
        ++m_fromEnd;
    setCurrent(std::move(row));
    return {};
}

// Goes step by step and stops at either end without an error. From record 8 of 10, a distance of 5
// reaches record 10, the third next() sets eof, and the rest is dropped. A cursor already at eof
// does not move forward.
DbError Table::moveBy(int distance) {
    for (; distance > 0 && !m_eof; --distance)
        if (DbError e = next())
            return e;
    for (; distance < 0 && !m_bof; ++distance)
        if (DbError e = prior())
            return e;
    return {};
}

DbError Table::refresh() {
    if (!isOpen())
        return notOpen(m_fileName);
    // Held rows with their unapplied changes are this cursor's own view, so nothing is read from
    // the store over them.
    if (m_cached)
        return {};
    // Other cursors may have added or removed records, so the count and position are dropped even
    // when the current record turns out unchanged.
    invalidatePlan();
    if (!m_current)
        return first();
    std::optional<Row> row;
    if (DbError e = m_db.backend().fetchByRid(*m_def, m_current->rid, &row))
        return e;
    if (!row) {
        // The record went away: stand on the one that followed it.
        if (DbError e = fetch(int(Seek::After), &*m_current, &row))
            return e;
        if (!row)
            return last();
    }
    m_bof = m_eof = false;
    setCurrent(std::move(row));
    return {};
}

// Works out the number only on demand and keeps it in m_recNo, which next() and prior() then
// adjust without another count. A failed read gives 0, the same as no record.
std::int64_t Table::recNo() {
    if (!m_current || m_state == State::Insert)
        return 0;
    if (m_cached)
        return cacheIndexOfCurrent() + 1;
    if (m_recNo > 0)
        return m_recNo;
    if (ensurePlan())
        return 0;
    std::int64_t n = 0;
    // With a known distance from the end, the total is enough. Otherwise the records before the
    // current one are counted: 4 before it make it number 5.
    if (m_fromEnd >= 0) {
        if (m_plan->count(&n))
            return 0;
        m_recNo = n - m_fromEnd;
    } else {
        if (m_plan->countBefore(*m_current, &n))
            return 0;
        m_recNo = n + 1;
    }
    return m_recNo;
}

std::int64_t Table::recordCount() {
    if (!isOpen())
        return 0;
    if (m_cached)
        return m_cache.size();
    // A status bar asks after every move: count again only when the store may have changed.
    const std::optional<std::uint64_t> mark = m_db.backend().changeMark();
    if (m_plan && m_count >= 0 && mark && *mark == m_countMark)
        return m_count;
    std::int64_t n = 0;
    if (ensurePlan() || m_plan->count(&n))
        return 0;
    // The mark stored is the one read before counting. If a write falls in between, the newer
    // count carries the older mark, so the next call counts again. Without a mark m_count stays -1
    // and nothing is reused.
    m_count = mark ? n : -1;
    m_countMark = mark.value_or(0);
    return n;
}

DbError Table::fetchAll(QList<Row>* rows) {
    if (!isOpen())
        return notOpen(m_fileName);
    if (m_cached) {
        *rows = m_cache;
        return {};
    }
    if (DbError e = ensurePlan())
        return e;
    return m_plan->fetchAll(rows);
}

DbError Table::readRows(std::int64_t position, int count, QList<Row>* rows, std::int64_t total) {
    rows->clear();
    if (!isOpen())
        return notOpen(m_fileName);
    if (position < 0 || count <= 0)
        return {};
    if (m_cached) {
        *rows = m_cache.mid(qsizetype(position), count);
        return {};
    }
    if (DbError e = ensurePlan())
        return e;
    // An offset costs a step per record skipped: count from the nearer end.
    if (total > 0 && position > total / 2) {
        // With total 100, position 80 and count 10, end is 90: 10 rows are read backwards after
        // skipping 100 - 90 = 10 from the end, then reversed into order. A position at or beyond
        // total gives no rows.
        const std::int64_t end = std::min(total, position + count);
        if (end <= position)
            return {};
        if (DbError e = m_plan->fetchRange(total - end, int(end - position), true, rows))
            return e;
        std::reverse(rows->begin(), rows->end());
        return {};
    }
    return m_plan->fetchRange(position, count, false, rows);
}

DbError Table::readRowsNear(const Row& anchor, bool after, int count, QList<Row>* rows) {
    rows->clear();
    if (!isOpen())
        return notOpen(m_fileName);
    if (count <= 0)
        return {};
    if (m_cached) {
        qsizetype i = 0;
        while (i < m_cache.size() && m_cache[i].rid != anchor.rid)
            ++i;
        if (i == m_cache.size())
            return {};
        // Rows come nearest first in both directions: for an anchor at index 4 with after false,
        // indexes 3, 2, 1 follow in that order. An anchor that is not among the held rows has
        // already returned an empty list.
        for (qsizetype j = after ? i + 1 : i - 1; j >= 0 && j < m_cache.size() && rows->size() < count;
             j += after ? 1 : -1)
            rows->append(m_cache[j]);
        return {};
    }
    if (DbError e = ensurePlan())
        return e;
    return m_plan->fetchNear(after ? Seek::After : Seek::Before, anchor, count, rows);
}

DbError Table::moveToRow(const Row& row, std::int64_t position) {
    if (DbError e = readyToMove())
        return e;
    // The record read again has the same rid as row, so orderLess can differ only through the
    // order fields. If these are unchanged, both directions give false and the results are equal;
    // if one changed, exactly one direction is true.
    std::optional<Row> found;
    if (m_cached) {
        for (const Row& r : std::as_const(m_cache))
            if (r.rid == row.rid)
                found = r;
    } else if (DbError e = m_db.backend().fetchByRid(*m_def, row.rid, &found)) {
        return e;
    }
    // Another program changed the record's place in the order: what is at the position now.
    if (found && orderLess(*found, row) == orderLess(row, *found)) {
        // The record kept its order values, so the caller's position is taken as its place:
        // 0-based position 41 becomes record number 42, without a count.
        m_bof = m_eof = false;
        m_recNo = position + 1;
        m_fromEnd = -1;
        setCurrent(std::move(found));
        return {};
    }
    QList<Row> rows;
    if (DbError e = readRows(position, 1, &rows))
        return e;
    if (rows.isEmpty())
        return last();
    m_bof = m_eof = false;
    m_recNo = position + 1;
    m_fromEnd = -1;
    setCurrent(rows.first());
    return {};
}

// False means either no match or a failure, and only a failure writes to *error. An empty key, or
// one with more values than the order has fields, is refused without an error.
bool Table::findKey(const QList<Value>& key, DbError* error) {
    const auto fail = [&](const DbError& e) {
        if (error)
            *error = e;
        return false;
    };
    if (!isOpen() || key.isEmpty() || key.size() > m_order.size())
        return false;
    if (DbError e = postIfEditing())
        return fail(e);
    // fitValue changes its argument in place, so the key is copied first. Value i is fitted to
    // order field i, the field it is compared with.
    QList<Value> fitted = key;
    for (int i = 0; i < key.size(); ++i)
        if (DbError e = fitValue(*m_def, m_order[i], fitted[i], FitPurpose::Compare))
            return fail(e);
    std::optional<Row> row;
    if (m_cached) {
        // Held rows stand in the cursor's order, so the first match in the list is the first in
        // that order. A key of one value on the order A;B compares A only.
        for (const Row& r : std::as_const(m_cache)) {
            bool same = true;
            for (int i = 0; same && i < fitted.size(); ++i)
                same = compareValues(r.values[m_order[i]], fitted[i]) == 0;
            if (same) {
                row = r;
                break;
            }
        }
    } else {
        DbError e = ensurePlan();
        if (!e)
            e = m_plan->find(fitted, &row);
        if (e)
            return fail(e);
    }
    if (!row)
        return false;
    m_bof = m_eof = false;
    m_recNo = 0;
    m_fromEnd = -1;
    setCurrent(std::move(row));
    return true;
}

int Table::fieldIndex(const QString& name) const {
    return m_def ? m_def->fieldIndex(name) : -1;
}

Value Table::value(int field) const {
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.values.value(field);
    return m_current ? m_current->values.value(field) : Value();
}

Value Table::value(const QString& name) const {
    return value(fieldIndex(name));
}

Row Table::currentRow() const {
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer;
    return m_current.value_or(Row{});
}

DbError Table::setValue(int field, const Value& v) {
    if (m_state != State::Edit && m_state != State::Insert)
        return notEditing(m_fileName);
    if (field < 0 || field >= m_def->fields.size())
        return {DbError::Code::UnknownField, messages::unknownField(QString::number(field), m_fileName)};
    // The value is fitted on a copy, so a refused value leaves the buffer unchanged and emits no
    // fieldChanged.
    Value fitted = v;
    if (DbError e = fitValue(*m_def, field, fitted))
        return e;
    m_buffer.values[field] = fitted;
    emit fieldChanged(field);
    return {};
}

DbError Table::setValue(const QString& name, const Value& v) {
    const int f = fieldIndex(name);
    if (f < 0)
        return {DbError::Code::UnknownField, messages::unknownField(name, m_fileName)};
    return setValue(f, v);
}

bool Table::isNewWithBlankKey() const {
    if (m_state != State::Insert || !m_def->hasKey())
        return false;
    for (int f : m_def->primary.fields)
        if (!m_buffer.values.value(f).isBlank())
            return false;
    return true;
}

DbError Table::edit() {
    if (!isOpen())
        return notOpen(m_fileName);
    if (m_state == State::Edit || m_state == State::Insert)
        return {};
    if (!m_current)
        return insert();
    // Refused on every store, also on one that read all the fields anyway.
    if (m_current->partial || !m_readFields.isEmpty())
        return {DbError::Code::PartialRecord, messages::partialRecord(m_fileName)};
    // The copy carries the rid, which tells post() which record to write. m_current keeps the
    // record as it was read, so cancel() has nothing to restore.
    m_buffer = *m_current;
    setState(State::Edit);
    return {};
}

// m_current stays on the earlier record while the new one is typed, so cancel() returns to it. The
// master's values go straight into the buffer, without a fieldChanged signal.
DbError Table::insert() {
    if (!isOpen())
        return notOpen(m_fileName);
    if (DbError e = postIfEditing())
        return e;
    m_buffer = Row{};
    m_buffer.values.resize(m_def->fields.size());
    // A new detail record takes the link values of its master.
    if (m_master && m_master->hasRecord())
        for (int i = 0; i < m_masterFields.size(); ++i)
            m_buffer.values[m_order[i]] = m_master->value(m_masterFields[i]);
    setState(State::Insert);
    return {};
}

DbError Table::append() {
    return insert();
}

DbError Table::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return notEditing(m_fileName);
    if (m_buffer.partial)
        return {DbError::Code::PartialRecord, messages::partialRecord(m_fileName)};
    Row row = m_buffer;
    if (m_cached) {
        // The store does not see a held change until applyUpdates(), so a repeated primary key has
        // to be found among the held rows here. An edited record is not compared with its own
        // older version, which would clash whenever the key stayed the same.
        if (m_def->primary.unique) {
            for (const Row& other : std::as_const(m_cache)) {
                if (other.rid == row.rid && m_state == State::Edit)
                    continue;
                bool same = true;
                for (int f : m_def->primary.fields)
                    same = same && compareValues(other.values[f], row.values[f]) == 0;
                if (same)
                    return {DbError::Code::KeyViolation, messages::keyViolation(m_def->fileName)};
            }
        }
        if (m_state == State::Insert) {
            // New held records get -1, -2 and so on. A negative rid marks a record the store does
            // not have yet; remove() relies on this, and applyUpdates() replaces it with the
            // store's number.
            row.rid = m_nextTemporaryRid--;
            m_pending.append({PendingChange::Insert, row});
        } else {
            m_cache.removeIf([&](const Row& r) { return r.rid == row.rid; });
            bool merged = false;
            // A waiting change to the same record takes the new values and keeps its kind and
            // place. A record inserted and then edited twice stays one Insert with the final
            // values.
            for (PendingChange& p : m_pending) {
                if (p.row.rid == row.rid && p.kind != PendingChange::Delete) {
                    p.row = row;
                    merged = true;
                }
            }
            if (!merged)
                m_pending.append({PendingChange::Modify, row});
        }
        // The binary search needs the held rows sorted by orderLess. The old version of an edited
        // record was taken out above, so a changed order field moves the record to its new place.
        const auto at = std::lower_bound(m_cache.begin(), m_cache.end(), row,
                                         [&](const Row& a, const Row& b) { return orderLess(a, b); });
        m_cache.insert(at, row);
    } else if (m_state == State::Insert) {
        if (DbError e = m_db.backend().insert(*m_def, row))
            return e;
    } else if (DbError e = m_db.backend().update(*m_def, row)) {
        return e;
    }
    // An error above returns with the state and buffer untouched, so the user can correct the
    // record and post again. After a success the record may stand elsewhere in the order, so its
    // number is no longer known.
    m_recNo = 0;
    m_fromEnd = -1;
    m_bof = m_eof = false;
    setState(State::Browse);
    setCurrent(std::move(row));
    return {};
}

// Leaving the editing state is enough, since reads then come from m_current again. scrolled is
// emitted so that listeners read the old values back.
void Table::cancel() {
    if (m_state == State::Edit || m_state == State::Insert) {
        setState(State::Browse);
        emit scrolled();
    }
}

DbError Table::remove() {
    if (!isOpen())
        return notOpen(m_fileName);
    // A record not yet posted exists only in the buffer, so deleting it means cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return {};
    }
    if (!m_current)
        return {DbError::Code::NoRecord, messages::noRecordToDelete(m_fileName)};
    setState(State::Browse);
    // This copy outlives the deletion: its order values and rid still mark the place from which
    // the neighbouring record is sought.
    const Row gone = *m_current;
    std::optional<Row> row;
    if (m_cached) {
        const int i = cacheIndexOfCurrent();
        m_cache.removeAt(i);
        const bool wasInserted = gone.rid < 0;
        // Earlier waiting changes to the record are withdrawn. A record with rid -1 then leaves
        // nothing to apply, while a stored one leaves a single Delete.
        m_pending.removeIf([&](const PendingChange& p) { return p.row.rid == gone.rid; });
        if (!wasInserted)
            m_pending.append({PendingChange::Delete, gone});
        // After the removal, index i holds the record that followed; when the last one was
        // removed, the new last one becomes current.
        if (i < m_cache.size())
            row = m_cache[i];
        else if (!m_cache.isEmpty())
            row = m_cache.last();
    } else {
        if (DbError e = m_db.backend().remove(*m_def, gone.rid))
            return e;
        if (DbError e = fetch(int(Seek::After), &gone, &row))
            return e;
        // The deletion has already succeeded, so a failure to read the preceding record is not
        // returned as an error; the cursor is left without a record.
        if (!row && (fetch(int(Seek::Before), &gone, &row)))
            row.reset();
    }
    m_recNo = 0;
    m_fromEnd = -1;
    m_eof = !row;
    m_bof = !row;
    setCurrent(std::move(row));
    return {};
}

DbError Table::emptyTable() {
    if (!isOpen())
        return notOpen(m_fileName);
    // An edit in progress is cancelled first, or first() would post it into the emptied table. The
    // store is emptied at once even with cached updates on, so the held rows and waiting changes
    // are cleared to match.
    cancel();
    if (DbError e = m_db.backend().empty(*m_def))
        return e;
    m_cache.clear();
    m_pending.clear();
    invalidatePlan();
    return first();
}

// The rid breaks ties, so records with equal order fields still have a fixed place. Among such
// equals a new held record, with its negative rid, comes before the stored ones, and -2 before -1.
bool Table::orderLess(const Row& a, const Row& b) const {
    for (int f : m_order) {
        const int c = compareValues(a.values[f], b.values[f]);
        if (c != 0)
            return c < 0;
    }
    return a.rid < b.rid;
}

// Reads the whole selection and stands on its first record. No record number is set, because
// recNo() takes it from the place in the list while rows are held.
DbError Table::loadCache() {
    if (DbError e = ensurePlan())
        return e;
    if (DbError e = m_plan->fetchAll(&m_cache))
        return e;
    std::optional<Row> row;
    if (!m_cache.isEmpty())
        row = m_cache.first();
    m_bof = true;
    m_eof = !row;
    setCurrent(std::move(row));
    return {};
}

DbError Table::setCachedUpdates(bool on) {
    if (!isOpen())
        return notOpen(m_fileName);
    if (on == m_cached)
        return {};
    if (DbError e = postIfEditing())
        return e;
    if (!on) {
        // Switching the mode off empties the held rows, so waiting changes must be applied or
        // cancelled first.
        if (!m_pending.isEmpty())
            return {DbError::Code::StoreFailure, messages::heldChangesPending(m_fileName)};
        m_cached = false;
        m_cache.clear();
        invalidatePlan();
        return first();
    }
    m_cached = true;
    return loadCache();
}

DbError Table::applyUpdates() {
    if (!m_cached)
        return {};
    if (DbError e = postIfEditing())
        return e;
    Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    // Maps temporary rids to those the store gave: an Insert held as -1 and stored as 57 adds -1
    // to 57. Rows are renumbered only after the commit, so a failure leaves them matching
    // m_pending for the next try.
    QHash<std::int64_t, std::int64_t> newRids;
    for (const PendingChange& p : std::as_const(m_pending)) {
        Row row = p.row;
        DbError e;
        switch (p.kind) {
            case PendingChange::Insert:
                e = m_db.backend().insert(*m_def, row);
                newRids.insert(p.row.rid, row.rid);
                break;
            case PendingChange::Modify:
                e = m_db.backend().update(*m_def, row);
                break;
            case PendingChange::Delete:
                e = m_db.backend().remove(*m_def, row.rid);
                break;
        }
        if (e)
            return e;  // the transaction rolls back; the held changes stay for another try
    }
    if (DbError e = transaction.commit())
        return e;
    m_pending.clear();
    for (Row& r : m_cache)
        r.rid = newRids.value(r.rid, r.rid);
    if (m_current)
        m_current->rid = newRids.value(m_current->rid, m_current->rid);
    return {};
}

// The held rows already contain the changes, so clearing m_pending is not enough: the selection is
// read from the store again, and the cursor goes to its first record.
DbError Table::cancelUpdates() {
    if (!m_cached)
        return {};
    cancel();
    m_pending.clear();
    invalidatePlan();
    return loadCache();
}

}  // namespace chronodex::db
