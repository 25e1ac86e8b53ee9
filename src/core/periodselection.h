#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/periodparts.h"
#include "db/dberror.h"
#include "db/value.h"

namespace chronodex::db {
class Table;
}

namespace chronodex::core {

class TMasterData;

// One entry of a period dialog list: the stored number or code and the texts shown.
struct PeriodListEntry {
    db::Value key;
    QStringList texts;
};

// The work of the period dialog without its window. It edits the system record through its own
// cursor, so that the dialog opens on the last choice; confirming copies the choice into the
// shared data module's period selection. One missing-value flag per check; OK is allowed
// exactly when none is set. Hidden parts never set a flag.
class PeriodSelection {
public:
    enum Flag {
        BranchFlag,
        ModelFlag,
        Date1Flag,
        Date2Flag,
        Emp1Flag,
        Emp2Flag,
        Dep1Flag,
        Dep2Flag,
        FlagCount
    };

    explicit PeriodSelection(TMasterData& md);
    ~PeriodSelection();

    // Opens the lists and the system record, shows the parts and sets the flags of the shown ones.
    db::DbError open(const PeriodParts& parts);
    const PeriodParts& parts() const { return m_parts; }
    db::Table& system() { return *m_system; }

    const QList<PeriodListEntry>& branches() const { return m_branches; }
    const QList<PeriodListEntry>& models() const { return m_models; }
    const QList<PeriodListEntry>& employees() const { return m_employees; }
    const QList<PeriodListEntry>& departments() const { return m_departments; }

    // The chosen branch: lists its models and cards, selects all its employees and every
    // department, posts.
    db::DbError chooseBranch(int branch);
    // Any other change of a bound value: written, posted, flags recomputed.
    db::DbError setValue(const QString& field, const db::Value& value);
    // Recomputes the model, date, employee and department flags.
    void recheck();

    bool flag(Flag f) const { return m_flags[f]; }
    bool okEnabled() const;

    // OK: posts the system record and copies the choice into the shared data module.
    db::DbError accept();
    // Either way: closes the cursors and resets the shared data module.
    db::DbError close();

    // Position in a list of a stored value; -1 when the box would show nothing.
    static int indexOf(const QList<PeriodListEntry>& list, const db::Value& v);

private:
    db::DbError readLists();
    db::DbError readBranchLists(int branch);
    db::DbError post();

    TMasterData& m_md;
    std::unique_ptr<db::Table> m_system;
    PeriodParts m_parts;
    bool m_flags[FlagCount] = {};
    QList<PeriodListEntry> m_branches;
    QList<PeriodListEntry> m_models;
    QList<PeriodListEntry> m_employees;
    QList<PeriodListEntry> m_departments;
};

}  // namespace chronodex::core
