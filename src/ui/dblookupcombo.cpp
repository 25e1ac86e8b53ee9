/*
 * Fills a drop-down with the records of one table and stores the picked key in a field of another.
 * readLookupList walks its own cursor into entries, setEntries shows them, and box index i stands
 * for m_entries[i] from then on.
 */
#include "dblookupcombo.h"

#include <QAbstractItemView>

#include "db/database.h"
#include "db/table.h"

namespace chronodex::ui {

QList<LookupEntry> readLookupList(db::Database& database, const QString& fileName, const QString& keyField,
                                  const QStringList& displayFields, const db::Condition& condition,
                                  const QString& orderFields, db::DbError* error) {
    QList<LookupEntry> out;
    db::Table t(database, fileName);
    db::DbError e = t.open();
    if (!e && !orderFields.isEmpty())
        e = t.setIndexFieldNames(orderFields);
    if (!e && !condition.isTrue())
        e = t.setFilter(condition);
    // Order and filter are set first, so the walk starts on the first record of the selection.
    if (!e)
        e = t.first();
    while (!e && t.hasRecord() && !t.eof()) {
        LookupEntry entry{t.value(keyField), {}};
        for (const QString& f : displayFields) {
            const db::Value v = t.value(f);
            entry.texts << (v.isInteger() ? QString::number(v.toInt()) : v.toText());
        }
        out << entry;
        e = t.next();
    }
    // After a failure the entries read so far are still returned; only this error tells a partial
    // list from a full one.
    if (error)
        *error = e;
    return out;
}

TDBLookupCombo::TDBLookupCombo(db::Table* table, const QString& field, QWidget* parent)
    : QComboBox(parent), m_link(new FieldLink(table, field, this)) {
    m_link->setReload([this] { showValue(); });
    connect(this, &QComboBox::activated, this, &TDBLookupCombo::choose);
}

void TDBLookupCombo::setEntries(const QList<LookupEntry>& entries) {
    const QSignalBlocker block(this);
    m_entries = entries;
    clear();
    for (const LookupEntry& e : entries)
        addItem(e.texts.join(QStringLiteral("  ")));
    // Adding the first item to an emptied box selects it; this goes back to the stored value's
    // entry.
    showValue();
}

void TDBLookupCombo::setListWidth(int pixels) {
    view()->setMinimumWidth(pixels);
}

void TDBLookupCombo::showValue() {
    const QSignalBlocker block(this);
    const db::Value v = m_link->value();
    int found = -1;
    // A blank value matches nothing. Otherwise text and integer forms must both agree, and the
    // first match wins.
    for (int i = 0; i < m_entries.size() && found < 0 && !v.isBlank(); ++i)
        if (m_entries[i].key.toText() == v.toText() && m_entries[i].key.toInt() == v.toInt())
            found = i;
    setCurrentIndex(found);
}

void TDBLookupCombo::choose(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // A call from code has not moved the box yet, and FieldLink holds reloads back while writing,
    // so the index is set here.
    if (m_link->write(m_entries[index].key, this)) {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    emit chosen(index);
}

}  // namespace chronodex::ui
