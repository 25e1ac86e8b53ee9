/*
 * Drives CommandSequences with a fake host in place of the main window, so the order of dialogs,
 * windows and errors can be compared without showing any of them. The fake answers the questions
 * from its public members and records what it is asked to open. Values that the commands hand on
 * are checked where they leave them: in the shared selection, in ExportKind or in the system
 * record. The cases share one demo folder and one TMasterData, so a value written by one case is
 * still there in the next.
 */
#include <QGuiApplication>
#include <QTest>

#include "../../support/windowtestsupport.h"
#include "core/commandsequences.h"
#include "core/masterdata.h"
#include "db/table.h"

using namespace chronodex;
using core::PeriodParts;

namespace {

// Answers the dialogs and records the windows that the commands create, with the cursor that
// was shown while each was created.
class FakeHost : public core::CommandHost {
public:
    // Holds a reference only, so the master data must outlive the host.
    explicit FakeHost(core::TMasterData& md) : m_md(md) {}
    // Stands for the period dialog. The parts are recorded before the answer, so a cancelled
    // question counts as asked; on confirmation just the branch goes into the shared selection,
    // and the other values stay as they were.
    bool askPeriod(const PeriodParts& parts) override {
        asked << parts;
        if (confirm) {
            m_md.selection.branch = branch;
        }
        return confirm;
    }
    bool askOverwrite() override {
        ++overwriteQuestions;
        return overwrite;
    }
    void openWindow(const QString& windowClass) override {
        opened << windowClass;
        // The override cursor is non-null only while the hourglass is on, so this tells whether
        // the command set it before creating the window.
        busy << (QGuiApplication::overrideCursor() != nullptr);
    }
    void showError(const QString& message) override { errors << message; }
    // Calls done before returning, with an empty text for success. An automatic run is therefore
    // finished when automaticRun() returns, and the tests can check its result on the next line. A
    // failing window is still recorded as opened.
    void runStep(const QString& windowClass, core::StepDone done) override {
        openWindow(windowClass);
        done(failing.contains(windowClass) ? QStringLiteral("la table punch.DB est verrouillée") : QString());
    }
    bool hasWindow(const QString& windowClass) const override { return !absent.contains(windowClass); }
    // The main window's hourglass.
    void setBusy(bool on) override {
        // Qt stacks override cursors, so each switch-on needs one switch-off. A missing one leaves
        // a cursor behind, which the tests detect by finding overrideCursor() not null at the end.
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

    bool confirm = true;
    bool overwrite = true;
    int branch = 1;
    QList<PeriodParts> asked;
    QStringList opened;
    // Parallel to opened: entry i belongs to window i.
    QList<bool> busy;
    QStringList errors;
    QStringList failing;  // windows whose work fails
    QStringList absent;   // windows the program does not have
    int overwriteQuestions = 0;

private:
    core::TMasterData& m_md;
};

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md, which uses its aliases, so that it is destroyed after it.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Rereads the record first, so the value is the stored one and not a leftover in the buffer. A
    // failed read ends the program, since QVERIFY cannot be used in a function that returns a
    // value.
    db::Value system(const char* field) {
        if (db::DbError e = m_md->TblSystem().refresh())
            qFatal("System.db could not be read again: %s", qPrintable(e.message));
        return m_md->TblSystem().value(field);
    }

private slots:
    // Runs once for the whole class, unlike init(), so cases that depend on a starting value have
    // to set it themselves.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
    }

