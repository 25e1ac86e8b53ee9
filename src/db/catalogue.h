#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "fieldtype.h"

namespace chronodex::db {

struct FieldDef {
    QString name;
    FieldType type;
    int size = 0;  // characters of an Alpha field
};

struct IndexDef {
    QString name;       // empty for the primary key
    QList<int> fields;  // positions in the record
    // The fields that order the index's records: its own fields, then those of the primary key
    // that it lacks, so that records with equal values come in key order whatever order they
    // were stored in; a primary key that is not unique goes on with the table's other fields.
    // The store's index holds them all.
    QList<int> order;
    bool unique = false;
    // The leading fields of a unique primary key: the primary index serves it, in the primary
    // order (ties of a secondary index come in primary key order), so the store keeps no copy.
    bool keptByPrimary = false;
};

// The layout of one table: fields in record order, primary key (the first fields) and the
// named secondary indexes.
struct TableDef {
    QString fileName;  // canonical spelling: "Card.DB", "punch.DB"
    QString sqlName;   // storage name: "Card", "punch"
    QList<FieldDef> fields;
    IndexDef primary;  // no fields: the table has no key and keeps insertion order
    QList<IndexDef> indexes;
    bool dbase = false;  // poin01.dbf lives in the export folder, not in the store
    // The layout version that brought the table (0: every store has it); the upgrade step of
    // that version creates it in an older store.
    int sinceVersion = 0;

    // Field position by name, without regard to case; -1 when unknown.
    int fieldIndex(QStringView name) const;
    // A named secondary index, without regard to case.
    const IndexDef* findIndex(QStringView name) const;
    // The index whose fields are exactly the given names ("Num_succ;Model"), the primary key first.
    const IndexDef* findIndexByFields(const QStringList& names) const;
    bool hasKey() const { return !primary.fields.isEmpty(); }
};

class Catalogue {
public:
    // Every table of the suite: the thirteen of the data folder, poin01.dbf, then the closed
    // dates and the journal.
    static const QList<TableDef>& tables();
    // The tables that layout version `version` brought, in catalogue order.
    static QList<const TableDef*> tablesSince(int version);
    // The table of a file name, without regard to case ("card.db" is "Card.DB"); null when none.
    static const TableDef* find(QStringView fileName);
};

}  // namespace chronodex::db
