/*
 * Moves the user's period choice between a PeriodChoice and the record of System.db. read() and
 * write() open a cursor of their own, then hand over to fromSystemRecord() and writeTo(), which
 * also serve a caller who already holds one. The field names in those two must stay in step.
 */
#include "periodchoice.h"

#include "enginemessages.h"
#include "table.h"

namespace chronodex::db {

namespace {

const QString kSystem = QStringLiteral("System.db");

}  // namespace

// The title has no field and stays empty, so a choice written with a title does not compare equal
// once read back.
PeriodChoice PeriodChoice::fromSystemRecord(const Table& s) {
    PeriodChoice c;
    c.branch = int(s.value(QStringLiteral("Num_succ")).toInt());
    c.model = s.value(QStringLiteral("Model")).toText();
    c.firstDate = s.value(QStringLiteral("Date1")).toDate();
    c.lastDate = s.value(QStringLiteral("Date2")).toDate();
    c.firstEmployee = int(s.value(QStringLiteral("Num_emp1")).toInt());
    c.lastEmployee = int(s.value(QStringLiteral("Num_emp2")).toInt());
    c.firstDepartment = int(s.value(QStringLiteral("Num_dep1")).toInt());
    c.lastDepartment = int(s.value(QStringLiteral("Num_dep2")).toInt());
    c.preview = s.value(QStringLiteral("Ok")).toBool();
    return c;
}

DbError PeriodChoice::read(Database& db, PeriodChoice* choice) {
    Table system(db, kSystem);
    if (DbError e = system.open())
        return e;
    // `choice` is left untouched on this error and on a failed open.
    if (!system.hasRecord())
        return {DbError::Code::NoRecord, messages::emptySystemRecord()};
    *choice = fromSystemRecord(system);
    return {};
}

// Edits the record if there is one and appends it otherwise. The first error skips the remaining
// fields and the post, and is the one returned.
DbError PeriodChoice::writeTo(Table& system) const {
    DbError e = system.hasRecord() ? system.edit() : system.append();
    for (auto [field, v] :
         {std::pair{"Num_succ", Value(branch)}, std::pair{"Model", Value(model)},
          std::pair{"Date1", Value(firstDate)}, std::pair{"Date2", Value(lastDate)},
          std::pair{"Num_emp1", Value(firstEmployee)}, std::pair{"Num_emp2", Value(lastEmployee)},
          std::pair{"Num_dep1", Value(firstDepartment)}, std::pair{"Num_dep2", Value(lastDepartment)},
          std::pair{"Ok", Value(preview)}}) {
        if (!e)
            e = system.setValue(QString::fromLatin1(field), v);
    }
    if (!e)
        e = system.post();
    // Drops the half-made change, so that the caller's cursor does not keep it pending.
    if (e)
        system.cancel();
    return e;
}

DbError PeriodChoice::write(Database& db) const {
    Table system(db, kSystem);
    if (DbError e = system.open())
        return e;
    return writeTo(system);
}

}  // namespace chronodex::db
