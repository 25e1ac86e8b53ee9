/*
 * Runs the table check from a window without blocking it. One button drives the window: it calls
 * start() at first, is disabled during the run and closes the window afterwards. start() closes
 * the shared tables and creates a worker with its own TableRepair and RepairLog, which sends
 * copies of the log text back through queued calls; finish() then runs on the window's thread,
 * removes the worker and reopens the tables. m_worker stays set from start() to finish(), and the
 * button, closeEvent() and the destructor go by it.
 */
#include "tformreindex.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "maintenance/repairlog.h"
#include "maintenance/tablerepair.h"
#include "ui/prompts.h"
#include "ui/uicolors.h"

namespace chronodex::maintenance {

TFormReIndex::TFormReIndex(core::TMasterData& md, QWidget* parent)
    : QWidget(parent), m_md(md), m_busyWaitMs(TableRepair::kDefaultBusyWaitMs) {
    setWindowTitle(QStringLiteral("ReIndex"));
    auto* top = new QWidget(this);
    auto* table = new QLabel(QStringLiteral("Table :"), top);
    m_alias = new QLabel(QStringLiteral("QTA"), top);
    m_alias->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    m_button = new QPushButton(QStringLiteral("Commencer"), top);
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: teal; color: white; padding: 4px 16px; }"));
    auto* bar = new QHBoxLayout(top);
    bar->addWidget(table);
    bar->addWidget(m_alias);
    bar->addStretch();
    bar->addWidget(m_button);

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: white; background-color: %1; }").arg(ui::mainBlue().name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(m_log, 1);
    connect(m_button, &QPushButton::clicked, this, &TFormReIndex::ButtonClick);
    setFocusProxy(m_button);
}

TFormReIndex::~TFormReIndex() {
    // The worker's function uses this window, so the thread must end before the window goes. Qt
    // drops calls still queued for a destroyed object.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

QString TFormReIndex::logText() const {
    return m_log->toPlainText();
}

void TFormReIndex::open(core::TMasterData& md, QMdiArea* frame) {
    auto* window = new TFormReIndex(md);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->showMaximized();
    window->m_button->setFocus();
}

void TFormReIndex::ButtonClick() {
    if (m_worker)
        return;
    if (m_done) {
        // Inside the frame the subwindow has to be closed, since open() puts WA_DeleteOnClose on
        // it and not on this widget.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    start();
}

bool TFormReIndex::otherWindowsOpen() const {
    // Climbs from the subwindow to the area that holds it. The area's list includes this window,
    // so a size of 1 means it is alone; with no area above, the answer is false.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiArea*>(w))
            return frame->subWindowList().size() > 1;
    return false;
}

void TFormReIndex::start() {
    // Closing the shared tables closes the store under every other window too.
    if (otherWindowsOpen()) {
        ui::prompts().information(this, windowTitle(),
                                  QStringLiteral("Fermez les autres fenêtres avant de vérifier les tables."));
        return;
    }
    // Folder and wait time are copied into locals, so the worker reads neither the master data nor
    // the window's members during the run.
    const QString folder = m_md.DataFolder;
    m_md.CloseTables();
    m_button->setEnabled(false);
    m_log->clear();
    const int waitMs = m_busyWaitMs;
    m_worker = QThread::create([this, folder, waitMs] {
        TableRepair repair;
        repair.setDataFolder(folder);
        repair.setBusyWaitMs(waitMs);
        RepairLog log;
        log.attach(repair);
        log.changed = [this, &log] {
            // The text is built on the worker's thread and travels as a copy; the widget is
            // touched only when the window's event loop runs the inner call.
            QMetaObject::invokeMethod(
                this, [this, text = log.text()] { m_log->setPlainText(text); }, Qt::QueuedConnection);
        };
        const db::DbError e = repair.CheckAllTables();
        log.changed = nullptr;
        // Queued after the log updates for the same window, so it runs after them and no older
        // text overwrites the line that finish() appends.
        QMetaObject::invokeMethod(
            this,
            [this, text = log.text(), error = e.message] {
                m_log->setPlainText(text);
                finish(error);
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
}

void TFormReIndex::finish(const QString& storeError) {
    // The last call is posted from inside the worker's function, so the thread may still be ending
    // here, and a QThread must not be deleted while it runs.
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    m_log->appendPlainText(QStringLiteral("Vérification/Réparation terminée"));
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
    m_button->setText(QStringLiteral("Quitter"));
    m_button->setEnabled(true);
    m_button->setFocus();
    m_done = true;
    if (!storeError.isEmpty())
        ui::showError(this, storeError);
    // Done after a store error as well, because start() closed the shared tables before the check
    // began.
    if (db::DbError e = m_md.OpenTables())
        ui::showError(this, e.message);
    emit runFinished();
}

void TFormReIndex::closeEvent(QCloseEvent* event) {
    // The run is not interrupted: the window stays until it ends.
    if (m_worker)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

}  // namespace chronodex::maintenance
