#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace chronodex::tables {

// The key that makes an imported punch a duplicate (primary key of Import.DB).
struct ImportKey {
    int Num_succ = 0;
    int Card_id = 0;
    QDate Date_trav;
    QTime Punch_time;
    int Code_val = 0;

    friend bool operator==(const ImportKey&, const ImportKey&) = default;
};

// One row of Import.DB as the polling session inserts it.
struct ImportRow {
    int Num_succ = 0;
    int Card_id = 0;
    QDate Date_trav;
    QTime Punch_time;
    int Code_val = 0;
    QString Id;
    int Security = 1;
    int DST = 0;
    int Super_id = 0;
    int Super_code = 0;
    QString Field10;
    QString Field12;
    QString Field13;
    QString Field14;

    ImportKey key() const { return {Num_succ, Card_id, Date_trav, Punch_time, Code_val}; }
    friend bool operator==(const ImportRow&, const ImportRow&) = default;
};

}  // namespace chronodex::tables
