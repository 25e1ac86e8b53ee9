/*
 * Runs the polling window against simulated clocks in child processes and checks the memo, the
 * imported rows and what the clocks received. A typical test starts a simulator, maps its terminal
 * to a COM name, adds the clock's row, sets the selection and then starts the poll. There are two
 * ways in: start(), whose end is told by the runEnded signal, and runInFrame(), which returns only
 * once the poll has ended but keeps the event loop turning. Tests that must act during
 * runInFrame() therefore do so from a timer set up beforehand. init() gives each test a new
 * fixture and a fast time scale, which the tests that interrupt a fetch set back to real pace.
 */
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QToolButton>
#include "clock/windows/clocklistpanel.h"
#include "clock/windows/tformwinpoll.h"
#include "clockwindowfixture.h"
#include "core/windows/tformmain.h"
#include "import/windows/tformimportdatafile.h"
#include "simulatorprocess.h"
#include "ui/dbgrid.h"
#include "ui/tdbnavplus.h"

using namespace chronodex;
using clock::TFormWinPoll;

namespace {

// Branch 12 has three records and branch 13 two, so a total of 3 or 2 in the memo tells which
// clock was fetched.
const QByteArrayList kRecords12 = {"@1001 03030508000", "@1002 03030508050", "A55 1002 7 42 03030517301"};
const QByteArrayList kRecords13 = {"@2001 03030508000", "@2002 03030609000"};

// Looks inside one line at a time, so a text that runs over a line break is not found.
bool memoHas(const TFormWinPoll& w, const QString& text) {
    for (const QString& line : w.memoLines())
        if (line.contains(text))
            return true;
    return false;
}

// Counts the turns of the event loop while it runs: a window whose thread blocks sees none.
struct LoopTicks {
    // The lambda below holds a pointer to this object. The timer is a member, so the connection
    // ends together with the object it points to.
    QTimer timer;
    int ticks = 0;
    LoopTicks() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start();
    }
};

}  // namespace

class TFormWinPollTest : public QObject {
    Q_OBJECT
private:
    // Held by pointer so that it can be built and destroyed around each test instead of once for
    // the class.
    std::unique_ptr<testing::ClockWindowFixture> m_fx;

private slots:
    // Qt Test calls this before each test function, and cleanup() after it, even when the test
    // failed.
    void init() {
        m_fx = std::make_unique<testing::ClockWindowFixture>();
        QVERIFY(m_fx->make());
        // The scale is static and outlives a window. Setting it here undoes the scale of 1 that
        // some tests leave behind.
        TFormWinPoll::setTimeScale(20);
    }
    void cleanup() { m_fx.reset(); }

    void mainProgramFetchesTheSelectionsClockAndShowsEveryLine() {
        SimulatorProcess clock12(kRecords12);
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        // Clock 13 is active and clock 12 is not, yet only 12 is to be served: in this mode the
        // selection decides and the active flag does not count.
        QVERIFY(m_fx->addClock(13, "0001", "COM2", true));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";

        TFormWinPoll w(TFormWinPoll::Mode::MainProgram, *m_fx->md);
        w.show();
        QVERIFY(w.clockList() == nullptr);
        QCOMPARE(w.windowTitle(), QStringLiteral("WinPoll"));
        // The spy is connected before the start, so a run that ends quickly cannot be missed.
        QSignalSpy ended(&w, &TFormWinPoll::runEnded);
        QVERIFY(w.start(TFormWinPoll::mainProgramJob(*m_fx->md)));
        QVERIFY(ended.wait(30000));
        // The signal's first argument tells whether the poll succeeded.
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY2(memoHas(w, "Essai #1  Poincon : Quai 12  Port : COM1"),
                 qPrintable(w.memoLines().join('\n')));
        QVERIFY(memoHas(w, "Total de poincons = 3 temps = "));
        // The name of the other clock must not appear at all: it was not even tried.
        QVERIFY(!memoHas(w, "Quai 13"));
        // What the memo holds is what the control shows.
        QCOMPARE(w.memo()->toPlainText(), w.memoLines().join('\n'));
        QCOMPARE(m_fx->importRows(12), 3);
        QCOMPARE(m_fx->importRows(13), 0);
        QVERIFY(QFile::exists(QDir::current().filePath("clock12.dat")));
    }

