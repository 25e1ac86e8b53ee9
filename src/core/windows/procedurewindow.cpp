#include "procedurewindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <utility>

#include "ui/uicolors.h"

namespace chronodex::core {

ProcedureWindow::ProcedureWindow(QWidget* parent) : QWidget(parent), m_work(new BackgroundWork(this)) {
    ui::paintBackground(this, ui::lightBlue());
}

ProcedureWindow::~ProcedureWindow() {
    // A window freed before its work ended (its own destructor stopped it): the sequence hears why.
    delete m_work;
    // Told later, from the event loop: a sequence must not go on (nor show a message) inside
    // the destruction of a window, and at the program's end nobody is waiting any more.
    if (StepDone done = std::exchange(m_stepDone, nullptr))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done] { done(QStringLiteral("La fenêtre a été fermée avant la fin du travail.")); },
            Qt::QueuedConnection);
}

void ProcedureWindow::stopAndWait() {
    if (m_work->isRunning()) {
        requestStop();
        m_work->wait();
    }
}

void ProcedureWindow::showInFrame(ProcedureWindow* window, QMdiArea* frame, bool maximized) {
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    // The new window takes the keys at once: its button answers Space and Escape.
    frame->setActiveSubWindow(sub);
    window->setFocus();
}

void ProcedureWindow::endStep(const QString& failure) {
    // The outcome may take more lines than the progress did: the window grows to show them.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized()) {
        sub->adjustSize();
        sub->resize(sub->size().expandedTo(sub->sizeHint()));
    }
    StepDone done = std::move(m_stepDone);
    m_stepDone = nullptr;
    emit workEnded(failure);
    if (done)
        done(failure);
    if (auto stopped = std::exchange(m_whenStopped, nullptr))
        stopped(doneAccount(failure));
    if (m_closeWhenDone) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    }
}

void ProcedureWindow::closeEvent(QCloseEvent* event) {
    if (m_work->isRunning()) {
        // Stopped work leaves only whole dates or records; the window closes once it has.
        m_closeWhenDone = true;
        requestStop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ProcedureWindow::stopThen(std::function<void(const QString& done)> ended) {
    m_whenStopped = std::move(ended);
    requestStop();
}

void ProcedureWindow::stopOrClose(QPushButton* button) {
    if (isRunning()) {
        requestStop();
        button->setEnabled(false);
        button->setText(QStringLiteral("Arrêt en cours…"));
        return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace chronodex::core
