#pragma once

#include <QList>
#include <QString>

#include "db/catalogue.h"
#include "paradoxtablereader.h"

namespace chronodex::migration {

// Which field of a Paradox table fills which field of the store's table: the same name in any
// case, and a type that carries its values (Long, Short and Number among themselves). A field
// that meets none is left out, and said so.
struct FieldMapping {
    struct Note {
        QString field;
        QString reason;
    };

    QList<int> source;   // per store field: the Paradox field, or -1
    QList<int> offsets;  // per Paradox field: its first byte in the record
    QList<Note> notes;   // fields left out or left blank

    static FieldMapping build(const db::TableDef& table, const ParadoxTableHeader& header,
                              CodePageText& names);
    static bool carries(int paradoxType, db::FieldType storeType);
};

}  // namespace chronodex::migration