    void mainProgramCommandReturnsWhenThePollHasEndedAndClosesItsWindow() {
        SimulatorProcess clock12(kRecords12);
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";
        QMdiArea frame;
        frame.show();
        // Started before the blocking call: ticks counted by the time it returns show that the
        // event loop kept turning inside it.
        LoopTicks loop;
        QVERIFY(TFormWinPoll::runInFrame(*m_fx->md, &frame));
        QCOMPARE(m_fx->importRows(12), 3);
        QVERIFY(loop.ticks > 0);
        // A window released with deleteLater() goes only when its deferred delete event is
        // handled. Without this line the frame could still list it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.subWindowList().isEmpty());
    }

    void secondPollingCommandDuringAPollIsRefused() {
        SimulatorProcess clock12(kRecords12);
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";
        testing::RecordingPrompts prompts;
        QMdiArea frame;
        frame.show();
        // Starts as true, so the check below fails both when the second command is accepted and
        // when the timer never fires.
        bool second = true;
        // The zero timer cannot fire until the event loop turns, which first happens inside the
        // runInFrame() call below. The second command thus arrives while the first poll is under
        // way.
        QTimer::singleShot(0, &frame, [&] { second = TFormWinPoll::runInFrame(*m_fx->md, &frame); });
        QVERIFY(TFormWinPoll::runInFrame(*m_fx->md, &frame));
        QVERIFY(!second);
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY(prompts.errors.first().contains("déjà en cours"));
        // The refusal must not disturb the poll already running: its three records are all stored.
        QCOMPARE(m_fx->importRows(12), 3);
    }

    void mainProgramKeepsTheWindowOpenWhenTheClockWasNotServed() {
        // No clock has been added for this branch and model, so the poll ends without serving one.
        // The window then stays, with the reason in its memo.
        m_fx->md->selection.branch = 77;
        m_fx->md->selection.model = "0009";
        QVERIFY(m_fx->setSysCounter(1));
        QMdiArea frame;
        frame.show();
        QVERIFY(!TFormWinPoll::runInFrame(*m_fx->md, &frame));
        QCOMPARE(frame.subWindowList().size(), 1);
        auto* w = qobject_cast<TFormWinPoll*>(frame.subWindowList().first()->widget());
        QVERIFY(w);
        QVERIFY(memoHas(*w, "Numéro de succursale invalid 0009"));
        // Closing the window closes the window only.
        frame.subWindowList().first()->close();
        // Handles the deferred delete, so that the list of children is up to date for the next
        // check.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.subWindowList().isEmpty());
        QVERIFY(frame.isVisible());
    }

