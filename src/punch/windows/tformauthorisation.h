#pragma once

#include <atomic>

#include "core/windows/procedurewindow.h"

class QLabel;
class QMdiArea;
class QProgressBar;
class QPushButton;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::punch {

// "Autorisations": applies the supervisors' transactions of the period selection to its punch
// days on a worker thread, with a progress bar over the transactions and their counters.
// "Arrêter" stops it between two transactions: those applied stay applied, the others untouched.
class TFormAuthorisation : public core::ProcedureWindow {
    Q_OBJECT
public:
    explicit TFormAuthorisation(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormAuthorisation() override;

    void Calculate();
    void stop() { requestStop(); }

    QLabel* readLabel() const { return m_read; }
    QLabel* appliedLabel() const { return m_applied; }
    QLabel* rejectedLabel() const { return m_rejected; }
    QLabel* outsideLabel() const { return m_outside; }
    QLabel* resultLabel() const { return m_result; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* button() const { return m_button; }

    static TFormAuthorisation* open(core::TMasterData& md, QMdiArea* frame, core::StepDone done = {});

protected:
    void requestStop() override { m_stop = true; }

private:
    struct Outcome {
        bool ok = false;
        bool cancelled = false;
        bool wanted = false;
        QString error;
        int read = 0;
        int applied = 0;
        int rejected = 0;
        int outside = 0;
        int leftClosed = 0;  // closed dates whose records were left
    };
    void showProgress(int done, int total);
    void finish(const QString& openError);
    void ButtonClick();

    core::TMasterData& m_md;
    QLabel* m_read;
    QLabel* m_applied;
    QLabel* m_rejected;
    QLabel* m_outside;
    QLabel* m_result;
    QProgressBar* m_progress;
    QPushButton* m_button;
    std::atomic<bool> m_stop{false};
    Outcome m_outcome;  // written by the worker, read after it ended
};

}  // namespace chronodex::punch
