/*
 * Edits the user's choice directly in the system record while flags track what is still missing.
 * open() loads the lists and the record; chooseBranch() and setValue() then post each change at
 * once and end in recheck(), which compares the record with the lists. accept() hands the posted
 * record to the shared data module, and close() makes that module reread it. Because changes are
 * stored immediately, closing without accept() does not undo them.
 */
#include "periodselection.h"

#include "core/masterdata.h"
#include "db/table.h"

namespace chronodex::core {

namespace {

QString fieldText(const db::Value& v) {
    return v.isInteger() ? QString::number(v.toInt()) : v.toText();
}

// Reads key and texts of every record of a cursor in its order; consecutive records with the
// same key give one entry (an employee with two cards is one choice).
db::DbError readEntries(db::Table& t, const QString& key, const QStringList& shown,
                        QList<PeriodListEntry>* out) {
    out->clear();
    for (db::DbError e = t.first(); t.hasRecord() && !t.eof(); e = t.next()) {
        if (e)
            return e;
        PeriodListEntry entry{t.value(key), {}};
        for (const QString& f : shown)
            entry.texts << fieldText(t.value(f));
        // Only neighbours are compared: keys 7, 7, 9 give two entries, 7, 9, 7 give three, and the
        // texts come from the first record of a run.
        if (out->isEmpty() || !(out->last().key == entry.key))
            out->append(entry);
    }
    return {};
}

}  // namespace

PeriodSelection::PeriodSelection(TMasterData& md) : m_md(md) {}

PeriodSelection::~PeriodSelection() = default;

int PeriodSelection::indexOf(const QList<PeriodListEntry>& list, const db::Value& v) {
    if (v.isBlank())
        return -1;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].key == v)
            return i;
    return -1;
}

db::DbError PeriodSelection::open(const PeriodParts& parts) {
    m_parts = parts;
    // recheck() does not touch BranchFlag, so this is where one left from an earlier opening is
    // cleared.
    for (bool& f : m_flags)
        f = false;
    m_system = std::make_unique<db::Table>(m_md.database(), QStringLiteral("System.db"));
    if (db::DbError e = m_system->open())
        return e;
    if (db::DbError e = m_system->first())
        return e;
    if (db::DbError e = readLists())
        return e;
    // Needs the lists just read, since a value counts as missing when its list lacks it.
    recheck();
    return {};
}

db::DbError PeriodSelection::readLists() {
    db::Table models(m_md.database(), QStringLiteral("Model.DB"));
    db::DbError e = models.open();
    // A branch with several models is offered once.
    if (!e)
        e = readEntries(models, QStringLiteral("Num_succ"), {QStringLiteral("Num_succ")}, &m_branches);
    if (e)
        return e;
    db::Table depts(m_md.database(), QStringLiteral("Departement.db"));
    e = depts.open();
    if (!e)
        e = readEntries(depts, QStringLiteral("Num_dep"),
                        {QStringLiteral("Num_dep"), QStringLiteral("Nom_dep")}, &m_departments);
    if (e)
        return e;
    // The stored branch decides which models and employees are listed at the start.
    return readBranchLists(int(m_system->value(QStringLiteral("Num_succ")).toInt()));
}

db::DbError PeriodSelection::readBranchLists(int branch) {
    const db::Condition ofBranch = db::Condition::eq(QStringLiteral("Num_succ"), branch);
    db::Table models(m_md.database(), QStringLiteral("Model.DB"));
    db::DbError e = models.open();
    if (!e)
        e = models.setFilter(ofBranch);
    if (!e)
        e = readEntries(models, QStringLiteral("Model"), {QStringLiteral("Model")}, &m_models);
    if (e)
        return e;
    db::Table cards(m_md.database(), QStringLiteral("Card.DB"));
    e = cards.open();
    // readEntries() merges only neighbouring cards and chooseBranch() takes the first and last
    // entries as range ends, so both depend on the order of this index.
    if (!e)
        e = cards.setIndexName(QStringLiteral("ixCardNumEmp"));
    if (!e)
        e = cards.setFilter(ofBranch);
    if (!e)
        e = readEntries(cards, QStringLiteral("Num_emp"),
                        {QStringLiteral("Num_emp"), QStringLiteral("Prenom"), QStringLiteral("Nom")},
                        &m_employees);
    return e;
}