    // The window used to block through the 12-second pauses between attempts.
    void windowAnswersThroughThePausesBetweenAttempts() {
        // This clock has no records and answers nothing, which makes the session go through its
        // attempts and the pauses between them.
        SimulatorProcess silent({}, {"--no-answer"});
        QVERIFY(silent.started());
        m_fx->mapPort("COM1", silent.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";

        TFormWinPoll w(TFormWinPoll::Mode::MainProgram, *m_fx->md);
        w.show();
        QSignalSpy ended(&w, &TFormWinPoll::runEnded);
        LoopTicks loop;
        int ticksDuringRun = 0;
        int linesSeenDuringRun = 0;
        // A second slot on the same timer, since the helper's own count also includes turns before
        // and after the run. Only those seen while the window reports a run are counted here.
        QObject::connect(&loop.timer, &QTimer::timeout, &w, [&] {
            if (!w.isRunning())
                return;
            ++ticksDuringRun;
            // Keeps the highest number of lines seen before the end, which shows that the memo
            // fills during the run and not all at once afterwards.
            linesSeenDuringRun = qMax(linesSeenDuringRun, static_cast<int>(w.memoLines().size()));
        });
        QVERIFY(w.start(TFormWinPoll::mainProgramJob(*m_fx->md)));
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().first().toBool(), false);
        // Two pauses of 12 s and a closing one of 3 s pass in 1.35 s at this scale: the loop
        // turned while the run went on (a blocked thread sees no turn until the run ends; a
        // loaded machine may see fewer turns than the 67 an idle one sees) and the memo grew.
        QVERIFY2(ticksDuringRun >= 5, qPrintable(QString::number(ticksDuringRun)));
        QVERIFY(linesSeenDuringRun >= 3);
        QVERIFY(memoHas(w, "Essai #3"));
    }

    // Closing during a fetch used to be impossible (the window blocked) and closing it ended
    // the main program.
    void closingDuringAFetchStopsAfterThePacketInHandAndClosesThePort() {
        // 400 generated records at 9600 baud keep the fetch going long enough to be interrupted.
        SimulatorProcess clock12({}, {"--generate", "400", "--baud", "9600"});
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";
        // Real pace, in place of the 20 set by init(), for a fetch that has to be caught halfway.
        TFormWinPoll::setTimeScale(1);

        TFormWinPoll w(TFormWinPoll::Mode::MainProgram, *m_fx->md);
        w.show();
        QSignalSpy ended(&w, &TFormWinPoll::runEnded);
        QVERIFY(w.start(TFormWinPoll::mainProgramJob(*m_fx->md)));
        // Each "+" in the memo is a sign of progress. They are counted over all lines joined,
        // because they may be spread over several; three of them show that the fetch is well under
        // way.
        QTRY_VERIFY_WITH_TIMEOUT(w.memoLines().join("").count('+') >= 3, 20000);
        QVERIFY(!w.close());  // refused until the run has ended
        QVERIFY(ended.wait(20000));
        // No second close() is needed: the window carries out the refused request itself once the
        // run has ended.
        QVERIFY(!w.isVisible());
        QVERIFY(memoHas(w, "Communication arrêtée à la demande de l'utilisateur"));
        const int stored = m_fx->importRows(12);
        // More than 0 shows that the records already fetched were kept, and fewer than 400 that
        // the fetch really stopped early.
        QVERIFY2(stored > 0 && stored < 400, qPrintable(QString::number(stored)));
        // The dialogue was ended with EOT before the port was closed.
        QVERIFY(clock12.waitForEnd());
        // The log is read after the simulator has ended, when its last line is certain to be the
        // last packet of the dialogue.
        QCOMPARE(clock12.received().last(), QByteArray("<EOT>"));
    }

