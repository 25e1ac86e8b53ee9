#pragma once

#include "core/windows/procedurewindow.h"

class QLabel;
class QMdiArea;
class QProgressBar;
class QPushButton;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::punch {

// "Supprimer données": the warning is the confirmation. "OK" deletes the period's punch days and
// imported records of the branch on a worker thread, in one transaction (all or nothing), then
// shows how many punch days went; "Cancel" closes without deleting.
class TFormDelPunch : public core::ProcedureWindow {
    Q_OBJECT
public:
    explicit TFormDelPunch(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormDelPunch() override;

    QLabel* warningLabel() const { return m_warning; }
    QLabel* resultLabel() const { return m_result; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* closeButton() const { return m_close; }
    QProgressBar* progressBar() const { return m_progress; }

    void Button1Click();
    void Button2Click();
    void Button3Click();

    static TFormDelPunch* open(core::TMasterData& md, QMdiArea* frame, core::StepDone done = {});

private:
    void finish(const QString& openError);
    void closeWindow();

    core::TMasterData& m_md;
    QLabel* m_warning;
    QLabel* m_result;
    QProgressBar* m_progress;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_close;
    // Written by the worker, read after it ended.
    bool m_deleted = false;
    QString m_error;
    QString m_resultText;
};

}  // namespace chronodex::punch
