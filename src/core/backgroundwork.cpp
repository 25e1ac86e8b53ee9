/*
 * Runs one piece of work at a time on a worker thread that opens a database of its own, then posts
 * the ending to the owner's thread, which joins and deletes the thread before emitting finished().
 * The pointer m_thread doubles as the running flag, so a start() during a run returns without
 * effect.
 */
#include "backgroundwork.h"

#include <QThread>

namespace chronodex::core {

BackgroundWork::~BackgroundWork() {
    wait();
}

void BackgroundWork::wait() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

void BackgroundWork::start(const QString& dataFolder, Work work) {
    if (m_thread)
        return;
    m_thread = QThread::create([this, dataFolder, work = std::move(work)] {
        QString openError;
        {
            // Scoped so that the database object is destroyed on the worker thread before the
            // ending is posted.
            db::Database db;
            if (db::DbError e = db.open(dataFolder))
                openError = e.message;
            else
                work(db);
        }
        QMetaObject::invokeMethod(
            this,
            [this, openError] {
                m_thread->wait();
                delete m_thread;
                m_thread = nullptr;
                emit finished(openError);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

}  // namespace chronodex::core
