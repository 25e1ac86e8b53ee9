#pragma once

#include <QList>

#include "clock/importrow.h"
#include "db/record.h"
#include "db/value.h"

namespace chronodex::import {

// Positions of the Import.DB fields in its records; the catalogue's layout, checked by a test.
enum ImportField : int {
    Num_succ,
    Card_id,
    Date_trav,
    Punch_time,
    Code_val,
    Id,
    Security,
    DST,
    Super_id,
    Super_code,
    Field10,
    Field12,
    Field13,
    Field14,
    ImportFieldCount
};

// Punch times are stored as fractions of a day.
double timeToDays(const QTime& time);
QTime daysToTime(double days);

// An ImportRow as the values of an Import.DB record, in field order, and back.
QList<db::Value> importRowValues(const clock::ImportRow& row);
clock::ImportRow importRowFromValues(const QList<db::Value>& values);
// The same into a list of ImportFieldCount values, reusing it.
void setImportRowValues(const clock::ImportRow& row, QList<db::Value>* values);

// Puts Import.DB rows in the order of its primary key (branch, card, date, time, code); rows
// read through another index for speed come back to the order in which they are worked.
void sortInKeyOrder(QList<db::Row>* rows);

// The primary key values of Import.DB, for a key lookup.
QList<db::Value> importKeyValues(const clock::ImportKey& key);

}  // namespace chronodex::import
