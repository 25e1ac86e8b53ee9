#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "dberror.h"

namespace chronodex::db {

// One row of poin01.dbf, the dBASE III file that the Sage payroll package reads.
struct PayrollHandoverRow {
    int SUCCU01 = 0;     // branch
    double NOEMP01 = 0;  // employee number, 0 to 999999
    QDate DATEP01;       // work date
    int JOURP01 = 0;     // day
    double NBHRS01 = 0;  // hours
    int HRFDS01 = 0;
};

// poin01.dbf: created with its six fields, emptied keeping its structure, appended to and read
// back. The file belongs to the payroll package, so its bytes are those a dBASE reader expects.
class DbaseFile {
public:
    static DbError create(const QString& file);
    // Empties the file in place: the structure is cloned empty to a temporary name and renamed
    // over the original, so a failure leaves the old file whole.
    static DbError empty(const QString& file);
    static DbError append(const QString& file, const QList<PayrollHandoverRow>& rows);
    // Whether a row fits the fields' ranges; append() refuses a list holding one that does not.
    static DbError checkRow(const PayrollHandoverRow& row);
    static DbError read(const QString& file, QList<PayrollHandoverRow>* rows);
};

}  // namespace chronodex::db