    // Closing the polling child of the frame during a fetch: the fetch stops after the packet in
    // hand and the child goes once it has, leaving no empty frame behind.
    void closingTheFramesChildDuringAFetchLeavesNoEmptyFrame() {
        SimulatorProcess clock12({}, {"--generate", "400", "--baud", "9600"});
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";
        TFormWinPoll::setTimeScale(1);
        QMdiArea frame;
        frame.resize(800, 600);
        frame.show();
        // runInFrame() does not return until the poll is over, so the closing has to come from a
        // timer that fires inside it.
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, &frame, [&] {
            // The first ticks may come before runInFrame() has put its window into the frame.
            if (frame.subWindowList().isEmpty())
                return;
            auto* w = qobject_cast<TFormWinPoll*>(frame.subWindowList().first()->widget());
            if (w && w->memoLines().join("").count('+') >= 3) {
                // Stopped before the close so that the child is asked to close once only.
                closer.stop();
                // Inside a lambda a failed QVERIFY leaves just the lambda, but it still marks the
                // test as failed.
                QVERIFY(!frame.subWindowList().first()->close());
            }
        });
        closer.start();
        // A poll that was stopped halfway counts as not served, hence the false result.
        QVERIFY(!TFormWinPoll::runInFrame(*m_fx->md, &frame));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame.subWindowList().isEmpty());
        const int stored = m_fx->importRows(12);
        QVERIFY2(stored > 0 && stored < 400, qPrintable(QString::number(stored)));
        QVERIFY(clock12.waitForEnd());
        QCOMPARE(clock12.received().last(), QByteArray("<EOT>"));
    }

    // Closing the main window during a fetch ended the program at once, silently, part-way
    // through the clock's records. The main window now stays: the poll stops after the packet
    // in hand, closes the port and its window, and the program can then be closed.
    // Closing the main window during a fetch asks first; on yes the poll stops after the packet
    // in hand, the clerk is told what was done, and the main window closes by itself once the
    // poll has stopped, not before and without a second click.
    void closingTheMainWindowDuringAFetchAsksStopsThePollThenCloses() {
        SimulatorProcess clock12({}, {"--generate", "400", "--baud", "9600"});
        QVERIFY(clock12.started());
        m_fx->mapPort("COM1", clock12.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        QVERIFY(m_fx->setSysCounter(1));
        m_fx->md->selection.branch = 12;
        m_fx->md->selection.model = "0001";
        TFormWinPoll::setTimeScale(1);
        testing::RecordingPrompts prompts;
        // The recorded prompt answers yes to the question whether to stop the poll.
        prompts.answer = true;
        core::TFormMain main(*m_fx->md);
        main.resize(1000, 700);
        main.show();
        // Stays false if the closing is never tried, so the later check also proves that the timer
        // did its part.
        bool refused = false;
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, &main, [&] {
            QMdiArea* frame = main.frame();
            if (frame->subWindowList().isEmpty())
                return;
            auto* w = qobject_cast<TFormWinPoll*>(frame->subWindowList().first()->widget());
            if (w && w->memoLines().join("").count('+') >= 3) {
                closer.stop();
                // close() is refused at this moment even though the answer was yes, because the
                // poll still has a packet in hand.
                refused = !main.close();
            }
        });
        closer.start();
        QVERIFY(!TFormWinPoll::runInFrame(*m_fx->md, main.frame()));
        QVERIFY(refused);
        QCOMPARE(prompts.questions.size(), 1);
        QVERIFY2(prompts.questions.first().contains("interrogation des horloges est en cours"),
                 qPrintable(prompts.questions.first()));
        // Waits for the main window to close by itself; nothing in the test calls close() again.
        QTRY_VERIFY_WITH_TIMEOUT(!main.isVisible(), 20000);
        // Counted a second time after the window has gone: the delayed closing must not ask again.
        QCOMPARE(prompts.questions.size(), 1);
        // The clerk is told once that the poll was stopped.
        QCOMPARE(prompts.infos.size(), 1);
        QVERIFY2(prompts.infos.first().startsWith("Interrogation des horloges arrêtée."),
                 qPrintable(prompts.infos.first()));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main.frame()->subWindowList().isEmpty());
        const int stored = m_fx->importRows(12);
        QVERIFY2(stored > 0 && stored < 400, qPrintable(QString::number(stored)));
        QVERIFY(clock12.waitForEnd());
        QCOMPARE(clock12.received().last(), QByteArray("<EOT>"));
    }

    void pollProgramsFetchButtonServesEveryActiveClock() {
        SimulatorProcess clock12(kRecords12), clock13(kRecords13);
        QVERIFY(clock12.started() && clock13.started());
        m_fx->mapPort("COM1", clock12.path());
        m_fx->mapPort("COM2", clock13.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", true));
        // The row says "Com2" while the map above says "COM2": the port has to be found whatever
        // the case of its letters.
        QVERIFY(m_fx->addClock(13, "0001", "Com2", true));
        // An inactive clock appears in the list, which is why three rows are expected, but the
        // fetch passes it over. It has no simulator behind it.
        QVERIFY(m_fx->addClock(14, "0001", "COM3", false));

        TFormWinPoll w(TFormWinPoll::Mode::PollProgram, *m_fx->md);
        w.resize(1200, 700);
        w.show();
        clock::ClockListPanel* list = w.clockList();
        QVERIFY(list);
        QCOMPARE(list->bSend()->text(), QStringLiteral("Charger poincons"));
        QCOMPARE(list->Button1()->text(), QStringLiteral("Charger super"));
        QCOMPARE(list->Button2()->text(), QStringLiteral("Changer Hre"));
        QCOMPARE(list->Button3()->text(), QStringLiteral("Autres"));
        QCOMPARE(list->bExit()->text(), QStringLiteral("Sortir"));
        QCOMPARE(list->grid()->model()->rowCount(), 3);

        QSignalSpy ended(&w, &TFormWinPoll::runEnded);
        LoopTicks loop;
        QTest::mouseClick(list->bSend(), Qt::LeftButton);
        // The button is disabled as soon as the click returns, so a second run cannot be started
        // during the first; it comes back when the run has ended.
        QVERIFY(!list->bSend()->isEnabled());
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(list->bSend()->isEnabled());
        QCOMPARE(m_fx->importRows(12), 3);
        QCOMPARE(m_fx->importRows(13), 2);
        QVERIFY(memoHas(w, "Total de poincons = 3 temps = "));
        QVERIFY(memoHas(w, "Total de poincons = 2 temps = "));
        QVERIFY(!memoHas(w, "Quai 14"));
        QVERIFY(loop.ticks > 0);
    }

    // The archive files of a poll read back through the import window: the clock handed over
    // one punch twice, which the import refuses into the reject file.
    void archiveFilesOfAPollImportThroughTheWindow() {
        QByteArrayList twice = kRecords12;
        // The first punch now stands at positions 0 and 1, which makes four records with one pair
        // of equals.
        twice.insert(1, kRecords12.first());
        SimulatorProcess clock12(twice), clock13(kRecords13);
        QVERIFY(clock12.started() && clock13.started());
        m_fx->mapPort("COM1", clock12.path());
        m_fx->mapPort("COM2", clock13.path());
        QVERIFY(m_fx->addClock(12, "0001", "COM1", true));
        QVERIFY(m_fx->addClock(13, "0001", "COM2", true));
        {
            // The block ends the window's life before the archive files are read.
            TFormWinPoll w(TFormWinPoll::Mode::PollProgram, *m_fx->md);
            w.show();
            QSignalSpy ended(&w, &TFormWinPoll::runEnded);
            QTest::mouseClick(w.clockList()->bSend(), Qt::LeftButton);
            QVERIFY(ended.wait(60000));
            // The memo counts the records received, so the repeated punch is included: 4 and not
            // 3.
            QVERIFY(memoHas(w, "Total de poincons = 4 temps = "));
        }
        const QDir archive(QDir::current().filePath("Archive"));
        // Sorted by name, so the file of clock 12 comes first, as the results below rely on.
        const QStringList files = archive.entryList({"*.dat"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        db::Table imports(m_fx->md->database(), "Import.DB");
        // The poll has already stored these punches. Without emptying the table the import would
        // meet them all again as duplicates. Both calls return a value that is false on success.
        QVERIFY(!imports.open() && !imports.emptyTable());

        import::TFormImportDataFile window(*m_fx->md);
        window.show();
        window.addFiles({archive.filePath(files.at(0)), archive.filePath(files.at(1))});
        QSignalSpy imported(&window, &import::TFormImportDataFile::importEnded);
        for (int i = 0; i < 2; ++i) {
            // Index 0 both times: once the first file has been imported, the second one has moved
            // up to its place.
            window.showFile(0);
            QTest::mouseClick(window.Button1(), Qt::LeftButton);
            // Each import must end before the next file is shown.
            QVERIFY(imported.wait(20000));
        }
        QCOMPARE(window.ListBox2()->count(), 2);
        // The four archived records split into three imported and one refused as a repeat of card
        // 1001.
        QVERIFY(window.ListBox2()->item(0)->text().endsWith("(3 poinçons importés) (1 poinçons rejetés)"));
        QVERIFY(window.ListBox2()->item(1)->text().endsWith("(2 poinçons importés) (0 poinçons rejetés)"));
        QCOMPARE(m_fx->importRows(12), 3);
        QCOMPARE(m_fx->importRows(13), 2);
        QFile reject(QDir::current().filePath("Reject.dat"));
        QVERIFY(reject.open(QIODevice::ReadOnly));
        // The rejected line begins with the branch, 12, and the card, 1001, of the repeated punch.
        QVERIFY(reject.readAll().startsWith("12  1001  05"));
    }

    void pollProgramsActiveBoxDecidesWhichClocksAreServed() {
        QVERIFY(m_fx->addClock(12, "0001", "COM1", true));
        TFormWinPoll w(TFormWinPoll::Mode::PollProgram, *m_fx->md);
        w.show();
        auto* active = qobject_cast<QCheckBox*>(w.clockList()->editor("Active"));
        QVERIFY(active);
        QCOMPARE(active->text(), QStringLiteral("Actif"));
        QVERIFY(active->isChecked());
        active->click();
        // Makes the panel write its pending edit to the table; the second table opened below reads
        // only what has been stored.
        QVERIFY(w.clockList()->release());
        db::Table t(m_fx->md->database(), "Poll_setup.db");
        // Both calls return a value that is false on success, so the test goes on only when the
        // table is open and on its first row.
        QVERIFY(!t.open() && !t.first());
        QCOMPARE(t.value("Active").toBool(), false);
        // With no active clock the fetch serves nothing and ends at once.
        QSignalSpy ended(&w, &TFormWinPoll::runEnded);
        QTest::mouseClick(w.clockList()->bSend(), Qt::LeftButton);
        QVERIFY(ended.wait(10000));
        // "Essai" opens the line of each attempt, so its absence shows that no clock was tried.
        QVERIFY(!memoHas(w, "Essai"));
    }

    // The captions stay as they are: each button answers Alt and a letter of its own, which
    // its tooltip names, and a disabled button does not answer.
    void pollProgramsButtonsAnswerTheirAltKeys_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("operation");  // 0: "Sortir"
        // The three numbers are the button's place in buttonKeys(), its key, and the operation its
        // signal must carry: "Charger super" is button 1, answers Alt+U and sends operation 2.
        QTest::newRow("Charger poincons") << 0 << int(Qt::Key_P) << 1;
        QTest::newRow("Charger super") << 1 << int(Qt::Key_U) << 2;
        QTest::newRow("Changer Hre") << 2 << int(Qt::Key_H) << 3;
        QTest::newRow("Autres") << 3 << int(Qt::Key_A) << 4;
        QTest::newRow("Sortir") << 4 << int(Qt::Key_S) << 0;
    }
    void pollProgramsButtonsAnswerTheirAltKeys() {
        QFETCH(int, button);
        QFETCH(int, key);
        QFETCH(int, operation);
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        // The panel stands alone, without a polling window, so a chosen operation is only
        // signalled and no run starts.
        clock::ClockListPanel panel(*m_fx->md);
        panel.show();
        // Qt delivers shortcuts only within the active window, so the test has to wait until the
        // panel is active.
        QApplication::setActiveWindow(&panel);
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        const QList<clock::ClockListPanel::ButtonKey> keys = panel.buttonKeys();
        QCOMPARE(keys.size(), 5);
        QPushButton* b = keys[button].button;
        QCOMPARE(b->text(), (QStringList{"Charger poincons", "Charger super", "Changer Hre", "Autres",
                                         "Sortir"}[button]));
        QVERIFY2(b->toolTip().endsWith("(Alt+" + QKeySequence(key).toString() + ")"),
                 qPrintable(b->toolTip()));
        QSignalSpy operations(&panel, &clock::ClockListPanel::operationChosen);
        QSignalSpy exits(&panel, &clock::ClockListPanel::exitChosen);
        // The key goes to the panel and not to the button, so it is the shortcut that has to find
        // the button.
        QTest::keyClick(&panel, Qt::Key(key), Qt::AltModifier);
        // "Sortir" sends a signal of its own without an operation number, and its row ends here,
        // before the part about running.
        if (operation == 0) {
            QTRY_COMPARE(exits.size(), 1);
            return;
        }
        QTRY_COMPARE(operations.size(), 1);
        QCOMPARE(operations.first().first().toInt(), operation);
        QVERIFY(exits.isEmpty());
        // Puts the panel in the state it has during a poll. The same key is then pressed again and
        // must add no second signal.
        panel.setRunning(true);
        QTest::keyClick(&panel, Qt::Key(key), Qt::AltModifier);
        // A button clicked from its key is released by a timer; once it is up again and the
        // events are through, a second choice would have been signalled.
        QTRY_VERIFY(!b->isDown());
        QCoreApplication::processEvents();
        QCOMPARE(operations.size(), 1);
    }

    // Tab goes down the window (edit row, navigator, buttons, list) and leaves the list instead
    // of moving from cell to cell; Enter in the edit row goes to the next field.
    void pollProgramsKeyboardGoesThroughEveryControl() {
        QVERIFY(m_fx->addClock(12, "0001", "COM1", false));
        TFormWinPoll w(TFormWinPoll::Mode::PollProgram, *m_fx->md);
        w.resize(1200, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        clock::ClockListPanel* list = w.clockList();
        w.setFocus();
        // Focus given to the window itself lands on the list.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list->grid()));

        QWidget* first = list->editor("Num_succ");
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), list->editor("Model"));

        QList<QWidget*> seen;
        // Follows Tab until a control comes up a second time, so each one is noted once. The limit
        // of 60 steps ends the loop should Tab never lead back to a control already seen.
        for (int i = 0; i < 60 && !seen.contains(QApplication::focusWidget()); ++i) {
            seen.append(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The casts give the entries one common type, which a braced list in a range-based for
        // needs.
        for (QWidget* control :
             {static_cast<QWidget*>(list->bSend()), static_cast<QWidget*>(list->Button1()),
              static_cast<QWidget*>(list->Button2()), static_cast<QWidget*>(list->Button3()),
              static_cast<QWidget*>(list->bExit()), static_cast<QWidget*>(list->grid()),
              static_cast<QWidget*>(w.memo()), list->editor("Phone_number"),
              static_cast<QWidget*>(list->navigator()->button(ui::TDBNavPlus::Insert))})
            QVERIFY2(seen.contains(control),
                     qPrintable(control->objectName() + " " + control->metaObject()->className()));
        // In the order of the window.
        QVERIFY(seen.indexOf(list->editor("Phone_number")) < seen.indexOf(list->bSend()));
        // indexOf() gives -1 for a control that is absent, which would pass as smaller. The loop
        // above has already shown that these controls were all reached.
        QVERIFY(seen.indexOf(list->bExit()) < seen.indexOf(list->grid()));
        // The memo comes directly after the list, so a single Tab leaves the list whatever the
        // number of its cells.
        QCOMPARE(seen.indexOf(w.memo()), seen.indexOf(list->grid()) + 1);
    }
};

// The macro supplies a main with a QApplication, needed for the widgets and for the event loop
// that the waits and timers rely on.
QTEST_MAIN(TFormWinPollTest)
#include "tformwinpoll_test.moc"
