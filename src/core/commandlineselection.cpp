/*
 * Resolves command-line options into one PeriodChoice per branch. resolve picks a base choice and
 * a branch list, lays the given options over a copy of the base for each branch, and fills missing
 * dates from the work dates in the tables. Database errors are passed up at once, so the output
 * lists are meaningful only on success.
 */
#include "core/commandlineselection.h"

#include <algorithm>

#include "db/condition.h"
#include "db/table.h"

namespace chronodex::core {

using db::Condition;
using db::DbError;

bool SelectionOptions::anyGiven() const {
    // A model counts as given even when its text is empty, dates only when valid. `stored` is left
    // out, as it chooses the starting point and is not itself a part of the selection.
    return branch || firstEmployee || lastEmployee || firstDepartment || lastDepartment || model ||
           firstDate.isValid() || lastDate.isValid();
}

DbError CommandLineSelection::branches(db::Database& database, QList<int>* out) {
    out->clear();
    db::Table models(database, QStringLiteral("Model.DB"));
    if (DbError e = models.open())
        return e;
    DbError e = models.first();
    // An error from first() or next() ends the loop and is told apart from the normal end by the
    // test after it.
    for (; !e && !models.eof(); e = models.next()) {
        const int branch = int(models.value(QStringLiteral("Num_succ")).toInt());
        // Several models may share a branch, so duplicates are dropped here to give one choice per
        // branch later.
        if (!out->contains(branch))
            out->append(branch);
    }
    if (e)
        return e;
    std::sort(out->begin(), out->end());
    return {};
}

namespace {

// The first and last Date_trav of `table` for the branch, in the order of `index` (empty: the key).
DbError dateBounds(db::Database& database, const QString& table, const QString& index, int branch,
                   QDate* first, QDate* last) {
    db::Table t(database, table);
    if (DbError e = t.open())
        return e;
    // The bounds are read from the first and last rows alone, so the order in force must follow
    // Date_trav within a branch. Another index here would give wrong bounds without an error.
    if (!index.isEmpty())
        if (DbError e = t.setIndexName(index))
            return e;
    if (DbError e = t.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch)))
        return e;
    if (DbError e = t.first())
        return e;
    // No rows for the branch is not a failure; the bounds found so far stay as they are.
    if (t.eof())
        return {};
    const QDate low = t.value(QStringLiteral("Date_trav")).toDate();
    if (DbError e = t.last())
        return e;
    const QDate high = t.value(QStringLiteral("Date_trav")).toDate();
    // Bounds only widen, which merges the tables: 3 to 10 March from one and 1 to 8 March from the
    // other give 1 to 10 March. Invalid dates are passed over.
    if (low.isValid() && (!first->isValid() || low < *first))
        *first = low;
    if (high.isValid() && (!last->isValid() || high > *last))
        *last = high;
    return {};
}

}  // namespace

DbError CommandLineSelection::workDates(db::Database& database, int branch, QDate* first, QDate* last) {
    *first = *last = QDate();
    // Both bounds were reset first because dateBounds merges into what it receives; old values
    // would otherwise leak into the result.
    if (DbError e = dateBounds(database, QStringLiteral("Import.DB"), QStringLiteral("ixImportDateTrav"),
                               branch, first, last))
        return e;
    return dateBounds(database, QStringLiteral("punch.DB"), {}, branch, first, last);
}

DbError CommandLineSelection::resolve(db::Database& database, const SelectionOptions& options,
                                      QList<db::PeriodChoice>* choices) {
    choices->clear();
    db::PeriodChoice base;
    if (options.stored)
        if (DbError e = db::PeriodChoice::read(database, &base))
            return e;
    QList<int> branchList;
    // An explicit branch wins over the stored one; Model.DB is read only when neither applies.
    if (options.branch)
        branchList = {*options.branch};
    else if (options.stored)
        branchList = {base.branch};
    else if (DbError e = branches(database, &branchList))
        return e;
    for (const int branch : std::as_const(branchList)) {
        // A fresh copy per branch keeps dates filled in for one branch from reaching the next.
        db::PeriodChoice c = base;
        c.branch = branch;
        c.model = options.model.value_or(c.model);
        c.firstEmployee = options.firstEmployee.value_or(c.firstEmployee);
        c.lastEmployee = options.lastEmployee.value_or(c.lastEmployee);
        c.firstDepartment = options.firstDepartment.value_or(c.firstDepartment);
        c.lastDepartment = options.lastDepartment.value_or(c.lastDepartment);
        if (options.firstDate.isValid())
            c.firstDate = options.firstDate;
        if (options.lastDate.isValid())
            c.lastDate = options.lastDate;
        // A stored selection keeps its dates as they are. Otherwise only the missing end is looked
        // up, so a given first date stays and the last work date completes it.
        if (!options.stored && (!c.firstDate.isValid() || !c.lastDate.isValid())) {
            QDate first, last;
            if (DbError e = workDates(database, branch, &first, &last))
                return e;
            if (!c.firstDate.isValid())
                c.firstDate = first;
            if (!c.lastDate.isValid())
                c.lastDate = last;
            if (!c.firstDate.isValid() || !c.lastDate.isValid())
                continue;  // the branch has no work date: nothing to do
        }
        choices->append(c);
    }
    return {};
}

}  // namespace chronodex::core
