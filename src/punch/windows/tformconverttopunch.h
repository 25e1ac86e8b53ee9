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

// "Convertir poinçons": converts the imported punches of the period selection into punch days on
// a worker thread, date by date, while a progress bar shows the date under way and the two
// counters follow. "Arrêter" stops it: every date finished stays whole, the date under way stays
// as it was, and the window says which dates were converted.
class TFormConvertToPunch : public core::ProcedureWindow {
    Q_OBJECT
public:
    explicit TFormConvertToPunch(core::TMasterData& md, QWidget* parent = nullptr);
    ~TFormConvertToPunch() override;

    // Starts the conversion of the period selection (the window's creation does it when opened
    // from the menu).
    void Convert();
    // The first date that is not converted; the current date when the conversion starts unless set.
    void setToday(const QDate& today) { m_today = today; }
    // "Arrêter".
    void stop() { requestStop(); }

    QLabel* processedLabel() const { return m_processed; }
    QLabel* rejectedLabel() const { return m_rejected; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* resultLabel() const { return m_result; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* button() const { return m_button; }
    // The dates converted whole, in order: every date from the first through the last converted
    // (a date that held nothing to convert is converted by passing over it).
    QList<QDate> convertedDates() const;
    // Called on the worker thread after each date committed; tests stop a run at a known date.
    void setAfterDateHook(std::function<void(const QDate&)> hook) { m_afterDate = std::move(hook); }

    // Creates the window in the frame and starts the conversion; `done` hears how it ended.
    static TFormConvertToPunch* open(core::TMasterData& md, QMdiArea* frame, core::StepDone done = {});

    QString stopQuestion() const override {
        return QStringLiteral(
            "Une conversion est en cours : elle s'arrêtera après la date en cours, "
            "les dates suivantes restant à convertir.");
    }

protected:
    void requestStop() override { m_stop = true; }
    // The result line: the dates converted whole and where the conversion stopped.
    QString doneAccount(const QString&) const override;

private:
    struct Outcome {
        bool ok = false;
        bool cancelled = false;
        QString error;
        int groups = 0;
        int rejected = 0;
        int dates = 0;       // converted whole, from the first on
        int leftClosed = 0;  // closed dates left as they were
    };
    void showProgress(const QDate& date, int groups, int rejected);
    void dateDone(const QDate& date, int groups, int rejected);
    void finish(const Outcome& outcome, const QString& openError);
    void ButtonClick();
    QString dateText(const QDate& date) const;
    QString convertedSentence() const;

    core::TMasterData& m_md;
    QDate m_today;
    QLabel* m_processed;
    QLabel* m_rejected;
    QLabel* m_date;
    QLabel* m_result;
    QProgressBar* m_progress;
    QPushButton* m_button;
    QDate m_first;
    QDate m_end;      // the first date not converted: the last date's next day, or today
    QDate m_through;  // the last date converted whole; invalid before the first
    std::atomic<bool> m_stop{false};
    std::function<void(const QDate&)> m_afterDate;
    Outcome m_outcome;  // written by the worker, read after it ended
};

}  // namespace chronodex::punch
