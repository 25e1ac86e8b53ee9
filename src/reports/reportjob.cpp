/*
 * Runs layoutReport() on a worker thread that opens its own database, and keeps the outcome for
 * result(). The caller's sink is held by reference and receives pages on the worker, so it must
 * outlive the job.
 */
#include "reportjob.h"

#include "db/database.h"

namespace chronodex::reports {

ReportJob::ReportJob(QString dataFolder, ReportDefinition report, ReportEnvironment env, PageSink& sink,
                     QObject* parent)
    : QObject(parent),
      m_dataFolder(std::move(dataFolder)),
      m_report(std::move(report)),
      m_env(std::move(env)),
      m_sink(sink) {}

ReportJob::~ReportJob() {
    // The worker uses this object's members, so it has to end before they are destroyed.
    cancel();
    wait();
}

void ReportJob::start() {
    m_thread.reset(QThread::create([this] {
        db::Database db;
        LayoutResult result;
        if (db::DbError e = db.open(m_dataFolder)) {
            result.error = e;
        } else {
            LayoutControl control;
            control.cancel = &m_cancel;
            control.progress = [this](std::int64_t done, std::int64_t total) { emit progress(done, total); };
            result = layoutReport(db, m_report, m_env, m_sink, control);
        }
        // Stored before the thread ends, hence ready when finished() arrives.
        m_result = result;
    }));
    connect(m_thread.get(), &QThread::finished, this, &ReportJob::finished);
    m_thread->start();
}

bool ReportJob::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void ReportJob::wait() {
    if (m_thread)
        m_thread->wait();
}

}  // namespace chronodex::reports
