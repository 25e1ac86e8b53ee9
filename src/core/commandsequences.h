#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/periodparts.h"
#include "db/dberror.h"
#include "db/value.h"

namespace chronodex::core {

class TMasterData;
class StepSequence;

// Called once when a step's window has ended its work: with an empty text when the work was
// done, otherwise with the reason it was not (an error, "Arrêter", a window closed too early).
using StepDone = std::function<void(const QString& failure)>;

// What the main window's commands need from the windows around them. The main window supplies
// the real dialogs and windows; tests supply their own answers.
class CommandHost {
public:
    virtual ~CommandHost() = default;
    // The period dialog with the given parts; true when confirmed with OK.
    virtual bool askPeriod(const PeriodParts& parts) = 0;
    // The overwrite question; true for Yes.
    virtual bool askOverwrite() = 0;
    // Creates the window of that class (TFormWinPoll, TReptDaily ...).
    virtual void openWindow(const QString& windowClass) = 0;
    virtual void showError(const QString& message) = 0;
    // The hourglass on (true) or off again (false); calls come in pairs.
    virtual void setBusy(bool busy) = 0;
    // Runs the window of a step of a sequence and calls `done` once its work has ended. A window
    // whose work ends with its creation is done as soon as it is open.
    virtual void runStep(const QString& windowClass, StepDone done) {
        openWindow(windowClass);
        done({});
    }
    // Whether the program has that window.
    virtual bool hasWindow(const QString& windowClass) const {
        Q_UNUSED(windowClass);
        return true;
    }
};

// The short command sequences of the main menu: the period dialog, the values that pass to the
// next window through the system record and the shared data module, the overwrite question and
// the hourglass, which comes back to normal in every case.
class CommandSequences {
public:
    CommandSequences(TMasterData& md, CommandHost& host) : m_md(md), m_host(host) {}
    ~CommandSequences();

    // Collect, convert, print the daily report and, when the branch's first model asks for it,
    // the authorisation pass and its report. Each step starts when the one before has ended its
    // work; a step that fails stops the run with a message naming it.
    void automaticRun();
    // An automatic run is under way (its steps wait for one another).
    bool automaticRunActive() const;
    // Polling with the operation code of Sys_counter: 1 punches, 2 supervisor cards, 3 clock time.
    void poll(int sysCounter);
    // The conversion or the authorisation pass, after the overwrite question, under the hourglass
    // until the window has ended its work.
    void recalculate();
    void reauthorise();
    // The daily hours report under a title ("Heures originales", "Heures rectifiées").
    void dailyReport(const QString& title);
    // A report whose title goes into System.db Type_rap first.
    void titledReport(const QString& typeRap, const QString& windowClass);
    // A payroll export (or the pay ledger) with the hourglass until its window exists; the export
    // kind is set when given.
    void exportCommand(const QString& windowClass, bool preview, const QString& exportKind = {});
    // The period dialog with `parts`, then the window.
    void periodThenOpen(const PeriodParts& parts, const QString& windowClass);

    // Writes one field of the system record and posts it.
    db::DbError writeSystem(const QString& field, const db::Value& value);

private:
    // The first model of a branch asks for the authorisation pass.
    bool branchWantsAuthorisation(int branch, db::DbError* error);

    // Runs one window under the hourglass until its work has ended.
    void runBusy(const QString& windowClass);

    TMasterData& m_md;
    CommandHost& m_host;
    std::weak_ptr<StepSequence> m_automaticRun;
};

}  // namespace chronodex::core
