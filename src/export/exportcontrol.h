#pragma once

#include <QDate>
#include <atomic>
#include <functional>

namespace chronodex::exporting {

// Where a running export stands: reading the period one work date at a time, then writing its
// file(s) under a temporary name before they replace the old ones.
struct ExportProgress {
    enum class Phase { Reading, Writing };
    Phase phase = Phase::Reading;
    QDate date;             // the work date just read (Reading)
    int punchDaysRead = 0;  // so far
};

// The progress report and stop request of every export class. An export reports after each
// work date it reads and once more when its file is complete under its temporary name; a stop
// is honoured at each report. A stopped export writes nothing: the files it would have
// replaced stay as they were, and no half-written file is left under a payroll file's name.
class ExportControl {
public:
    // Returning false stops the export.
    using Progress = std::function<bool(const ExportProgress& where)>;

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // From any thread: the export stops at its next report.
    void requestStop() { m_stopRequested = true; }
    // Whether the export was asked to stop (by requestStop or a report answered false).
    bool stopped() const { return m_stopped || m_stopRequested; }

    // Tells the progress where the export stands; false when it is to stop.
    bool report(const ExportProgress& where) {
        if (!stopped() && m_progress && !m_progress(where))
            m_stopped = true;
        return !stopped();
    }

private:
    Progress m_progress;
    std::atomic_bool m_stopRequested{false};
    bool m_stopped = false;
};

}  // namespace chronodex::exporting
