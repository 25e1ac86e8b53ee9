#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "clockprotocol/clockrecord.h"
#include "tables/importrow.h"

namespace chronodex::clock {

// The session hands its punches to the store as Import.DB records.
using tables::ImportKey;
using tables::ImportRow;

// The tables that a polling session reads and writes, as the session needs them. Each
// call returns false when the store failed; lastError() then holds the store's message.
class PollStore {
public:
    virtual ~PollStore() = default;

    // Clocks of Poll_setup.db whose Active is true, in table order.
    virtual bool activeClocks(QList<ClockRecord>& clocks) = 0;
    // The clock of Poll_setup.db with this Num_succ and Model; empty when there is none.
    virtual bool findClock(int numSucc, const QString& model, std::optional<ClockRecord>& clock) = 0;
    // Num_car of the Card.DB rows with this Num_succ and CSuper true, in table order.
    virtual bool supervisorCards(int numSucc, QList<int>& cards) = 0;
    // Whether Import.DB holds a row with this key.
    virtual bool importExists(const ImportKey& key, bool& exists) = 0;
    // Inserts and posts one Import.DB row.
    virtual bool insertImport(const ImportRow& row) = 0;
    // Sys_counter of System.db: the operation that the main program asks for.
    virtual bool sysCounter(int& value) = 0;
    // Num_succ of System.db: the poll program's branch for supervisor cards.
    virtual bool systemBranch(int& value) = 0;

    virtual QString lastError() const = 0;
};

}  // namespace chronodex::clock
