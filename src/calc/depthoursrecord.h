#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace chronodex::calc {

// The worked hours of one punch day as written to Hrsdept.DB.
struct DeptHoursRecord {
    qint32 Num_succ = 0;
    QDate Date_per;
    qint32 Num_dept = 0;
    qint32 Num_emp = 0;
    QString Type;  // left empty; the hours-by-department window lets a user fill it
    double Num_hrs = 0;
};

}  // namespace chronodex::calc
