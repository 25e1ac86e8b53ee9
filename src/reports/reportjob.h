#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

#include "reportdefinition.h"
#include "reportlayout.h"

namespace chronodex::reports {

// Lays a report out on a worker thread with its own connection to the data folder, so that
// the window stays alive; it reports progress, can be cancelled, and sends the pages to a sink
// (the preview's page store, or a collector for the printer).
class ReportJob : public QObject {
    Q_OBJECT
public:
    ReportJob(QString dataFolder, ReportDefinition report, ReportEnvironment env, PageSink& sink,
              QObject* parent = nullptr);
    ~ReportJob() override;

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const;
    // Blocks until the work has ended (tests, closing).
    void wait();
    const LayoutResult& result() const { return m_result; }

signals:
    void progress(qint64 done, qint64 total);
    // On the thread that started the job; the result is in result().
    void finished();

private:
    QString m_dataFolder;
    ReportDefinition m_report;
    ReportEnvironment m_env;
    PageSink& m_sink;
    std::atomic<bool> m_cancel = false;
    LayoutResult m_result;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace chronodex::reports
