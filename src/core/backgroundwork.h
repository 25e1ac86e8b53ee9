#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "db/database.h"

class QThread;

namespace chronodex::core {

// Long work of a window on a worker thread with a connection of its own to the data folder, so
// that the window's thread stays free to show progress and take "Arrêter". The work reaches the
// window only by posted calls; finished() comes on the owner's thread once the thread has ended.
class BackgroundWork : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(db::Database& db)>;

    explicit BackgroundWork(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for the work: the owner asks it to stop first.
    ~BackgroundWork() override;

    // Opens the store of `dataFolder` on the worker thread and runs `work` on it.
    void start(const QString& dataFolder, Work work);
    bool isRunning() const { return m_thread != nullptr; }
    // Blocks until the work has returned (for an owner being destroyed, after it asked the work
    // to stop); finished() is then not emitted.
    void wait();

signals:
    // The work has ended; `openError` is the data engine's message when the store could not be
    // opened and the work did not run.
    void finished(const QString& openError);

private:
    QThread* m_thread = nullptr;
};

}  // namespace chronodex::core
