/*
 * Runs one polling session per start on a thread of its own and reports it through signals.
 * start() creates the time source and the thread, run() builds store, port, link and session as
 * locals of that thread, and threadEnded() collects the thread and emits finished(). The two sides
 * share m_time, whose stop flag the session watches, and m_done, which holds the result until the
 * thread has been waited for.
 */
#include "pollworker.h"

#include <QThread>

#include "clockprotocol/clocklink.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/textsink.h"
#include "db/database.h"
#include "mainprogrampoll.h"
#include "pollprogram.h"
#include "qtserialport.h"
#include "stoppabletimesource.h"
#include "tablepollstore.h"

namespace chronodex::clock {

namespace {

// Hands the session's memo over to the window as signals.
class SignalTextSink : public TextSink {
public:
    // The signals are emitted on the polling thread, so automatic connections to objects of the
    // window's thread are queued and arrive there in order.
    explicit SignalTextSink(PollWorker& worker) : m_worker(worker) {}
    void appendText(const QString& run) override { emit m_worker.textAppended(run); }
    void newLine() override { emit m_worker.lineEnded(); }
    void clear() override { emit m_worker.cleared(); }

private:
    PollWorker& m_worker;
};

}  // namespace

PollWorker::PollWorker(QObject* parent) : QObject(parent) {}

// The stop comes first, otherwise the wait would last as long as the remaining poll. No finished()
// is emitted from here.
PollWorker::~PollWorker() {
    requestStop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool PollWorker::start(const PollJob& job) {
    if (m_thread)
        return false;
    // Replaced only while no thread exists, because the running link and session refer to the old
    // object. It outlives its run, so stopRequested() still answers for the last one until the
    // next start.
    m_time = std::make_unique<StoppableTimeSource>(job.timeScale);
    m_done = false;
    m_thread = QThread::create([this, job] { run(job); });
    connect(m_thread, &QThread::finished, this, &PollWorker::threadEnded);
    m_thread->start();
    return true;
}

void PollWorker::requestStop() {
    if (m_time)
        m_time->stop();
}

bool PollWorker::stopRequested() const {
    return m_time && m_time->stopFlag().load();
}

void PollWorker::waitForEnd() {
    if (!m_thread)
        return;
    m_thread->wait();
    threadEnded();
}

void PollWorker::threadEnded() {
    // After waitForEnd() the queued call from QThread::finished still arrives; it finds no thread
    // here, so finished() is not emitted twice.
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit finished(m_done.load());
}

void PollWorker::run(const PollJob& job) {
    SignalTextSink memo(*this);
    chronodex::db::Database db;
    if (chronodex::db::DbError e = db.open(job.storeFolder)) {
        ShowLine(memo, e.message);
        emit errorShown(e.message);
        // An early return leaves m_done false, so the window gets finished(false) after the error
        // text.
        return;
    }
    TablePollStore store(db);
    if (!store.checkTables()) {
        ShowLine(memo, store.lastError());
        emit errorShown(store.lastError());
        return;
    }
    QtSerialPort port;
    ClockLink link(port, *m_time, memo, job.options.kind);
    PollSessionOptions options = job.options;
    // The memo keeps the failure after the box is gone.
    options.errorBox = [this, &memo](const QString& text) {
        ShowLine(memo, QStringLiteral("Erreur : ") + text);
        emit errorShown(text);
    };
    PollSession session(link, store, options);
    session.setStopFlag(&m_time->stopFlag());

    bool done = false;
    switch (job.kind) {
        case PollJob::Kind::MainProgram:
            done = runMainProgramPoll(session, store, job.branch, job.model);
            break;
        case PollJob::Kind::AllClocks:
            done = runPollAllClocks(session);
            break;
        case PollJob::Kind::OneClock: {
            PollCommandLine commandLine;
            commandLine.mode = PollCommandLine::Mode::OneClock;
            commandLine.operation = job.operation;
            commandLine.branch = job.branch;
            commandLine.model = job.model;
            done = runPollOneClock(session, store, commandLine);
            break;
        }
        case PollJob::Kind::Buttons:
            memo.clear();
            session.setOperation(job.operation);
            // Both tests are needed: a pass over the table can succeed as a whole while
            // clocksNotDone() is 1 because a single clock failed.
            done = session.Poll_all_clocks() && session.clocksNotDone() == 0;
            link.close();
            break;
    }
    // A stopped run counts as not done, even when the part that ran succeeded.
    m_done = done && !session.stopRequested();
}

}  // namespace chronodex::clock
