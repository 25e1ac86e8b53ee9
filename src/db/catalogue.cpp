/*
 * Describes in memory the layout of the program's tables: their fields, keys and secondary
 * indexes. Tables are written as short text specs, which makeTable turns into a TableDef whose
 * keys and indexes refer to fields by position. buildTables lists them in one sequence, and
 * Catalogue hands out that list, or pointers into it, to callers that look a table up by file name
 * or by layout version. The TableDef lookups then turn field and index names into positions and
 * IndexDef pointers, answering -1 or null for an unknown name.
 */
#include "catalogue.h"

namespace chronodex::db {

namespace {

// A field written as "Name:Type": L Long, S Short, N Number, D Date, T Time, B Logical, A<n> text.
FieldDef parseField(const char* spec) {
    // A spec needs at least one character after the colon, as that character alone chooses the
    // type: "Num_dep:L" gives the name Num_dep and Long.
    const QString s = QString::fromLatin1(spec);
    const int colon = s.indexOf(':');
    const QString name = s.left(colon);
    const QString type = s.mid(colon + 1);
    switch (type.at(0).toLatin1()) {
        case 'L':
            return {name, FieldType::Long};
        case 'S':
            return {name, FieldType::Short};
        case 'N':
            return {name, FieldType::Number};
        case 'D':
            return {name, FieldType::Date};
        case 'T':
            return {name, FieldType::Time};
        case 'B':
            return {name, FieldType::Logical};
        default:
            // The digits after the letter are the size: "A25" gives 25. A letter without a case
            // above also ends here as text, with size 0 when no number follows it.
            return {name, FieldType::Alpha, type.mid(1).toInt()};
    }
}

struct IndexSpec {
    const char* name;
    QStringList fields;
    bool unique;
};

// The primary key is the first keyFields fields, so the sequence of the specs decides it; 0 makes
// a table without a key. The key is settled before the secondary indexes, which take their order
// and keptByPrimary from it.
TableDef makeTable(const char* fileName, std::initializer_list<const char*> fields, int keyFields,
                   bool uniqueKey, std::initializer_list<IndexSpec> indexes = {}) {
    TableDef t;
    t.fileName = QString::fromLatin1(fileName);
    t.sqlName = t.fileName.left(t.fileName.indexOf('.'));
    for (const char* f : fields)
        t.fields.append(parseField(f));
    for (int i = 0; i < keyFields; ++i)
        t.primary.fields.append(i);
    t.primary.unique = uniqueKey;
    // For a unique key the order ends with the key's own fields. Retard.DB, with 3 key fields of
    // 11 and a key that is not unique, goes on with positions 3 to 10 below.
    t.primary.order = t.primary.fields;
    // A key that does not refuse a second record (two departments of one date) orders such
    // records by their other fields, so that they come alike whatever order they were stored in.
    if (!uniqueKey && keyFields > 0)
        for (int f = keyFields; f < t.fields.size(); ++f)
            t.primary.order.append(f);
    for (const IndexSpec& spec : indexes) {
        IndexDef ix{QString::fromLatin1(spec.name), {}, {}, spec.unique};
        // The names must be fields of this table: fieldIndex answers -1 for others, and its answer
        // is stored as it comes.
        for (const QString& f : spec.fields)
            ix.fields.append(t.fieldIndex(f));
        // The key fields that the index lacks are added to break ties. ixCardNumDep has positions
        // 0 and 5, and the six-field key of Card.DB completes them to 0, 5, 1, 2, 3, 4.
        ix.order = ix.fields;
        for (int f : std::as_const(t.primary.fields))
            if (!ix.order.contains(f))
                ix.order.append(f);
        // True when the index fields are the start of a unique key, in the same sequence. In
        // Card.DB, ixCardNumEmp is 0, 1 and matches; ixCardNumCar is 0, 2 and does not, so the
        // store needs an index for it.
        ix.keptByPrimary = uniqueKey && ix.fields == t.primary.fields.mid(0, ix.fields.size());
        t.indexes.append(ix);
    }
    return t;
}

// The sequence of the entries matters: createTables makes the tables in it and tablesSince reports
// in it. A field's place in its list is its position in the record, so a field inserted in the
// middle shifts those after it, and perhaps the key.
QList<TableDef> buildTables() {
    QList<TableDef> t;
    t << makeTable(
        "System.db",
        {"Lang_id:A2",     "Date_format:A6", "Date:D",       "Date0:D",    "Date1:D",    "Date2:D",
         "Imp_date:D",     "Date_comp:D",    "Type_rap:A25", "Num_succ:L", "Model:A4",   "Sys_counter:L",
         "Count_import:L", "Count_punch:L",  "Ok:B",         "Num_car1:L", "Num_car2:L", "Num_emp1:L",
         "Num_emp2:L",     "Num_dep1:L",     "Num_dep2:L",   "Version:A10",  "Hrs_max:N"},
        0, false);
    t << makeTable("Lang.DB",
                   {
#include "langfields.inc"
                   },
                   1, true);
    // With six key fields, one Num_succ and Num_emp may stand in several records that differ in
    // Num_car, Model or Num_dep, so ixCardNumEmp cannot be unique.
    t << makeTable(
        "Card.DB",
        {"Num_succ:L",      "Num_emp:L",      "Num_car:L",       "Succ_rsp:L", "Model:A4",   "Num_dep:L",
         "Prenom:A25",      "Nom:A25",        "Function:A25",    "CSuper:B",   "CExclure:B", "Cprime:B",
         "CDin_30:B",       "CDin_paye:B",    "CDin_paye2:B",    "Deb_emp:T",  "Fin_emp:T",  "Wkly_OT1_Hrs:N",
         "Wkly_OT1_Fact:N", "Wkly_OT2_Hrs:N", "Wkly_OT2_Fact:N", "Hrs_Auto:N"},
        6, true,
        {{"ixCardNumEmp", {"Num_succ", "Num_emp"}, false},
         {"ixCardNumCar", {"Num_succ", "Num_car"}, false},
         {"ixCardNumDep", {"Num_succ", "Num_dep"}, false}});
    t << makeTable("Departement.db", {"Num_dep:L", "Nom_dep:A25", "CExclude:B"}, 1, true);
    t << makeTable("Code.db", {"Code:L", "Desc:A25"}, 1, true);
    t << makeTable("Model.DB",
                   {"Num_succ:L",
                    "Model:A4",
                    "Thresh_brk:L",
                    "Thresh_dnr:L",
                    "Thresh_deb:L",
                    "Thresh_fin:L",
                    "Thresh_fin2:L",
                    "Thresh_tot:L",
                    "Au_brk:L",
                    "Au_dnr:L",
                    "Au_deb:L",
                    "Au_fin:L",
                    "Au_fin2:L",
                    "Au_tot:L",
                    "CPs_brk:B",
                    "CPs_dnr:B",
                    "CPs_deb:B",
                    "Dim_deb:T",
                    "Lun_deb:T",
                    "Mar_deb:T",
                    "Mer_deb:T",
                    "Jeu_deb:T",
                    "Ven_deb:T",
                    "Sam_deb:T",
                    "Dim_fin:T",
                    "Lun_fin:T",
                    "Mar_fin:T",
                    "Mer_fin:T",
                    "Jeu_fin:T",
                    "Ven_fin:T",
                    "Sam_fin:T",
                    "Dim_prm:N",
                    "Lun_prm:N",
                    "Mar_prm:N",
                    "Mer_prm:N",
                    "Jeu_prm:N",
                    "Ven_prm:N",
                    "Sam_prm:N",
                    "Hrs_reg:N",
                    "Hrs_nou:T",
                    "Deb_emp:T",
                    "Fin_emp:T",
                    "Min_pause:L",
                    "CHrs_deb_emp:B",
                    "CHrs_fin_emp:B",
                    "CDin_pcn:B",
                    "CDeb_pcn:B",
                    "Deb_arrond:A1",
                    "Fin_arrond:A1",
                    "CCal_ret_ent:B",
                    "Import_file:A60",
                    "Import_path:A60",
                    "CAuthorisation:B",
                    "Min_av:L",
                    "Min_ap:L",
                    "CRet_av:B",
                    "CRet_ap:B",
                    "M3:L",
                    "M6:L",
                    "CFj_auto:B",
                    "CImp_except:B",
                    "Din30:L",
                    "Din60:L"},
                   2, true);
    // None of the three indexes is a start of the key, so keptByPrimary stays false for them.
    // ixPunchSuccRsp orders by positions 2, 1, 3, 21 and then by 0 and 4, the key fields it lacks.
    t << makeTable(
        "punch.DB",
        {"Num_succ:L",    "Date_trav:D",   "Succ_rsp:L",    "Num_emp:L",  "Num_dep:L",   "Modele:A4",
         "Num_car:L",     "CExclure:B",    "CProfil_deb:B", "CDin_30:B",  "CDin_paye:B", "CDin_paye2:B",
         "Deb_arrond:A1", "Fin_arrond:A1", "Min_av:L",      "Min_ap:L",   "Min_extra:L", "CProfil_fin:B",
         "Ret_ent_man:L", "Hrs_adj:L",     "Pcn_manque:L",  "Deb_jour:T", "Out1:T",      "In1:T",
         "Out2:T",        "In2:T",         "Out3:T",        "In3:T",      "Out4:T",      "In4:T",
         "Out5:T",        "In5:T",         "Fin_jour:T",    "Hrs_trav:N", "Hrs_prime:N"},
        5, true,
        {{"ixPunchNumEmp", {"Num_succ", "Num_emp"}, false},
         {"ixPunchSuccRsp", {"Succ_rsp", "Date_trav", "Num_emp", "Deb_jour"}, false},
         {"ixPunchSuccRspEmp", {"Succ_rsp", "Num_emp", "Date_trav"}, false}});
    // ixImportCard is the start of the key and is served by it. ixImportDateTrav uses the first
    // four key fields, but with Date_trav ahead of Card_id, so the primary order cannot serve it.
    t << makeTable(
        "Import.DB",
        {"Num_succ:L", "Card_id:L", "Date_trav:D", "Punch_time:T", "Code_val:L", "Id:A1", "Security:L",
         "DST:L", "Super_id:L", "Super_code:L", "Field10:A6", "Field12:A3", "Field13:A1", "Field14:A1"},
        5, true,
        {{"ixImportCard", {"Num_succ", "Card_id"}, false},
         {"ixImportSuper", {"Num_succ", "Super_id"}, false},
         {"ixImportPunchTime", {"Id", "Num_succ", "Date_trav", "Punch_time"}, false},
         {"ixImportDateTrav", {"Num_succ", "Date_trav", "Card_id", "Punch_time"}, false}});
    // Tardiness and department hours are looked up by their first fields, which do not refuse
    // a second record: an employee may have two punch days of one date in two departments.
    t << makeTable("Retard.DB",
                   {"Num_succ:L", "Num_emp:L", "Date_ret:D", "Min_retard:L", "Num_retard:L", "Ent_retard:L",
                    "Pcn_manque:L", "Succ_rsp:L", "Num_dep:L", "Prenom:A25", "Nom:A25"},
                   3, false);
    // Two records may agree in all four key fields; they are then ordered by Type and Num_hrs, the
    // fields left over.
    t << makeTable("Hrsdept.DB",
                   {"Num_succ:L", "Date_per:D", "Num_dept:L", "Num_emp:L", "Type:A1", "Num_hrs:N"}, 4, false);
    t << makeTable("TmpHrs_dept.db",
                   {"Num_succ:L", "Date1:D", "Num_dept:L", "Date2:D", "Num_hrs:N", "Num_emp:L"}, 0, false);
    t << makeTable("Budget.db", {"Num_succ:L", "Num_dept:L", "Date_deb:D", "Date_fin:D", "Num_hrs:N"}, 0,
                   false);
    t << makeTable(
        "Poll_setup.db",
        {"Num_succ:L", "Model:A4", "Desc:A25", "Conn_type:A5", "Port:A4", "Baud:A5", "Parity:A4",
         "Stop_bit:A3", "Word_len:A1", "Flow:A8", "Wait_modem:L", "Wait_xfer:L", "Wait_rx:L", "Filename:A20",
         "Modem_type:A50", "Filepath:A50", "Archivepath:A50", "Active:B", "Phone_number:A25"},
        2, true);
    TableDef poin =
        makeTable("poin01.dbf",
                  {"SUCCU01:S", "NOEMP01:N", "DATEP01:D", "JOURP01:S", "NBHRS01:N", "HRFDS01:S"}, 0, false);
    // Makes createTables leave the table out of the store; createDataFolder creates it as a file
    // in the export folder instead.
    poin.dbase = true;
    t << poin;
    // The closed dates of each branch: a punch day, lateness or department-hours record of one
    // is no longer changed by anything but a reopening. Nb_import counts the date's imported
    // records when it was closed, so that those that arrived afterwards can be told.
    TableDef cloture = makeTable("Cloture.DB",
                                 {"Num_succ:L", "Date_trav:D", "Date_clot:D", "Heure_clot:T", "Usager:A25",
                                  "Poste:A40", "Nb_import:L"},
                                 2, true);
    // Has to be set before the append below, which stores a copy. tablesSince(3) answers this
    // table and Journal.DB, tablesSince(0) the fourteen before them.
    cloture.sinceVersion = 3;
    t << cloture;
    // The journal of changes: one entry (Num_jrn) of one line or more (Ligne), each line saying
    // when, who, where from, which operation and which day or period; a change of a punch day
    // takes one line for each field that changed, with the values before and after.
    TableDef journal = makeTable(
        "Journal.DB",
        {"Num_jrn:L",     "Ligne:L",       "Date_jrn:D", "Heure_jrn:T", "Usager:A25", "Poste:A40",
         "Programme:A25", "Operation:A20", "Num_succ:L", "Date_trav:D", "Num_emp:L",  "Num_dep:L",
         "Succ_rsp:L",    "Date1:D",       "Date2:D",    "Nombre:L",    "Laisses:L",  "Champ:A20",
         "Avant:A60",     "Apres:A60",     "Motif:A120"},
        2, true,
        {{"ixJournalDate", {"Date_trav", "Num_succ"}, false}, {"ixJournalJour", {"Date_jrn"}, false}});
    journal.sinceVersion = 3;
    t << journal;
    return t;
}

}  // namespace

int TableDef::fieldIndex(QStringView name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The primary key is not searched, as it has no name. The pointer leads into this TableDef's own
// list and holds as long as that list is unchanged.
const IndexDef* TableDef::findIndex(QStringView name) const {
    for (const IndexDef& ix : indexes)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

// The sequence of the names counts: on Card.DB, Num_succ then Num_emp finds ixCardNumEmp, while
// Num_emp then Num_succ finds nothing. An empty list matches the primary of a table without a key
// and gives null for a keyed one.
const IndexDef* TableDef::findIndexByFields(const QStringList& names) const {
    QList<int> wanted;
    for (const QString& n : names) {
        const int i = fieldIndex(n.trimmed());
        if (i < 0)
            return nullptr;
        wanted.append(i);
    }
    if (primary.fields == wanted)
        return &primary;
    for (const IndexDef& ix : indexes)
        if (ix.fields == wanted)
            return &ix;
    return nullptr;
}

const QList<TableDef>& Catalogue::tables() {
    // Built on the first call; C++ initialises a local static once even when several threads
    // arrive together. The list is const and lives until the program ends, so the TableDef
    // pointers given out below stay valid.
    static const QList<TableDef> all = buildTables();
    return all;
}

// Tests for equality, not "at least", so a store several versions behind needs one call for each
// version.
QList<const TableDef*> Catalogue::tablesSince(int version) {
    QList<const TableDef*> out;
    for (const TableDef& t : tables())
        if (t.sinceVersion == version)
            out.append(&t);
    return out;
}

// The extension is part of the name: "card.db" is found, "card" is not.
const TableDef* Catalogue::find(QStringView fileName) {
    for (const TableDef& t : tables())
        if (t.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

}  // namespace chronodex::db
