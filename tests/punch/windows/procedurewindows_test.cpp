/*
 * Runs the conversion, authorisation and deletion windows on a demo folder and compares their
 * labels, buttons and end messages with the stored rows and with the classes that do the same work
 * without a window. One folder and one TMasterData, made in initTestCase, serve all the tests, so
 * rows changed by one test are still there for the next; Qt Test runs the slots in the order they
 * are declared. A test sets the selection, starts a window, lets the event loop run until
 * workEnded and then looks at the outcome. Command sequences run through a ProcedureHost in place
 * of the main window.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../support/demopunches.h"
#include "../../support/windowtestsupport.h"
#include "core/commandsequences.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "punch/authorisation.h"
#include "punch/converttopunch.h"
#include "punch/windows/tformauthorisation.h"
#include "punch/windows/tformconverttopunch.h"
#include "punch/windows/tformdelpunch.h"

using namespace chronodex;
using db::Condition;

namespace {

// The demo's first week, Monday 30 November to Friday 4 December 2026.
const QDate kMonday(2026, 11, 30);
const QDate kFriday(2026, 12, 4);

// Waits for a window's work to end; false when it did not within the time given.
bool waitForWork(core::ProcedureWindow& window, QString* failure = nullptr) {
    // The spy sees only what is emitted after this line, so call this straight after starting the
    // work, before the event loop has run.
    QSignalSpy ended(&window, &core::ProcedureWindow::workEnded);
    if (ended.isEmpty() && !ended.wait(60000))
        return false;
    // The signal's first argument is the failure text, empty when the work went through to its
    // end.
    if (failure)
        *failure = ended.first().first().toString();
    return true;
}

// Answers the period dialog (the test has set the selection) and the overwrite question, and
// runs the conversion window as the main window would.
class ProcedureHost : public core::CommandHost {
public:
    explicit ProcedureHost(core::TMasterData& md) : m_md(md) {}
    bool askPeriod(const core::PeriodParts&) override { return true; }
    bool askOverwrite() override { return overwrite; }
    void openWindow(const QString& windowClass) override { opened << windowClass; }
    // Only the conversion is really run: its window keeps the callback and calls it when the work
    // ends, so the sequence is left waiting. Any other step is just noted and reported as done at
    // once.
    void runStep(const QString& windowClass, core::StepDone done) override {
        opened << windowClass;
        if (windowClass == QLatin1String("TFormConvertToPunch")) {
            window = std::make_unique<punch::TFormConvertToPunch>(m_md);
            window->setToday(testing::DemoFolder::today());
            window->setStepDone(std::move(done));
            window->Convert();
            return;
        }
        done({});
    }
    void showError(const QString& message) override { errors << message; }
    // Qt stacks override cursors, so each call with true needs one with false; the tests look for
    // a null cursor to see that they balance.
    void setBusy(bool on) override {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

    bool overwrite = false;
    QStringList opened;
    QStringList errors;
    // Stays null until a conversion step has run, which tells a test whether the question let it
    // start.
    std::unique_ptr<punch::TFormConvertToPunch> window;

private:
    core::TMasterData& m_md;
};

}  // namespace

class ProcedureWindowsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md, so the master data is destroyed before the folder it was opened on.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    db::Database& db() { return m_md->database(); }

    // Clears the whole selection first, so a shorter period or another branch from an earlier test
    // does not linger.
    void selectWeek(int branch) {
        m_md->selection = {};
        m_md->selection.branch = branch;
        m_md->selection.firstDate = kMonday;
        m_md->selection.lastDate = kFriday;
    }

    // Gives -1 when the table cannot be opened or filtered, so that an error is not taken for a
    // date without rows.
    int punchDays(const QDate& date, int branch = 1) {
        db::Table t(db(), "punch.DB");
        if (t.open() || t.setFilter(Condition::eq("Date_trav", date) && Condition::eq("Num_succ", branch)))
            return -1;
        return t.recordCount();
    }

    int imports(const QDate& date, int branch = 1) {
        db::Table t(db(), "Import.DB");
        if (t.open() || t.setFilter(Condition::eq("Date_trav", date) && Condition::eq("Num_succ", branch)))
            return -1;
        return t.recordCount();
    }

    // The hours of one punch day of the date set by hand, as a clerk's correction.
    bool correctFirstDay(const QDate& date, double hours) {
        // The table calls give something that tests true on failure, so the chain stops at the
        // first one that fails and nothing after it runs.
        db::Table t(db(), "punch.DB");
        if (t.open() || t.setFilter(Condition::eq("Date_trav", date) && Condition::eq("Num_succ", 1)) ||
            t.first())
            return false;
        return !t.edit() && !t.setValue("Hrs_trav", hours) && !t.post();
    }
    // Counts over both branches, unlike punchDays. The tests mark rows with 77 or 55 hours, more
    // than a day holds, so a converted row cannot be mistaken for a marked one.
    int correctedDays(const QDate& date, double hours) {
        db::Table t(db(), "punch.DB");
        if (t.open() || t.setFilter(Condition::eq("Date_trav", date) && Condition::eq("Hrs_trav", hours)))
            return -1;
        return t.recordCount();
    }

    // Runs the conversion without a window and returns when it is done. It also sets the selection
    // back to the full week, so a test that wants a shorter period has to narrow it after this
    // call.
    void convertWeek(int branch) {
        punch::ConvertToPunch conversion(db());
        selectWeek(branch);
        conversion.setPeriod(m_md->selection);
        conversion.setToday(testing::DemoFolder::today());
        QVERIFY2(conversion.Convert(), qPrintable(conversion.lastError()));
    }

private slots:
    // If a check here fails, Qt Test skips the tests. The import must come before any conversion,
    // which draws on the imported punches.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        QVERIFY(testing::importDemoPunches(db(), m_demo.dataFolder()));
    }

    void theConversionWindowShowsTheCountersOfItsConversion_data() {
        QTest::addColumn<int>("branch");
        QTest::newRow("branch 1") << 1;
        QTest::newRow("branch 2") << 2;
    }
    void theConversionWindowShowsTheCountersOfItsConversion() {
        QFETCH(int, branch);
        selectWeek(branch);
        punch::TFormConvertToPunch window(*m_md);
        QCOMPARE(window.windowTitle(), QStringLiteral("Convertir poinçons"));
        window.setToday(testing::DemoFolder::today());
        window.Convert();
        // Convert returns while the work is still to be done; the button serves to stop it until
        // the end.
        QVERIFY(window.isRunning());
        QCOMPARE(window.button()->text(), QStringLiteral("Arrêt&er"));
        // Starts with text in it, so the check for an empty message passes only if waitForWork has
        // stored one.
        QString failure = QStringLiteral("not ended");
        QVERIFY(waitForWork(window, &failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The same conversion again gives the same counters: the window showed its class's.
        punch::ConvertToPunch again(db());
        again.setPeriod(m_md->selection);
        again.setToday(testing::DemoFolder::today());
        QVERIFY(again.Convert());
        // Keeps the comparison from passing on two zeros.
        QVERIFY(again.groupsStarted() > 0);
        QCOMPARE(window.processedLabel()->text(), QString::number(again.groupsStarted()));
        QCOMPARE(window.rejectedLabel()->text(), QString::number(again.rejected()));
        QCOMPARE(window.convertedDates().size(), 5);
        QCOMPARE(window.progressBar()->value(), 5);
        QVERIFY(window.resultLabel()->text().startsWith(
            "Conversion terminée. Dates converties : du 30-11-26 au 04-12-26"));
        QCOMPARE(window.button()->text(), QStringLiteral("&Fermer"));
    }

    void stoppingAConversionHalfWayLeavesWholeDatesOnly() {
        convertWeek(1);
        const QDate wednesday = kMonday.addDays(2);
        const QDate thursday = kMonday.addDays(3);
        const int wednesdayDays = punchDays(wednesday);
        // More than one row is needed for the count below to show a date that was only partly
        // rewritten.
        QVERIFY(wednesdayDays > 1);
        // Corrections by hand on every date: a converted date loses its, the others keep theirs.
        for (QDate d = kMonday; d <= kFriday; d = d.addDays(1))
            QVERIFY(correctFirstDay(d, 77.0));

        punch::TFormConvertToPunch window(*m_md);
        window.setToday(testing::DemoFolder::today());
        // Stopping from the hook fixes the point of the stop, whatever the speed of the machine.
        window.setAfterDateHook([&window](const QDate& date) {
            if (date == kMonday.addDays(1))
                window.stop();  // Arrêter once Tuesday is committed: Wednesday is under way
        });
        window.Convert();
        QString failure;
        QVERIFY(waitForWork(window, &failure));
        QCOMPARE(window.convertedDates(), (QList<QDate>{kMonday, kMonday.addDays(1)}));
        QCOMPARE(correctedDays(kMonday, 77.0), 0);
        QCOMPARE(correctedDays(kMonday.addDays(1), 77.0), 0);
        // Wednesday, under way when stopped, is as it was, whole; the dates after are untouched.
        QCOMPARE(correctedDays(wednesday, 77.0), 1);
        // The mark alone would not show rows lost or added beside it.
        QCOMPARE(punchDays(wednesday), wednesdayDays);
        QCOMPARE(correctedDays(thursday, 77.0), 1);
        QCOMPARE(correctedDays(kFriday, 77.0), 1);
        QVERIFY(failure.startsWith("La conversion a été arrêtée avant la fin."));
        const QString result = window.resultLabel()->text();
        QVERIFY2(result.contains("Dates converties : du 30-11-26 au 01-12-26 (2 dates)."),
                 qPrintable(result));
        QVERIFY2(result.contains("La date du 02-12-26 est restée comme avant"), qPrintable(result));
    }

    void theOverwriteQuestionsNoChangesNothing_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void theOverwriteQuestionsNoChangesNothing() {
        QFETCH(bool, yes);
        convertWeek(1);
        // The odd hours serve as a marker: they survive a No and are replaced by a Yes.
        QVERIFY(correctFirstDay(kMonday, 55.0));
        ProcedureHost host(*m_md);
        host.overwrite = yes;
        // The sequences outlive the window's work: the window calls back into them when it ends.
        core::CommandSequences sequences(*m_md, host);
        sequences.recalculate();
        // After a No, no step was run and there is no window to wait for.
        if (host.window)
            QVERIFY(waitForWork(*host.window));
        QCOMPARE(host.opened, yes ? QStringList{"TFormConvertToPunch"} : QStringList{});
        QCOMPARE(correctedDays(kMonday, 55.0), yes ? 0 : 1);
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void theAutomaticRunWaitsForTheConversionAndSkipsAuthorisationWhenTheModelDoesNotAsk() {
        // Branch 2's first model does not ask for the authorisation pass.
        selectWeek(2);
        ProcedureHost host(*m_md);
        // The sequences are destroyed before the host and its window, so the test must wait for
        // the work to end before it returns.
        core::CommandSequences sequences(*m_md, host);
        sequences.automaticRun();
        // The first step reported back at once, so the run has already reached the conversion; the
        // report waits for its end.
        QCOMPARE(host.opened, (QStringList{"TFormWinPoll", "TFormConvertToPunch"}));
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);  // the conversion runs
        QVERIFY(host.window);
        QVERIFY(waitForWork(*host.window));
        QCOMPARE(host.opened, (QStringList{"TFormWinPoll", "TFormConvertToPunch", "TReptDaily"}));
        QVERIFY(host.errors.isEmpty());
        QVERIFY(!sequences.automaticRunActive());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void theAutomaticRunStopsAtAStoppedConversion() {
        selectWeek(1);
        ProcedureHost host(*m_md);
        core::CommandSequences sequences(*m_md, host);
        sequences.automaticRun();
        QVERIFY(host.window);
        host.window->stop();
        QVERIFY(waitForWork(*host.window));
        // The list ends at the conversion: a stopped step reports a failure, and the sequence
        // shows one error instead of opening the report.
        QCOMPARE(host.opened, (QStringList{"TFormWinPoll", "TFormConvertToPunch"}));
        QCOMPARE(host.errors.size(), 1);
        QVERIFY2(host.errors.first().startsWith(
                     "Le traitement automatique s'est arrêté à l'étape « Conversion des poinçons »"),
                 qPrintable(host.errors.first()));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void theAuthorisationWindowShowsTheCountersOfItsPass_data() {
        QTest::addColumn<int>("branch");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("branch 1 asks for it") << 1 << true;
        QTest::newRow("branch 2 does not") << 2 << false;
    }
    void theAuthorisationWindowShowsTheCountersOfItsPass() {
        QFETCH(int, branch);
        QFETCH(bool, wanted);
        selectWeek(branch);
        convertWeek(branch);
        punch::TFormAuthorisation window(*m_md);
        window.Calculate();
        QString failure = QStringLiteral("not ended");
        QVERIFY(waitForWork(window, &failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The class on the same converted days gives the same counters.
        convertWeek(branch);
        // The days were converted anew just above, so this pass starts from the same rows as the
        // window's did and not from its results.
        punch::Authorisation pass(db());
        pass.setPeriod(m_md->selection);
        QVERIFY(pass.Calculate());
        QCOMPARE(pass.wanted(), wanted);
        QCOMPARE(window.readLabel()->text(), QString::number(pass.recordsRead()));
        QCOMPARE(window.appliedLabel()->text(), QString::number(pass.applied()));
        QCOMPARE(window.rejectedLabel()->text(), QString::number(pass.rejected()));
        QCOMPARE(window.outsideLabel()->text(), QString::number(pass.outsidePeriod()));
        // Where the pass is asked for it must have applied something, or equal labels could all be
        // zeros.
        if (wanted)
            QVERIFY(pass.applied() > 0);
        QCOMPARE(window.resultLabel()->text().contains("ne demande pas"), !wanted);
    }

    void theDeletionWindowDeletesOnlyOnOk_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("Cancel") << false;
        QTest::newRow("OK") << true;
    }
    void theDeletionWindowDeletesOnlyOnOk() {
        QFETCH(bool, ok);
        convertWeek(1);
        selectWeek(1);
        // Narrowed after convertWeek, which sets the full week again.
        m_md->selection.lastDate = kMonday.addDays(1);
        const int monday = punchDays(kMonday);
        const int days = monday + punchDays(kMonday.addDays(1));
        const int wednesday = punchDays(kMonday.addDays(2));
        punch::TFormDelPunch window(*m_md);
        QCOMPARE(window.warningLabel()->text(),
                 QStringLiteral("Si vous continuer, des données seront purger"));
        // The warning names the branch and the period that will go.
        const auto* scope = window.findChild<QLabel*>("scope");
        QVERIFY(scope);
        QCOMPARE(scope->text(), QStringLiteral("Succursale 1, du %1 au %2 : les poinçons et les données "
                                               "importées de ces dates seront supprimés.")
                                    .arg(m_md->dateFormat().formatDate(kMonday),
                                         m_md->dateFormat().formatDate(kMonday.addDays(1))));
        QVERIFY(window.resultLabel()->isHidden());
        QVERIFY(window.closeButton()->isHidden());
        QSignalSpy ended(&window, &core::ProcedureWindow::workEnded);
        if (!ok) {
            window.Button2Click();
            QCOMPARE(punchDays(kMonday), monday);
            // An unchanged count proves nothing when there was no row to begin with.
            QVERIFY(monday > 0);
            return;
        }
        window.Button1Click();
        QVERIFY(window.okButton()->isHidden() && window.cancelButton()->isHidden());
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().first().toString(), QString());
        QCOMPARE(window.resultLabel()->text(), QStringLiteral("%1 poinçons supprimés").arg(days));
        QVERIFY(!window.closeButton()->isHidden());
        QCOMPARE(punchDays(kMonday), 0);
        QCOMPARE(punchDays(kMonday.addDays(1)), 0);
        QCOMPARE(punchDays(kMonday.addDays(2)), wednesday);
    }

    // After the deletion test above, which purged Monday and Tuesday.
    void stoppingADeletionLeavesWholeDatesAndSaysWhich() {
        const QDate wednesday = kMonday.addDays(2), thursday = kMonday.addDays(3);
        convertWeek(1);
        selectWeek(1);
        // With Monday and Tuesday purged, the period starts at Wednesday and runs to Friday.
        m_md->selection.firstDate = wednesday;
        QVERIFY(punchDays(wednesday) > 0 && imports(wednesday) > 0);
        const int fridayDays = punchDays(kFriday);
        const int fridayImports = imports(kFriday);
        QVERIFY(fridayDays > 0 && fridayImports > 0);

        punch::TFormDelPunch window(*m_md);
        // The stop asked for during Thursday takes effect after it: Thursday is deleted whole and
        // Friday is not begun.
        window.setAfterDateHook([&window, thursday](const QDate& date) {
            if (date == thursday)
                window.stop();  // "Arrêter" while Thursday is under way
        });
        window.Button1Click();
        // The close button doubles as the stop button while the work runs, and reads OK at the
        // end.
        QCOMPARE(window.closeButton()->text(), QStringLiteral("Arrêt&er"));
        QVERIFY(!window.closeButton()->isHidden());
        QString failure;
        QVERIFY(waitForWork(window, &failure));
        QCOMPARE(window.deletedDates(), (QList<QDate>{wednesday, thursday}));
        QCOMPARE(punchDays(wednesday), 0);
        QCOMPARE(imports(wednesday), 0);
        QCOMPARE(punchDays(thursday), 0);
        QCOMPARE(imports(thursday), 0);
        // Deleting a date takes its punch days and its imported punches together, so Friday has to
        // keep both.
        QCOMPARE(punchDays(kFriday), fridayDays);
        QCOMPARE(imports(kFriday), fridayImports);
        QVERIFY2(failure.startsWith("La suppression a été arrêtée avant la fin."), qPrintable(failure));
        const QString result = window.resultLabel()->text();
        QVERIFY2(result.startsWith("Suppression arrêtée."), qPrintable(result));
        QVERIFY2(result.contains("Dates supprimées : du 02-12-26 au 03-12-26 (2 dates)."),
                 qPrintable(result));
        QVERIFY2(result.contains("Les dates suivantes de la période n'ont pas été touchées."),
                 qPrintable(result));
        QCOMPARE(window.closeButton()->text(), QStringLiteral("OK"));
    }
};

// Makes the application object and runs the slots. The class has Q_OBJECT in a source file, so the
// moc output is included below it.
QTEST_MAIN(ProcedureWindowsTest)
#include "procedurewindows_test.moc"