void PeriodSelection::recheck() {
    const db::Table& s = *m_system;
    // indexOf() also gives -1 for a blank, so one test covers values not set and values no longer
    // listed.
    auto missing = [&](const QList<PeriodListEntry>& list, const char* field) {
        return indexOf(list, s.value(QString::fromLatin1(field))) < 0;
    };
    m_flags[ModelFlag] =
        m_parts.model && (s.value(QStringLiteral("Model")).toText().isEmpty() || missing(m_models, "Model"));
    m_flags[Date1Flag] = m_parts.dates && !s.value(QStringLiteral("Date1")).toDate().isValid();
    m_flags[Date2Flag] = m_parts.dates && !s.value(QStringLiteral("Date2")).toDate().isValid();
    m_flags[Emp1Flag] = m_parts.employees && missing(m_employees, "Num_emp1");
    m_flags[Emp2Flag] = m_parts.employees && missing(m_employees, "Num_emp2");
    m_flags[Dep1Flag] = m_parts.departments && missing(m_departments, "Num_dep1");
    m_flags[Dep2Flag] = m_parts.departments && missing(m_departments, "Num_dep2");
}

bool PeriodSelection::okEnabled() const {
    for (bool f : m_flags)
        if (f)
            return false;
    return true;
}

db::DbError PeriodSelection::post() {
    db::DbError e = m_system->post();
    // A refused post must not leave the record in edit state.
    if (e)
        m_system->cancel();
    return e;
}

db::DbError PeriodSelection::chooseBranch(int branch) {
    // The lists come before edit(): the ranges below are taken from them, and a failed read leaves
    // the record unedited.
    db::DbError e = readBranchLists(branch);
    if (!e)
        e = m_system->edit();
    if (e)
        return e;
    // Employees 12, 15 and 40 give the range 12 to 40. A branch without cards gives blanks, and
    // recheck() then flags both ends if employees are shown.
    const db::Value firstEmp = m_employees.isEmpty() ? db::Value() : m_employees.first().key;
    const db::Value lastEmp = m_employees.isEmpty() ? db::Value() : m_employees.last().key;
    const db::Value firstDep = m_departments.isEmpty() ? db::Value() : m_departments.first().key;
    const db::Value lastDep = m_departments.isEmpty() ? db::Value() : m_departments.last().key;
    for (auto [field, v] :
         {std::pair{"Num_succ", db::Value(branch)}, std::pair{"Num_emp1", firstEmp},
          std::pair{"Num_emp2", lastEmp}, std::pair{"Num_dep1", firstDep}, std::pair{"Num_dep2", lastDep}}) {
        // One refused field cancels all five, so a new branch is not stored with the ranges of the
        // old one.
        if ((e = m_system->setValue(QString::fromLatin1(field), v))) {
            m_system->cancel();
            return e;
        }
    }
    if ((e = post()))
        return e;
    m_flags[BranchFlag] = m_parts.branch && indexOf(m_branches, db::Value(branch)) < 0;
    // The model list is now the branch's own: a model of another branch no longer counts.
    recheck();
    return {};
}

// Does not reload the lists, so a new branch has to go through chooseBranch().
db::DbError PeriodSelection::setValue(const QString& field, const db::Value& value) {
    db::DbError e = m_system->edit();
    if (!e)
        e = m_system->setValue(field, value);
    if (e) {
        m_system->cancel();
        return e;
    }
    if ((e = post()))
        return e;
    recheck();
    return {};
}

db::DbError PeriodSelection::accept() {
    // okEnabled() is not consulted here; callers have to ask it before confirming.
    if (db::DbError e = m_system->edit())
        return e;
    if (db::DbError e = post())
        return e;
    const QString title = m_md.selection.title;
    m_md.selection = db::PeriodChoice::fromSystemRecord(*m_system);
    m_md.selection.title = title;
    return {};
}

db::DbError PeriodSelection::close() {
    // This cursor goes before the shared one is reopened; system() must not be used again until
    // the next open().
    m_system.reset();
    return m_md.MasterReset();
}

}  // namespace chronodex::core
