#pragma once

#include <QComboBox>
#include <QStringList>

#include "db/condition.h"
#include "db/dberror.h"
#include "db/value.h"
#include "fieldlink.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::ui {

// One entry of a lookup list: the key value stored in the bound field and the texts shown.
struct LookupEntry {
    db::Value key;
    QStringList texts;
};

// Reads the list of a lookup box from its own cursor: every record of `fileName` (optionally
// selected by `condition`, ordered by `orderFields`), its `keyField` and `displayFields`.
QList<LookupEntry> readLookupList(db::Database& db, const QString& fileName, const QString& keyField,
                                  const QStringList& displayFields, const db::Condition& condition = {},
                                  const QString& orderFields = {}, db::DbError* error = nullptr);

// A drop-down bound to a field, listing the records of another table. A stored value that
// matches no entry shows an empty box.
class TDBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    TDBLookupCombo(db::Table* table, const QString& field, QWidget* parent = nullptr);

    void setEntries(const QList<LookupEntry>& entries);
    const QList<LookupEntry>& entries() const { return m_entries; }
    // Width of the open list in pixels.
    void setListWidth(int pixels);
    // True when the box shows no entry.
    bool showsNothing() const { return currentIndex() < 0; }
    // Selects an entry as the user would and writes its key.
    void choose(int index);

signals:
    // The user picked an entry (the field is already written).
    void chosen(int index);

private:
    void showValue();

    FieldLink* m_link;
    QList<LookupEntry> m_entries;
};

}  // namespace chronodex::ui
