/*
 * Answers the store's questions by scanning plain lists from front to back. Each call first passes
 * through failed(), which can end it before its output is touched and which also replaces the last
 * error, so an old message does not outlive the next call.
 */
#include "memorypollstore.h"

#include "db/enginemessages.h"

namespace chronodex::clock {

bool MemoryPollStore::failed() {
    m_lastError = failWith;
    return !failWith.isEmpty();
}

bool MemoryPollStore::activeClocks(QList<ClockRecord>& result) {
    if (failed())
        return false;
    result.clear();
    for (const ClockRecord& clock : clocks) {
        if (clock.Active)
            result.append(clock);
    }
    return true;
}

bool MemoryPollStore::findClock(int numSucc, const QString& model, std::optional<ClockRecord>& clock) {
    if (failed())
        return false;
    clock.reset();
    for (const ClockRecord& c : clocks) {
        // The first match wins, active or not, and the model must match in case too.
        if (c.Num_succ == numSucc && c.Model == model) {
            clock = c;
            break;
        }
    }
    return true;
}

bool MemoryPollStore::supervisorCards(int numSucc, QList<int>& result) {
    if (failed())
        return false;
    result.clear();
    for (const Card& card : cards) {
        if (card.Num_succ == numSucc && card.CSuper)
            result.append(card.Num_car);
    }
    return true;
}

bool MemoryPollStore::importExists(const ImportKey& key, bool& exists) {
    if (failed())
        return false;
    exists = false;
    // Only the five key fields count; rows that differ elsewhere are still duplicates.
    for (const ImportRow& row : imports)
        exists = exists || row.key() == key;
    return true;
}

bool MemoryPollStore::insertImport(const ImportRow& row) {
    if (failed())
        return false;
    bool exists = false;
    // The return value can be ignored because failWith was found empty just above.
    importExists(row.key(), exists);
    if (exists) {
        // Set after importExists(), which blanks m_lastError on its way.
        m_lastError = chronodex::db::messages::keyViolation(QStringLiteral("Import.DB"));
        return false;
    }
    imports.append(row);
    return true;
}

bool MemoryPollStore::sysCounter(int& value) {
    if (failed())
        return false;
    value = Sys_counter;
    return true;
}

bool MemoryPollStore::systemBranch(int& value) {
    if (failed())
        return false;
    value = Num_succ;
    return true;
}

}  // namespace chronodex::clock
