#pragma once

#include "pollstore.h"

namespace chronodex::clock {

// A PollStore held in memory, for tests, benchmarks and trials without a data folder.
class MemoryPollStore : public PollStore {
public:
    struct Card {
        int Num_succ = 0;
        int Num_car = 0;
        bool CSuper = false;
    };

    bool activeClocks(QList<ClockRecord>& clocks) override;
    bool findClock(int numSucc, const QString& model, std::optional<ClockRecord>& clock) override;
    bool supervisorCards(int numSucc, QList<int>& cards) override;
    bool importExists(const ImportKey& key, bool& exists) override;
    bool insertImport(const ImportRow& row) override;
    bool sysCounter(int& value) override;
    bool systemBranch(int& value) override;
    QString lastError() const override { return m_lastError; }

    QList<ClockRecord> clocks;
    QList<Card> cards;
    QList<ImportRow> imports;
    int Sys_counter = 1;
    int Num_succ = 0;
    // When set, every call fails with this message.
    QString failWith;

private:
    bool failed();
    QString m_lastError;
};

}  // namespace chronodex::clock
