#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace chronodex::calc {

// The lateness of one punch day as written to Retard.DB.
struct TardinessRecord {
    qint32 Num_succ = 0;
    qint32 Num_emp = 0;
    QDate Date_ret;
    qint32 Min_retard = 0;
    qint32 Num_retard = 0;
    qint32 Ent_retard = 0;
    qint32 Pcn_manque = 0;
    qint32 Succ_rsp = 0;
    qint32 Num_dep = 0;
    QString Prenom;
    QString Nom;
};

}  // namespace chronodex::calc
