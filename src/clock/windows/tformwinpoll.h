#pragma once

#include <QStringList>
#include <QWidget>

#include "clock/pollworker.h"
#include "core/workinprogress.h"

class QMdiArea;
class QPlainTextEdit;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::clock {

class ClockListPanel;

// The polling window "WinPoll": a memo that shows every line of the polling session as it is
// written. The session runs on a worker thread, so the window repaints and answers through the
// pauses of a poll; closing it during a run stops the run after the packet in hand and closes
// the window once the port is closed. In the main program it serves the clock of the period
// selection; in the poll program it carries the clock list and its buttons above the memo.
class TFormWinPoll : public QWidget, public core::WorkInProgress {
    Q_OBJECT
public:
    enum class Mode { MainProgram, PollProgram };

    // `md` gives the poll program's clock list its cursor; the main program's mode needs none.
    TFormWinPoll(Mode mode, core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormWinPoll() override;

    // Starts a run; false (and a line on the memo) while another one is going on.
    bool start(const PollJob& job);
    bool isRunning() const { return m_worker.isRunning(); }

    bool workRunning() const override { return isRunning(); }
    QString stopQuestion() const override {
        return QStringLiteral(
            "Une interrogation des horloges est en cours : elle s'arrêtera après le "
            "paquet en cours.");
    }
    // The account of the run is the memo's last line.
    void stopThen(std::function<void(const QString& done)> ended) override;
    PollWorker& worker() { return m_worker; }

    // What the memo shows, line by line, the last (possibly empty) one included.
    QStringList memoLines() const { return m_lines; }
    QPlainTextEdit* memo() const { return m_memo; }
    ClockListPanel* clockList() const { return m_clockList; }

    // Waits and time-outs of the runs pass this many times faster (tests, trials).
    static void setTimeScale(int scale);
    static int timeScale();

    // The job of the main program's polling commands: the period selection's clock, the
    // operation of Sys_counter, the punch data files in the current directory.
    static PollJob mainProgramJob(core::TMasterData& md);
    // The main program's polling command: opens the window in the frame, maximised, runs the
    // job and returns when it has ended, the window answering all along. A clock done with
    // closes the window; otherwise it stays open so that the memo's account can be read.
    static bool runInFrame(core::TMasterData& md, QMdiArea* frame);

signals:
    // A run has ended; `done` when every clock served was done with.
    void runEnded(bool done);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void appendText(const QString& run);
    void endLine();
    void clearMemo();
    void showError(const QString& text);
    void runFinished(bool done);

    Mode m_mode;
    core::TMasterData& m_md;
    PollWorker m_worker;
    QPlainTextEdit* m_memo;
    ClockListPanel* m_clockList = nullptr;
    QStringList m_lines{QString()};
    bool m_closeWhenDone = false;
    std::function<void(const QString&)> m_whenStopped;
};

}  // namespace chronodex::clock
