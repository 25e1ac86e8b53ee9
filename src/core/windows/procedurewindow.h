#pragma once

#include <QWidget>

#include "core/backgroundwork.h"
#include "core/commandsequences.h"
#include "core/workinprogress.h"

class QMdiArea;
class QPushButton;

namespace chronodex::core {

// The base of the windows that do a long piece of work (conversion, authorisation, deletion,
// exports): the work runs on a worker thread with its own connection (`work()`), the window
// shows its progress and its outcome, and a command sequence waiting for it hears once, when
// the work has ended, whether it was done. Closing the window while the work runs asks it to
// stop and closes the window when it has.
class ProcedureWindow : public QWidget, public WorkInProgress {
    Q_OBJECT
public:
    explicit ProcedureWindow(QWidget* parent = nullptr);
    ~ProcedureWindow() override;

    // Called once when the work has ended (empty text) or could not be done (the reason).
    void setStepDone(StepDone done) { m_stepDone = std::move(done); }
    bool isRunning() const { return m_work->isRunning(); }

    bool workRunning() const override { return isRunning(); }
    QString stopQuestion() const override {
        return QStringLiteral("« %1 » est en cours.").arg(windowTitle());
    }
    void stopThen(std::function<void(const QString& done)> ended) override;

    // Shows `window` in the main window's frame.
    static void showInFrame(ProcedureWindow* window, QMdiArea* frame, bool maximized = false);

signals:
    // The work has ended; `failure` is empty when it was done.
    void workEnded(const QString& failure);

protected:
    BackgroundWork& work() { return *m_work; }
    // For the destructor of a window whose work reads its members: stops the work and waits.
    void stopAndWait();
    // Asked to stop by the closing of the window; the default has nothing to stop.
    virtual void requestStop() {}
    // Tells the waiting sequence and workEnded() how the work ended.
    void endStep(const QString& failure);
    // What the work had done, told when it was stopped by the main window's closing; by default
    // how it ended.
    virtual QString doneAccount(const QString& failure) const { return failure; }
    // The window's one button: while the work runs it asks the work to stop (and says so on the
    // button), otherwise it closes the window with its frame.
    void stopOrClose(QPushButton* button);
    void closeEvent(QCloseEvent* event) override;

private:
    BackgroundWork* m_work;
    StepDone m_stepDone;
    bool m_closeWhenDone = false;
    std::function<void(const QString&)> m_whenStopped;
};

}  // namespace chronodex::core
