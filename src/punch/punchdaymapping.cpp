/*
 * Converts between table rows and the plain records of the day calculation, and prepares new
 * records for the store. Cards and models go through NamedReader, which hides whether the source
 * is a cursor or a fetched row, so both give the same result. Punch days, tardiness and department
 * hours are lists indexed by the column enums, whose order must therefore match the table layout.
 * insertRecord() and addRecord() take such a list, fit it to the table and then write it or queue
 * it.
 */
#include "punchdaymapping.h"

#include <map>

#include "db/database.h"
#include "db/valuefit.h"

namespace chronodex::punch {

namespace {

// Reads named fields of the current record of a cursor; a blank reads as 0, false or 00:00.
// Reads fields by name from a cursor's current record or from a fetched row.
class NamedReader {
public:
    // The reader keeps pointers and owns nothing, so the table, or the layout and row, must
    // outlive it. Which constructor ran decides the path in value(): m_table is null for a fetched
    // row.
    explicit NamedReader(const db::Table& table) : m_table(&table) {}
    NamedReader(const db::TableDef& def, const db::Row& row) : m_def(&def), m_row(&row) {}
    qint32 longInt(const char* name) const { return qint32(value(name).toInt()); }
    bool flag(const char* name) const { return value(name).toBool(); }
    double number(const char* name) const { return value(name).toDouble(); }
    QString text(const char* name) const { return value(name).toText(); }

private:
    db::Value value(const char* name) const {
        if (m_table)
            return m_table->value(QString::fromLatin1(name));
        // QList::value() yields a default Value for a position outside the row, where operator[]
        // would be out of range.
        return m_row->values.value(position(name));
    }
    // A field's position, found once per layout and name: a whole branch's cards are read at a
    // time. The names are literals, so their addresses tell them apart.
    int position(const char* name) const {
        // One map per thread, so concurrent readers need no lock. The key holds the addresses of
        // the layout and the name, not their contents, so names built at run time must not be
        // passed in.
        thread_local std::map<std::pair<const db::TableDef*, const char*>, int> known;
        // The -1 holds the place while one search of the map serves both the lookup and the
        // insertion; it is overwritten just below when the name is new.
        const auto [it, inserted] = known.try_emplace({m_def, name}, -1);
        if (inserted)
            it->second = m_def->fieldIndex(QString::fromLatin1(name));
        return it->second;
    }
    const db::Table* m_table = nullptr;
    const db::TableDef* m_def = nullptr;
    const db::Row* m_row = nullptr;
};

StoredCard readCard(const NamedReader& r);

// Keeps "not worked out" apart from a result of 0: an empty optional becomes a blank value, while
// 0.0 is stored as a number.
db::Value optionalNumber(const std::optional<double>& v) {
    return v ? db::Value(*v) : db::Value();
}

}  // namespace

StoredCard cardFromTable(const db::Table& card) {
    return readCard(NamedReader(card));
}

StoredCard cardFromRow(const db::TableDef& def, const db::Row& row) {
    return readCard(NamedReader(def, row));
}

namespace {

// Shared by cardFromTable() and cardFromRow(). The exclusion flag and the names go into the nested
// calc record, which the editor hands to the engine; the rest stays beside it for copying into a
// punch day.
StoredCard readCard(const NamedReader& r) {
    StoredCard c;
    c.calc.Cprime = r.flag("Cprime");
    c.calc.Prenom = r.text("Prenom");
    c.calc.Nom = r.text("Nom");
    c.Num_succ = r.longInt("Num_succ");
    c.Num_emp = r.longInt("Num_emp");
    c.Num_car = r.longInt("Num_car");
    c.Succ_rsp = r.longInt("Succ_rsp");
    c.Model = r.text("Model");
    c.Num_dep = r.longInt("Num_dep");
    c.CExclure = r.flag("CExclure");
    c.CDin_30 = r.flag("CDin_30");
    c.CDin_paye = r.flag("CDin_paye");
    c.CDin_paye2 = r.flag("CDin_paye2");
    return c;
}

}  // namespace

namespace {
StoredModel readModel(const NamedReader& r);
}  // namespace

StoredModel modelFromTable(const db::Table& model) {
    return readModel(NamedReader(model));
}

StoredModel modelFromRow(const db::TableDef& def, const db::Row& row) {
    return readModel(NamedReader(def, row));
}

namespace {

// Shared by modelFromTable() and modelFromRow(). The reference m fills the rules nested in s, the
// part the engine receives; what is assigned to s directly serves the code around the calculation,
// such as the defaults PunchEditor::UpdateModel() copies into a day.
StoredModel readModel(const NamedReader& r) {
    StoredModel s;
    calc::ModelRecord& m = s.rules;
    m.Thresh_brk = r.longInt("Thresh_brk");
    m.Thresh_dnr = r.longInt("Thresh_dnr");
    m.Thresh_deb = r.longInt("Thresh_deb");
    m.Thresh_fin = r.longInt("Thresh_fin");
    m.Thresh_fin2 = r.longInt("Thresh_fin2");
    m.Thresh_tot = r.longInt("Thresh_tot");
    m.Au_brk = r.longInt("Au_brk");
    m.Au_dnr = r.longInt("Au_dnr");
    m.Au_deb = r.longInt("Au_deb");
    m.Au_fin = r.longInt("Au_fin");
    m.Au_fin2 = r.longInt("Au_fin2");
    m.Au_tot = r.longInt("Au_tot");
    m.CPs_brk = r.flag("CPs_brk");
    m.CPs_dnr = r.flag("CPs_dnr");
    m.CPs_deb = r.flag("CPs_deb");
    m.Dim_deb = r.number("Dim_deb");
    m.Lun_deb = r.number("Lun_deb");
    m.Mar_deb = r.number("Mar_deb");
    m.Mer_deb = r.number("Mer_deb");
    m.Jeu_deb = r.number("Jeu_deb");
    m.Ven_deb = r.number("Ven_deb");
    m.Sam_deb = r.number("Sam_deb");
    m.Dim_fin = r.number("Dim_fin");
    m.Lun_fin = r.number("Lun_fin");
    m.Mar_fin = r.number("Mar_fin");
    m.Mer_fin = r.number("Mer_fin");
    m.Jeu_fin = r.number("Jeu_fin");
    m.Ven_fin = r.number("Ven_fin");
    m.Sam_fin = r.number("Sam_fin");
    m.Dim_prm = r.number("Dim_prm");
    m.Lun_prm = r.number("Lun_prm");
    m.Mar_prm = r.number("Mar_prm");
    m.Mer_prm = r.number("Mer_prm");
    m.Jeu_prm = r.number("Jeu_prm");
    m.Ven_prm = r.number("Ven_prm");
    m.Sam_prm = r.number("Sam_prm");
    m.Deb_emp = r.number("Deb_emp");
    m.Fin_emp = r.number("Fin_emp");
    m.Min_pause = r.longInt("Min_pause");
    m.CDin_pcn = r.flag("CDin_pcn");
    m.CDeb_pcn = r.flag("CDeb_pcn");
    m.CCal_ret_ent = r.flag("CCal_ret_ent");
    m.CRet_av = r.flag("CRet_av");
    m.CRet_ap = r.flag("CRet_ap");
    m.M3 = r.longInt("M3");
    m.M6 = r.longInt("M6");
    m.Din30 = r.longInt("Din30");
    m.Din60 = r.longInt("Din60");
    s.Hrs_nou = r.number("Hrs_nou");
    s.CFj_auto = r.flag("CFj_auto");
    s.CHrs_deb_emp = r.flag("CHrs_deb_emp");
    s.CHrs_fin_emp = r.flag("CHrs_fin_emp");
    s.CAuthorisation = r.flag("CAuthorisation");
    s.Min_av = r.longInt("Min_av");
    s.Min_ap = r.longInt("Min_ap");
    s.Deb_arrond = r.text("Deb_arrond");
    s.Fin_arrond = r.text("Fin_arrond");
    return s;
}

}  // namespace

calc::PunchDayRecord punchDayFromValues(const QList<db::Value>& v) {
    calc::PunchDayRecord d;
    // A list shorter than the layout, an empty one included, gives a default record instead of an
    // index past the end.
    if (v.size() < PunchCol::Count)
        return d;
    const auto longInt = [&](int f) { return qint32(v[f].toInt()); };
    d.Num_succ = longInt(PunchCol::Num_succ);
    d.Date_trav = v[PunchCol::Date_trav].toDate();
    d.Succ_rsp = longInt(PunchCol::Succ_rsp);
    d.Num_emp = longInt(PunchCol::Num_emp);
    d.Num_dep = longInt(PunchCol::Num_dep);
    d.CProfil_deb = v[PunchCol::CProfil_deb].toBool();
    d.CDin_30 = v[PunchCol::CDin_30].toBool();
    d.CDin_paye = v[PunchCol::CDin_paye].toBool();
    d.CDin_paye2 = v[PunchCol::CDin_paye2].toBool();
    d.Deb_arrond = v[PunchCol::Deb_arrond].toText();
    d.Fin_arrond = v[PunchCol::Fin_arrond].toText();
    d.Min_av = longInt(PunchCol::Min_av);
    d.Min_ap = longInt(PunchCol::Min_ap);
    d.Min_extra = longInt(PunchCol::Min_extra);
    d.CProfil_fin = v[PunchCol::CProfil_fin].toBool();
    d.Ret_ent_man = longInt(PunchCol::Ret_ent_man);
    d.Pcn_manque = longInt(PunchCol::Pcn_manque);
    // The pointers must follow the order of PunchCol from Deb_jour to Fin_jour, because the loop
    // pairs them by offset: i = 0 is Deb_jour, i = 1 is Out1 and i = 11 is Fin_jour. A column
    // inserted between them would shift the times after it.
    double* const times[] = {&d.Deb_jour, &d.Out1, &d.In1, &d.Out2, &d.In2, &d.Out3,
                             &d.In3,      &d.Out4, &d.In4, &d.Out5, &d.In5, &d.Fin_jour};
    for (int i = 0; i < 12; ++i)
        *times[i] = v[PunchCol::Deb_jour + i].toDouble();
    return d;
}

QList<db::Value> punchDayValues(const NewPunchDay& n) {
    const calc::PunchDayRecord& d = n.day;
    // The list starts out blank, so a column not assigned below stays blank. That is how the
    // fields of kHandSetFields remain unset, and setByHand() answers false for a day written from
    // here.
    QList<db::Value> v(PunchCol::Count);
    v[PunchCol::Num_succ] = d.Num_succ;
    v[PunchCol::Date_trav] = d.Date_trav;
    v[PunchCol::Succ_rsp] = d.Succ_rsp;
    v[PunchCol::Num_emp] = d.Num_emp;
    v[PunchCol::Num_dep] = d.Num_dep;
    v[PunchCol::Modele] = n.Modele;
    v[PunchCol::Num_car] = n.Num_car;
    v[PunchCol::CExclure] = n.CExclure;
    v[PunchCol::CProfil_deb] = d.CProfil_deb;
    v[PunchCol::CDin_30] = d.CDin_30;
    v[PunchCol::CDin_paye] = d.CDin_paye;
    v[PunchCol::CDin_paye2] = d.CDin_paye2;
    v[PunchCol::Deb_arrond] = d.Deb_arrond;
    v[PunchCol::Fin_arrond] = d.Fin_arrond;
    v[PunchCol::Min_av] = d.Min_av;
    v[PunchCol::Min_ap] = d.Min_ap;
    v[PunchCol::CProfil_fin] = d.CProfil_fin;
    v[PunchCol::Pcn_manque] = d.Pcn_manque;
    // Eleven times where punchDayFromValues() reads twelve: i = 10 is In5, the column before
    // Fin_jour, which depends on a flag of its own.
    const double times[] = {d.Deb_jour, d.Out1, d.In1, d.Out2, d.In2, d.Out3,
                            d.In3,      d.Out4, d.In4, d.Out5, d.In5};
    for (int i = 0; i < 11; ++i)
        v[PunchCol::Deb_jour + i] = times[i];
    // Without the flag the column stays blank, even if the record holds an end time.
    if (n.finJourWritten)
        v[PunchCol::Fin_jour] = d.Fin_jour;
    v[PunchCol::Hrs_trav] = optionalNumber(n.Hrs_trav);
    v[PunchCol::Hrs_prime] = optionalNumber(n.Hrs_prime);
    return v;
}

QList<db::Value> tardinessValues(const calc::TardinessRecord& r) {
    // Sized by Count, so the positions below exist; fitRecord() later brings the list to the
    // table's own width.
    QList<db::Value> v(RetardCol::Count);
    v[RetardCol::Num_succ] = r.Num_succ;
    v[RetardCol::Num_emp] = r.Num_emp;
    v[RetardCol::Date_ret] = r.Date_ret;
    v[RetardCol::Min_retard] = r.Min_retard;
    v[RetardCol::Num_retard] = r.Num_retard;
    v[RetardCol::Ent_retard] = r.Ent_retard;
    v[RetardCol::Pcn_manque] = r.Pcn_manque;
    v[RetardCol::Succ_rsp] = r.Succ_rsp;
    v[RetardCol::Num_dep] = r.Num_dep;
    v[RetardCol::Prenom] = r.Prenom;
    v[RetardCol::Nom] = r.Nom;
    return v;
}

QList<db::Value> deptHoursValues(const calc::DeptHoursRecord& r) {
    // Built like the tardiness list, with the positions of HrsdeptCol.
    QList<db::Value> v(HrsdeptCol::Count);
    v[HrsdeptCol::Num_succ] = r.Num_succ;
    v[HrsdeptCol::Date_per] = r.Date_per;
    v[HrsdeptCol::Num_dept] = r.Num_dept;
    v[HrsdeptCol::Num_emp] = r.Num_emp;
    v[HrsdeptCol::Type] = r.Type;
    v[HrsdeptCol::Num_hrs] = r.Num_hrs;
    return v;
}

namespace {

// Gives the list exactly one value per field: missing ones are added as blanks and surplus ones
// cut off. Stops at the first value that does not fit, so the list may be left partly processed;
// both callers work on their own copy.
db::DbError fitRecord(const db::TableDef& table, QList<db::Value>& values) {
    values.resize(table.fields.size());
    for (int f = 0; f < values.size(); ++f)
        if (db::DbError e = db::fitValue(table, f, values[f]))
            return e;
    return {};
}

}  // namespace

// Nothing reaches the store unless each value fits. The insertion opens no transaction itself;
// PunchEditor::PostRecords() calls it inside the one save() has begun.
db::DbError insertRecord(db::Database& db, const db::TableDef& table, QList<db::Value> values) {
    if (db::DbError e = fitRecord(table, values))
        return e;
    db::Row row{0, std::move(values)};
    return db.insertRow(table, row);
}

db::DbError addRecord(const db::TableDef& table, QList<db::Value> values, QList<db::Row>* rows) {
    // On failure the rows gathered so far are left as they were, without the rejected record.
    if (db::DbError e = fitRecord(table, values))
        return e;
    rows->append(db::Row{0, std::move(values)});
    return {};
}

}  // namespace chronodex::punch
