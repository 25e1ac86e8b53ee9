#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace chronodex::calc {

// The fields of one punch day (a punch.DB row) that the day calculation reads. Times are
// fractions of a day; 00:00 is no punch. Member names are the table's field names.
struct PunchDayRecord {
    qint32 Num_succ = 0;
    QDate Date_trav;
    qint32 Succ_rsp = 0;
    qint32 Num_emp = 0;
    qint32 Num_dep = 0;
    bool CProfil_deb = false;
    bool CDin_30 = false;
    bool CDin_paye = false;
    bool CDin_paye2 = false;
    QString Deb_arrond;
    QString Fin_arrond;
    qint32 Min_av = 0;
    qint32 Min_ap = 0;
    qint32 Min_extra = 0;
    bool CProfil_fin = false;
    qint32 Ret_ent_man = 0;
    qint32 Pcn_manque = 0;
    double Deb_jour = 0;
    double Out1 = 0;
    double In1 = 0;
    double Out2 = 0;
    double In2 = 0;
    double Out3 = 0;
    double In3 = 0;
    double Out4 = 0;
    double In4 = 0;
    double Out5 = 0;
    double In5 = 0;
    double Fin_jour = 0;
};

}  // namespace chronodex::calc
