#pragma once

#include <QList>
#include <QStringList>

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportenvironment.h"
#include "exportresult.h"

namespace chronodex::exporting {

// The pay ledger as a comma-separated text file: each employee's worked hours of the period,
// one line per employee, under a header line repeated at the top of every page. The file is
// "PayLedger.TXT" in the export folder unless the installation setting names another file.
// A name holding a line break or another control character (stored before the data engine
// refused them) stops the export naming the employee: it would write a line of its own.
class PayLedgerExport : public ExportControl {
public:
    static constexpr const char* kFileName = "PayLedger.TXT";
    // The ledger's page layout: a letter page holds the header and this many employee lines.
    static constexpr int kEmployeesPerPage = 50;

    PayLedgerExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    ExportResult run(const db::PeriodChoice& selection);

    // One employee group: the punch days that follow each other with one Num_emp.
    struct Group {
        int Num_succ = 0;  // of the group's first punch day (the page header's branch)
        int Num_emp = 0;
        int Num_dep = 0;  // of the group's last punch day
        QString Prenom;   // of the card of the group's last punch day
        QString Nom;
        double hours = 0;
    };
    QStringList lines(const QList<Group>& groups) const;

    // A saved value as the text file writes it: enclosed in double quotes when it holds a
    // comma, a space or a double quote, its quotes doubled, so that no value starts a field of
    // its own.
    static QString ledgerValue(const QString& value);

private:
    db::DbError readGroups(const db::PeriodChoice& selection, QList<Group>* groups);

    db::Database& m_db;
    const ExportEnvironment& m_env;
};

}  // namespace chronodex::exporting
