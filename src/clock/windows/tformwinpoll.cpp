/*
 * Runs one polling session at a time on m_worker and mirrors its text in a read-only memo. The
 * worker's signals feed the memo and m_lines, which are kept in step, and its finished signal
 * leads to runFinished, which unlocks the clock list, announces the end and carries out a close
 * asked for meanwhile. A job comes from the clock list's buttons or from mainProgramJob;
 * runInFrame wraps the latter in a local event loop, so that its caller resumes only after the
 * run.
 */
#include "tformwinpoll.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>

#include "clocklistpanel.h"
#include "core/masterdata.h"
#include "db/database.h"
#include "ui/prompts.h"

namespace chronodex::clock {

namespace {
// Copied into a job when the job is built, so a change reaches later jobs and not the one under
// way.
int s_timeScale = 1;
// The main program's menu stays usable while a poll runs: a second polling command must not
// open the same port beside it.
bool s_frameRunBusy = false;
}  // namespace

// Values below 1 become 1: 0 and -5 both give 1, while 10 stays 10.
void TFormWinPoll::setTimeScale(int scale) {
    s_timeScale = qMax(1, scale);
}

int TFormWinPoll::timeScale() {
    return s_timeScale;
}

TFormWinPoll::TFormWinPoll(Mode mode, core::TMasterData& md, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_md(md), m_memo(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("WinPoll"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the memo: it holds no text of the user's to indent.
    m_memo->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (mode == Mode::PollProgram) {
        m_clockList = new ClockListPanel(md, this);
        layout->addWidget(m_clockList, 3);
        // The job is built when the button is pressed, so the folders, date format and time scale
        // are those in force then, not those of the window's creation.
        connect(m_clockList, &ClockListPanel::operationChosen, this, [this](int operation) {
            PollJob job;
            job.kind = PollJob::Kind::Buttons;
            job.operation = operation;
            job.storeFolder = m_md.database().folder();
            job.options.kind = PollProgramKind::PollProgram;
            job.options.dataFolder = QDir::currentPath();
            job.options.dateFormat = m_md.dateFormat();
            job.timeScale = s_timeScale;
            start(job);
        });
        connect(m_clockList, &ClockListPanel::exitChosen, this, &QWidget::close);
        // The window opens with the clock list in hand.
        setFocusProxy(m_clockList);
    }
    layout->addWidget(m_memo, 2);

    connect(&m_worker, &PollWorker::textAppended, this, &TFormWinPoll::appendText);
    connect(&m_worker, &PollWorker::lineEnded, this, &TFormWinPoll::endLine);
    connect(&m_worker, &PollWorker::cleared, this, &TFormWinPoll::clearMemo);
    connect(&m_worker, &PollWorker::errorShown, this, &TFormWinPoll::showError);
    connect(&m_worker, &PollWorker::finished, this, &TFormWinPoll::runFinished);
}

// m_worker is destroyed after this body, so the stop is requested before its destructor runs.
TFormWinPoll::~TFormWinPoll() {
    m_worker.requestStop();
}

bool TFormWinPoll::start(const PollJob& job) {
    if (m_worker.isRunning()) {
        // The session may be in the middle of a line; ending it first gives the notice a line of
        // its own.
        appendText(QString());
        endLine();
        appendText(QStringLiteral("Une opération est déjà en cours"));
        endLine();
        return false;
    }
    if (m_clockList)
        m_clockList->setRunning(true);
    return m_worker.start(job);
}

// Relies on m_lines holding at least one entry, as last() needs one. The text should hold no line
// break: "ab", endLine(), "c" gives {"ab", "c"} here and the same two lines in the memo. The
// separate cursor inserts at the end wherever the user has left the caret or a selection.
void TFormWinPoll::appendText(const QString& run) {
    m_lines.last() += run;
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(run);
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void TFormWinPoll::endLine() {
    m_lines.append(QString());
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n"));
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void TFormWinPoll::clearMemo() {
    // One empty entry, not an empty list: it is the open line that appendText extends next.
    m_lines = QStringList{QString()};
    m_memo->clear();
}

void TFormWinPoll::showError(const QString& text) {
    ui::showError(this, text);
}

void TFormWinPoll::stopThen(std::function<void(const QString& done)> ended) {
    // Stored before the stop is requested, so that runFinished finds it however soon the run ends.
    m_whenStopped = std::move(ended);
    m_worker.requestStop();
}

void TFormWinPoll::runFinished(bool done) {
    if (m_clockList)
        m_clockList->setRunning(false);
    emit runEnded(done);
    // The exchange empties the member before the call, so one request is answered once and the
    // callback may itself call stopThen again.
    if (auto stopped = std::exchange(m_whenStopped, nullptr)) {
        QString last;
        // Blank lines are passed over: {"Fin", " ", ""} gives "Fin". With no text at all, the
        // final trimmed() removes the space left before %1.
        for (const QString& line : std::as_const(m_lines))
            if (!line.trimmed().isEmpty())
                last = line.trimmed();
        stopped(QStringLiteral("Interrogation des horloges arrêtée. %1").arg(last).trimmed());
    }
    if (!m_closeWhenDone)
        return;
    // In the main program the window is the content of a child of the frame: the child goes
    // with it, or an empty frame would stay behind.
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

void TFormWinPoll::closeEvent(QCloseEvent* event) {
    if (m_worker.isRunning()) {
        // The port is closed by the session itself after the packet in hand; the window goes
        // once the run has ended.
        m_closeWhenDone = true;
        m_worker.requestStop();
        appendText(QString());
        endLine();
        appendText(QStringLiteral("Arrêt demandé : la fenêtre se fermera à la fin du paquet en cours"));
        endLine();
        event->ignore();
        return;
    }
    // An edit the engine refuses keeps the window open, so the user can still correct it.
    if (m_clockList && !m_clockList->release()) {
        event->ignore();
        return;
    }
    event->accept();
}

PollJob TFormWinPoll::mainProgramJob(core::TMasterData& md) {
    PollJob job;
    job.kind = PollJob::Kind::MainProgram;
    job.branch = md.selection.branch;
    job.model = md.selection.model;
    job.storeFolder = md.database().folder();
    job.options.kind = PollProgramKind::MainProgram;
    job.options.dataFolder = QDir::currentPath();
    job.options.SelSucc = md.selection.branch;
    job.options.dateFormat = md.dateFormat();
    job.timeScale = s_timeScale;
    return job;
}

bool TFormWinPoll::runInFrame(core::TMasterData& md, QMdiArea* frame) {
    if (s_frameRunBusy) {
        ui::showError(frame, QStringLiteral("Une communication avec un poinçon est déjà en cours : attendez "
                                            "qu'elle se termine."));
        return false;
    }
    s_frameRunBusy = true;
    // Clears the flag on every way out, the early return after a failed start() included;
    // otherwise later polling commands would stay refused.
    const auto released = qScopeGuard([] { s_frameRunBusy = false; });
    // The window deletes itself on closing, possibly while the loop below runs; the QPointer then
    // turns null, which the code after the loop tests.
    QPointer<TFormWinPoll> window = new TFormWinPoll(Mode::MainProgram, md);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();

    bool done = false;
    QEventLoop loop;
    // Connected before start(), so that the end of a short run is not missed. With the loop as
    // context object the connection ends with this call, and a later run cannot write to these
    // locals.
    connect(window, &TFormWinPoll::runEnded, &loop, [&](bool result) {
        done = result;
        loop.quit();
    });
    // A window destroyed without a runEnded would otherwise leave the loop waiting for ever; done
    // then stays false.
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!window->start(mainProgramJob(md)))
        return false;
    // The commands that follow a poll (the conversion of the automatic run) need its records:
    // the caller goes on once the run has ended, the window answering meanwhile.
    loop.exec();
    if (window && done) {
        window->parentWidget()->close();
    } else if (window) {
        window->endLine();
        window->appendText(
            QStringLiteral("Le poinçon n'a pas été servi jusqu'au bout : "
                           "voir les lignes ci-dessus."));
        window->endLine();
    }
    return done;
}

}  // namespace chronodex::clock
