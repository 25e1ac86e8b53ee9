#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "calc/cardrecord.h"
#include "calc/depthoursrecord.h"
#include "calc/modelrecord.h"
#include "calc/punchdayrecord.h"
#include "calc/tardinessrecord.h"
#include "db/table.h"
#include "db/value.h"

// The one place where rows of the tables become the plain records of the day calculation and
// back. The hot tables (punch days, tardiness, department hours) are read and written by field
// position, which a test checks against the catalogue; cards and models, read once per run and
// kept, by field name.
namespace chronodex::punch {

namespace PunchCol {
enum : int {
    Num_succ,
    Date_trav,
    Succ_rsp,
    Num_emp,
    Num_dep,
    Modele,
    Num_car,
    CExclure,
    CProfil_deb,
    CDin_30,
    CDin_paye,
    CDin_paye2,
    Deb_arrond,
    Fin_arrond,
    Min_av,
    Min_ap,
    Min_extra,
    CProfil_fin,
    Ret_ent_man,
    Hrs_adj,
    Pcn_manque,
    Deb_jour,
    Out1,
    In1,
    Out2,
    In2,
    Out3,
    In3,
    Out4,
    In4,
    Out5,
    In5,
    Fin_jour,
    Hrs_trav,
    Hrs_prime,
    Count
};
}

namespace RetardCol {
enum : int {
    Num_succ,
    Num_emp,
    Date_ret,
    Min_retard,
    Num_retard,
    Ent_retard,
    Pcn_manque,
    Succ_rsp,
    Num_dep,
    Prenom,
    Nom,
    Count
};
}

namespace HrsdeptCol {
enum : int { Num_succ, Date_per, Num_dept, Num_emp, Type, Num_hrs, Count };
}

// An employee card: what the calculation reads, and what the conversion copies into a punch day.
struct StoredCard {
    calc::CardRecord calc;
    qint32 Num_succ = 0;
    qint32 Num_emp = 0;
    qint32 Num_car = 0;
    qint32 Succ_rsp = 0;
    QString Model;
    qint32 Num_dep = 0;
    bool CExclure = false;
    bool CDin_30 = false;
    bool CDin_paye = false;
    bool CDin_paye2 = false;
};

// A model: its calculation rules, and what the conversion and the authorisation pass read.
struct StoredModel {
    calc::ModelRecord rules;
    double Hrs_nou = 0;  // fraction of a day: punches before it belong to the previous work date
    bool CFj_auto = false;
    bool CHrs_deb_emp = false;
    bool CHrs_fin_emp = false;
    bool CAuthorisation = false;
    qint32 Min_av = 0;
    qint32 Min_ap = 0;
    QString Deb_arrond;
    QString Fin_arrond;
};

// A new punch day as the conversion writes it. Min_extra, Ret_ent_man and Hrs_adj stay blank;
// Fin_jour, Hrs_trav and Hrs_prime are blank unless set.
struct NewPunchDay {
    calc::PunchDayRecord day;
    QString Modele;
    qint32 Num_car = 0;
    bool CExclure = false;
    bool finJourWritten = false;
    std::optional<double> Hrs_trav;
    std::optional<double> Hrs_prime;
};

StoredCard cardFromTable(const db::Table& card);
StoredCard cardFromRow(const db::TableDef& def, const db::Row& row);
StoredModel modelFromTable(const db::Table& model);
StoredModel modelFromRow(const db::TableDef& def, const db::Row& row);

calc::PunchDayRecord punchDayFromValues(const QList<db::Value>& values);
QList<db::Value> punchDayValues(const NewPunchDay& day);
QList<db::Value> tardinessValues(const calc::TardinessRecord& record);
QList<db::Value> deptHoursValues(const calc::DeptHoursRecord& record);

// Inserts one record with these values, in field order, each checked against its field first.
// Batch work writes straight to the store: a cursor's edit buffer and signals serve windows.
db::DbError insertRecord(db::Database& db, const db::TableDef& table, QList<db::Value> values);
// The same record made ready and kept in `rows`, for work that writes many at once
// (Database::insertRows): one statement a table on the server instead of one a record.
db::DbError addRecord(const db::TableDef& table, QList<db::Value> values, QList<db::Row>* rows);

}  // namespace chronodex::punch
