#pragma once

#include <QDate>
#include <QList>
#include <atomic>
#include <functional>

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
// imported records of the branch on a worker thread, date by date, showing the date under way,
// then shows how many punch days went; "Cancel" closes without deleting. While it runs, the
// closing button is "Arrêter" (or Escape, or closing the window): the dates deleted so far stay
// deleted, each whole, and the later dates keep every record; the window says which.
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
    QLabel* dateLabel() const { return m_date; }
    // The dates deleted, as the deletion committed them.
    const QList<QDate>& deletedDates() const { return m_dates; }

    // "Arrêter": stops after the date under way.
    void stop() { requestStop(); }
    // For tests: called on the worker thread after each date's records are deleted.
    void setAfterDateHook(std::function<void(const QDate&)> hook) { m_afterDate = std::move(hook); }

    void Button1Click();
    void Button2Click();
    void Button3Click();

    static TFormDelPunch* open(core::TMasterData& md, QMdiArea* frame, core::StepDone done = {});

protected:
    void requestStop() override { m_stop = true; }

private:
    struct Outcome {
        bool ok = false;
        bool cancelled = false;
        QString error;
        QString resultText;
        QList<QDate> dates;
    };
    void showProgress(const QDate& date, int punchDays);
    void finish(const QString& openError);
    void closeWindow();
    QString dateText(const QDate& date) const;
    QString deletedSentence() const;

    core::TMasterData& m_md;
    QLabel* m_warning;
    QLabel* m_result;
    QProgressBar* m_progress;
    QLabel* m_date;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_close;
    std::atomic_bool m_stop{false};
    std::function<void(const QDate&)> m_afterDate;
    QDate m_firstDate;  // of the period under way
    QList<QDate> m_dates;
    Outcome m_outcome;  // written by the worker, read after it ended
};

}  // namespace chronodex::punch
