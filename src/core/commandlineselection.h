#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "db/dberror.h"
#include "db/periodchoice.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::core {

// The options of a command-line selection, as given: each unset one is absent.
struct SelectionOptions {
    std::optional<int> branch, firstEmployee, lastEmployee, firstDepartment, lastDepartment;
    std::optional<QString> model;
    QDate firstDate, lastDate;
    // Start from the selection the period dialog stored in System.db instead of whole ranges.
    bool stored = false;

    bool anyGiven() const;
};

// The selection a command line works on. A nightly run must not depend on what a clerk last chose
// in a window: what the options say is the selection, and an option that is absent stands for its
// whole range — every branch of Model.DB, every employee and department, and the dates from the
// first to the last work date that Import.DB or punch.DB holds for the branch. Only `stored` starts
// from System.db's selection, the options given then replacing its parts.
class CommandLineSelection {
public:
    // One choice per branch, in branch order. A branch with no work date at all (and no dates
    // given) is left out: there is nothing to work on.
    [[nodiscard]] static db::DbError resolve(db::Database& database, const SelectionOptions& options,
                                             QList<db::PeriodChoice>* choices);

    // The branches of Model.DB, in order.
    [[nodiscard]] static db::DbError branches(db::Database& database, QList<int>* out);
    // The first and last work dates of a branch in Import.DB and punch.DB; invalid when none.
    [[nodiscard]] static db::DbError workDates(db::Database& database, int branch, QDate* first, QDate* last);
};

}  // namespace chronodex::core
