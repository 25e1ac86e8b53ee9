#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <atomic>
#include <functional>

#include "clockprotocol/clockrecord.h"
#include "clockprotocol/linksettings.h"
#include "db/dateformat.h"
#include "punchdatafiles.h"

namespace chronodex::clock {

class ClockLink;
class PollStore;

// Operation codes of a polling session.
namespace PollOperation {
constexpr int FetchPunches = 1;
constexpr int LoadSupervisors = 2;
constexpr int SetClockTime = 3;
constexpr int NoDialogue = 4;
}  // namespace PollOperation

struct PollSessionOptions {
    PollProgramKind kind = PollProgramKind::MainProgram;
    // Where the data files and the folder "Archive" go (the process's current directory).
    QString dataFolder;
    // The main program's branch for supervisor cards (SelSucc); the poll program reads
    // Num_succ of System.db instead.
    int SelSucc = 0;
    // The installation's date format (System.db Date_format): the clock's new date and time
    // are shown with it, and the poll program reads the dates of punch records through it.
    chronodex::db::DateFormat dateFormat;
    // A failure that stops an operation: the window shows a box with the caption "Erreur";
    // without one the text goes to the memo.
    std::function<void(const QString&)> errorBox;
};

// The polling session: serves clocks one at a time over a ClockLink, fetches their punch
// records into the punch data files and the import table, loads supervisor cards into
// them or sets their date and time. A window or a program shows what it writes to the
// link's memo; it never waits for a user.
class PollSession {
public:
    PollSession(ClockLink& link, PollStore& store, PollSessionOptions options);

    void setOperation(int code) { m_operation = code; }
    int operation() const { return m_operation; }

    // Serves one clock with the current operation: at most three attempts, a failed link
    // set-up retried at once, a failed operation after 12 seconds. True when the clock is
    // done with and every record it handed over is stored; false when it was not, when the
    // store refused a record (it stays in the data files), or when an operation already runs.
    bool Poll_specific_clock(const ClockRecord& clock);
    // Serves every active clock in table order, 12 seconds apart. False when the store
    // failed or an operation already runs; clocksNotDone() then tells how many clocks failed,
    // a clock whose records the store refused among them.
    bool Poll_all_clocks();
    int clocksNotDone() const { return m_clocksNotDone; }

    // Resets the counters, names and empties the two data files of the current clock.
    bool Initialize_DataFile();
    // Runs the operation of `code`; 4 and unknown codes do nothing and give false.
    bool AutoMenu(int code);
    bool Poll_clock();
    bool UploadSuper();
    bool SetDateTime();
    // Stores one punch record: the two data files, then Import.DB when valid and new.
    void Write_data(const QByteArray& packet);

    bool isRunning() const { return m_running; }
    // A window that closes during a run sets this flag (from any thread): the session stops
    // after the packet in hand, ends the dialogue, closes the port and tries no further
    // attempt or clock.
    void setStopFlag(const std::atomic_bool* flag) { m_stop = flag; }
    bool stopRequested() const { return m_stop && m_stop->load(); }
    ClockLink& link() { return m_link; }
    const PunchDataFiles& dataFiles() const { return m_files; }
    int recordsReceived() const { return m_recordsReceived; }
    // Data file lines of the current clock's records that the store did not take.
    const QList<QByteArray>& recordsNotStored() const { return m_notStored; }

private:
    bool serveClock(const ClockRecord& clock);
    bool tryClock();
    bool refuseSecondOperation();
    void showTotals();
    void recordNotStored(const QByteArray& line);
    void showRecordsNotStored();
    void errorBox(const QString& text);
    void startLine();

    bool stopAfterPacket();
    ClockLink& m_link;
    PollStore& m_store;
    PollSessionOptions m_options;
    int m_operation = PollOperation::FetchPunches;
    bool m_running = false;
    int m_clocksNotDone = 0;

    ClockRecord m_clock;
    PunchDataFiles m_files;
    bool m_filesReady = false;
    int m_recordsReceived = 0;
    QList<QByteArray> m_notStored;
    int m_errorCounter = 0;
    qint64 m_totalMs = 0;
    const std::atomic_bool* m_stop = nullptr;
};

}  // namespace chronodex::clock
