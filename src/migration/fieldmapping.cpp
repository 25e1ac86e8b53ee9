/*
 * Matches the fields of a Paradox table header to those of the store's table, before any record is
 * decoded. The result gives each store field its source and each Paradox field its byte offset,
 * with a note for what finds no partner.
 */
#include "fieldmapping.h"

#include "migrationmessages.h"

namespace chronodex::migration {

// A type code outside those compared here matches nothing and gives false. A Short may fill a
// Number and a Number a Long, but an Alpha holding digits fills no number field.
bool FieldMapping::carries(int paradoxType, db::FieldType storeType) {
    const auto type = ParadoxType(paradoxType);
    const bool integer =
        type == ParadoxType::Short || type == ParadoxType::Long || type == ParadoxType::AutoInc;
    const bool number = integer || type == ParadoxType::Number || type == ParadoxType::Currency;
    switch (storeType) {
        case db::FieldType::Alpha:
            return type == ParadoxType::Alpha;
        case db::FieldType::Long:
        case db::FieldType::Short:
        case db::FieldType::Number:
            // A fraction in a whole-number field is refused value by value, in the report.
            return number;
        case db::FieldType::Date:
            return type == ParadoxType::Date;
        case db::FieldType::Time:
            return type == ParadoxType::Time;
        case db::FieldType::Logical:
            return type == ParadoxType::Logical;
    }
    return false;
}

FieldMapping FieldMapping::build(const db::TableDef& table, const ParadoxTableHeader& header,
                                 CodePageText& names) {
    FieldMapping m;
    m.source = QList<int>(table.fields.size(), -1);
    int offset = 0;
    for (int p = 0; p < header.fields.size(); ++p) {
        m.offsets.append(offset);
        // The offset moves on before any field is skipped, because a field left out still takes up
        // its bytes: lengths 10, 4 and 8 give offsets 0, 10 and 14.
        offset += header.fields[p].length;
        const ParadoxField& pf = header.fields[p];
        const QString name = names.decode(pf.name.constData(), pf.name.size()).trimmed();
        const int f = table.fieldIndex(name);
        if (f < 0) {
            m.notes.append({name, messages::fieldNotInStore(name)});
            continue;
        }
        const db::FieldDef& def = table.fields[f];
        // The first field that matched keeps the place; a later one of the same name is only
        // noted.
        if (m.source[f] >= 0) {
            m.notes.append({name, messages::fieldNotInStore(name)});
            continue;
        }
        if (!carries(pf.type, def.type)) {
            m.notes.append({def.name, messages::fieldTypeDiffers(def.name, paradoxTypeName(pf.type),
                                                                 db::fieldTypeName(def.type, def.size))});
            continue;
        }
        m.source[f] = p;
    }
    for (int f = 0; f < table.fields.size(); ++f) {
        if (m.source[f] >= 0)
            continue;
        bool typeNoted = false;
        // A type mismatch was noted under the store's own spelling, so this comparison finds it
        // and the field does not get a second line saying it is absent.
        for (const Note& n : std::as_const(m.notes))
            typeNoted = typeNoted || n.field == table.fields[f].name;
        if (!typeNoted)
            m.notes.append({table.fields[f].name, messages::fieldMissing(table.fields[f].name)});
    }
    return m;
}

}  // namespace chronodex::migration
