#include "deletepunch.h"

namespace chronodex::punch {

namespace {

db::Condition periodOfBranch(const db::PeriodChoice& p) {
    return db::Condition::between(QStringLiteral("Date_trav"), p.firstDate, p.lastDate) &&
           db::Condition::eq(QStringLiteral("Num_succ"), p.branch);
}

}  // namespace

DeletePunch::DeletePunch(db::Database& db, QObject* parent) : QObject(parent), m_db(db) {}

QString DeletePunch::resultText() const {
    return QStringLiteral("%1 poinçons supprimés").arg(m_punchDays);
}

db::DbError DeletePunch::DelPunch() {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("punch.DB"), &def))
        return e;
    std::int64_t removed = 0;
    if (db::DbError e = m_db.backend().removeWhere(*def, periodOfBranch(m_period), &removed))
        return e;
    m_punchDays = int(removed);
    return {};
}

db::DbError DeletePunch::DelImport() {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("Import.DB"), &def))
        return e;
    std::int64_t removed = 0;
    if (db::DbError e = m_db.backend().removeWhere(*def, periodOfBranch(m_period), &removed))
        return e;
    m_imports = int(removed);
    return {};
}

bool DeletePunch::run() {
    m_punchDays = m_imports = 0;
    m_lastError.clear();
    if (!m_period.firstDate.isValid() || !m_period.lastDate.isValid()) {
        m_lastError = QStringLiteral("The period has no first or last date");
        return false;
    }
    db::Transaction transaction(m_db);
    db::DbError e = transaction.beginError();
    if (!e)
        e = DelPunch();
    if (!e)
        e = DelImport();
    if (!e)
        e = transaction.commit();
    if (e) {
        m_punchDays = m_imports = 0;
        m_lastError = e.message;
        return false;
    }
    return true;
}

}  // namespace chronodex::punch