    void aCancelledDialogWritesNothingOpensNothingAndLeavesNoHourglass_data() {
        QTest::addColumn<int>("command");
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void aCancelledDialogWritesNothingOpensNothingAndLeavesNoHourglass() {
        QFETCH(int, command);
        // A separate host does the resetting, which keeps the recordings of the host under test
        // empty.
        FakeHost quiet(*m_md);
        core::CommandSequences reset(*m_md, quiet);
        // Earlier cases may have left an operation and a report title; clearing them makes any
        // write by the cancelled command visible.
        QVERIFY(!reset.writeSystem("Sys_counter", 0));
        QVERIFY(!reset.writeSystem("Type_rap", QString()));
        m_md->selection.title.clear();
        FakeHost host(*m_md);
        host.confirm = false;
        core::CommandSequences s(*m_md, host);
        // Eight commands with different arguments, but the same outcome after a cancelled dialog.
        switch (command) {
            case 0:
                s.automaticRun();
                break;
            case 1:
                s.poll(1);
                break;
            case 2:
                s.recalculate();
                break;
            case 3:
                s.reauthorise();
                break;
            case 4:
                s.dailyReport("Heures rectifiées");
                break;
            case 5:
                s.titledReport("Heures Hebdomadaires", "TReptWeekly");
                break;
            case 6:
                s.exportCommand("TFormExportPaieEvol", false, "PC");
                break;
            case 7:
                s.periodThenOpen(PeriodParts::ranges(true), "TReptRetardSum");
                break;
        }
        QCOMPARE(host.asked.size(), 1);
        QVERIFY(host.opened.isEmpty());
        // The fake would answer Yes, so a command that went on after the cancellation would show
        // up here and in opened.
        QCOMPARE(host.overwriteQuestions, 0);
        QCOMPARE(system("Sys_counter").toInt(), 0);
        QVERIFY(system("Type_rap").toText().isEmpty());
        QVERIFY(m_md->selection.title.isEmpty());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void pollingCommandsShowOnlyBranchAndModelAndSetTheOperation_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("punches") << 1;
        QTest::newRow("supervisor cards") << 2;
        QTest::newRow("clock time") << 3;
    }
    void pollingCommandsShowOnlyBranchAndModelAndSetTheOperation() {
        QFETCH(int, operation);
        FakeHost host(*m_md);
        // A temporary is enough because the fake completes the command within the call.
        core::CommandSequences(*m_md, host).poll(operation);
        QCOMPARE(host.asked.size(), 1);
        const PeriodParts p = host.asked.first();
        QVERIFY(p.branch && p.model && !p.dates && !p.employees && !p.departments && !p.preview);
        // The operation number reaches the polling window through Sys_counter in the system
        // record, not as an argument.
        QCOMPARE(system("Sys_counter").toInt(), operation);
        QCOMPARE(host.opened, QStringList{"TFormWinPoll"});
    }

    void theAutomaticRunAuthorisesOnlyWhenTheBranchsFirstModelAsks_data() {
        QTest::addColumn<int>("branch");
        QTest::addColumn<QStringList>("windows");
        // The three steps common to both branches; the two authorisation windows are added for
        // branch 1.
        const QStringList base = {"TFormWinPoll", "TFormConvertToPunch", "TReptDaily"};
        QTest::newRow("branch 1: JOUR authorises")
            << 1 << (base + QStringList{"TFormAuthorisation", "TReptAuthorisation"});
        QTest::newRow("branch 2: PERS does not") << 2 << base;
    }
    void theAutomaticRunAuthorisesOnlyWhenTheBranchsFirstModelAsks() {
        QFETCH(int, branch);
        QFETCH(QStringList, windows);
        FakeHost host(*m_md);
        // The fake copies this branch into the selection when the dialog is confirmed, and the run
        // then looks up that branch's first model.
        host.branch = branch;
        core::CommandSequences(*m_md, host).automaticRun();
        QVERIFY(host.asked.first().dates && host.asked.first().model && host.asked.first().preview);
        QCOMPARE(host.opened, windows);
        // The run polls with operation 1, the one for punches.
        QCOMPARE(system("Sys_counter").toInt(), 1);
        QCOMPARE(m_md->selection.title, QStringLiteral("Heures originales"));
        // Only the conversion runs under the hourglass.
        QCOMPARE(host.busy.mid(0, 3), (QList<bool>{false, true, false}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void aFailedStepStopsTheAutomaticRunNamingIt_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("windows");
        QTest::newRow("conversion") << "TFormConvertToPunch"
                                    << "Conversion des poinçons"
                                    << QStringList{"TFormWinPoll", "TFormConvertToPunch"};
        QTest::newRow("daily report") << "TReptDaily"
                                      << "Rapport des heures originales"
                                      << QStringList{"TFormWinPoll", "TFormConvertToPunch", "TReptDaily"};
        QTest::newRow("authorisation")
            << "TFormAuthorisation"
            << "Autorisations"
            << QStringList{"TFormWinPoll", "TFormConvertToPunch", "TReptDaily", "TFormAuthorisation"};
    }
    void aFailedStepStopsTheAutomaticRunNamingIt() {
        QFETCH(QString, failing);
        QFETCH(QString, step);
        QFETCH(QStringList, windows);
        FakeHost host(*m_md);
        // The window is still created and recorded; its step then reports the locked table, so the
        // expected list ends with the failing window.
        host.failing << failing;
        core::CommandSequences s(*m_md, host);
        s.automaticRun();
        QCOMPARE(host.opened, windows);
        QCOMPARE(host.errors.size(), 1);
        // The message carries the step's French title in guillemets, not its window class,
        // together with the cause given by the host.
        QVERIFY2(host.errors.first().contains(QStringLiteral("« %1 »").arg(step)),
                 qPrintable(host.errors.first()));
        QVERIFY(host.errors.first().contains("la table punch.DB est verrouillée"));
        // The run must also mark itself as ended after a failure, not just stop opening windows.
        QVERIFY(!s.automaticRunActive());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    void theAutomaticRunGoesOnWithoutThePollingWindowOrTheAuthorisationReport() {
        FakeHost host(*m_md);
        // Windows the host says it does not have are passed over without an error, and the steps
        // after them still run.
        host.absent << "TFormWinPoll"
                    << "TReptAuthorisation";
        core::CommandSequences(*m_md, host).automaticRun();
        QCOMPARE(host.opened, (QStringList{"TFormConvertToPunch", "TReptDaily", "TFormAuthorisation"}));
        QVERIFY(host.errors.isEmpty());
    }

    void theOverwriteQuestionGuardsConversionAndAuthorisation_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("conversion");
        QTest::newRow("conversion, No") << false << true;
        QTest::newRow("conversion, Yes") << true << true;
        QTest::newRow("authorisation, No") << false << false;
        QTest::newRow("authorisation, Yes") << true << false;
    }
    void theOverwriteQuestionGuardsConversionAndAuthorisation() {
        QFETCH(bool, yes);
        QFETCH(bool, conversion);
        FakeHost host(*m_md);
        host.overwrite = yes;
        core::CommandSequences s(*m_md, host);
        // The host confirms the period dialog in both cases, so the answer to the overwrite
        // question alone decides whether a window opens.
        conversion ? s.recalculate() : s.reauthorise();
        QCOMPARE(host.overwriteQuestions, 1);
        // No leaves the list empty; Yes opens exactly one window.
        QCOMPARE(host.opened.size(), yes ? 1 : 0);
        if (yes)
            QCOMPARE(host.busy, QList<bool>{true});
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }

    // One host serves three commands, so opened collects their windows in the order of the calls.
    // Each command passes its value on by a different way: the report title through Type_rap in
    // the system record, the daily report's title through the shared selection, and the export's
    // kind through ExportKind.
    void reportsAndExportsPassTheirValues() {
        FakeHost host(*m_md);
        core::CommandSequences s(*m_md, host);
        s.titledReport("Carte de Poinçon", "TReptPunch");
        QCOMPARE(system("Type_rap").toText(), QStringLiteral("Carte de Poinçon"));
        s.dailyReport("Heures rectifiées");
        QCOMPARE(m_md->selection.title, QStringLiteral("Heures rectifiées"));
        s.exportCommand("TFormExportPaieEvol", false, "52");
        QCOMPARE(m_md->ExportKind, QStringLiteral("52"));
        // The last entry belongs to the export window, which is created under the hourglass.
        QCOMPARE(host.busy.last(), true);
        QCOMPARE(host.opened, (QStringList{"TReptPunch", "TReptDaily", "TFormExportPaieEvol"}));
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
