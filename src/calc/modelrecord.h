#pragma once

#include <QtGlobal>

namespace chronodex::calc {

// The fields of a model (a Model.DB row) that the day calculation reads. A default-constructed
// record is what a missing model reads as: every count 0, every flag false, every time 00:00.
struct ModelRecord {
    qint32 Thresh_brk = 0;
    qint32 Thresh_dnr = 0;
    qint32 Thresh_deb = 0;
    qint32 Thresh_fin = 0;
    qint32 Thresh_fin2 = 0;
    qint32 Thresh_tot = 0;
    qint32 Au_brk = 0;
    qint32 Au_dnr = 0;
    qint32 Au_deb = 0;
    qint32 Au_fin = 0;  // kept with its row; no rule reads it
    qint32 Au_fin2 = 0;
    qint32 Au_tot = 0;
    bool CPs_brk = false;
    bool CPs_dnr = false;
    bool CPs_deb = false;
    // Premium window per weekday, Sunday first.
    double Dim_deb = 0;
    double Lun_deb = 0;
    double Mar_deb = 0;
    double Mer_deb = 0;
    double Jeu_deb = 0;
    double Ven_deb = 0;
    double Sam_deb = 0;
    double Dim_fin = 0;
    double Lun_fin = 0;
    double Mar_fin = 0;
    double Mer_fin = 0;
    double Jeu_fin = 0;
    double Ven_fin = 0;
    double Sam_fin = 0;
    double Dim_prm = 0;
    double Lun_prm = 0;
    double Mar_prm = 0;
    double Mer_prm = 0;
    double Jeu_prm = 0;
    double Ven_prm = 0;
    double Sam_prm = 0;
    double Deb_emp = 0;
    double Fin_emp = 0;
    qint32 Min_pause = 0;
    bool CDin_pcn = false;
    bool CDeb_pcn = false;
    bool CCal_ret_ent = false;
    bool CRet_av = false;
    bool CRet_ap = false;
    qint32 M3 = 0;
    qint32 M6 = 0;
    qint32 Din30 = 0;
    qint32 Din60 = 0;
};

}  // namespace chronodex::calc
