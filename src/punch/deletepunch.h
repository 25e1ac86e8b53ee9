#pragma once

#include <QObject>
#include <QString>

#include "db/database.h"
#include "db/periodchoice.h"

namespace chronodex::punch {

// Purges a branch's period: every punch day and every imported record (punches and supervisors'
// transactions alike) whose work date lies from the first to the last date. Tardiness and department-hours
// records stay. Both deletions are written in one transaction.
class DeletePunch : public QObject {
    Q_OBJECT
public:
    explicit DeletePunch(db::Database& db, QObject* parent = nullptr);

    void setPeriod(const db::PeriodChoice& period) { m_period = period; }

    // DelPunch then DelImport, together. False when the data engine failed (nothing is deleted).
    bool run();

    int punchDaysDeleted() const { return m_punchDays; }
    int importsDeleted() const { return m_imports; }
    // "%d poinçons supprimés" with the number of punch days deleted.
    QString resultText() const;
    const QString& lastError() const { return m_lastError; }

private:
    db::DbError DelPunch();
    db::DbError DelImport();

    db::Database& m_db;
    db::PeriodChoice m_period;
    int m_punchDays = 0;
    int m_imports = 0;
    QString m_lastError;
};

}  // namespace chronodex::punch
