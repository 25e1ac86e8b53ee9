#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <atomic>

#include "pagesink.h"

namespace chronodex::reports {

// The pages of a report being previewed, filled by the layout on its worker thread and read by
// the window. Pages are kept encoded (a few kilobytes each) and decoded when shown, so that a
// report of thousands of pages stays small; no rendered image is kept.
class PageStore : public QObject, public PageSink {
    Q_OBJECT
public:
    explicit PageStore(QObject* parent = nullptr) : QObject(parent) {}

    // PageSink, called from the layout's thread.
    void begin(const PageFormat& format) override;
    bool addPage(Page page) override;
    void end() override;

    // From any thread.
    int count() const;
    bool complete() const { return m_complete; }
    Page page(int index) const;
    PageFormat pageFormat() const;
    // Makes the layout stop at its next page (the window was closed).
    void refuseMore() { m_refused = true; }

signals:
    // Queued to the window's thread.
    void pagesAdded(int count);
    void completed();

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_pages;
    std::atomic<bool> m_complete = false;
    std::atomic<bool> m_refused = false;
    mutable int m_cachedIndex = -1;
    mutable Page m_cached;
};

}  // namespace chronodex::reports
