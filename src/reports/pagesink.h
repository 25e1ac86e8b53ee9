#pragma once

#include <QList>

#include "pagemodel.h"

namespace chronodex::reports {

// Receives the pages of a report as the layout finishes them, in order.
class PageSink {
public:
    virtual ~PageSink() = default;
    // Before the first page.
    virtual void begin(const PageFormat& format) { m_format = format; }
    // False stops the layout (a file that cannot be written, a closed preview).
    virtual bool addPage(Page page) = 0;
    // After the last page of a complete report.
    virtual void end() {}
    const PageFormat& format() const { return m_format; }

protected:
    PageFormat m_format;
};

// Keeps every page: for tests and short reports.
class PageCollector : public PageSink {
public:
    bool addPage(Page page) override {
        pages.append(std::move(page));
        return true;
    }
    QList<Page> pages;
};

}  // namespace chronodex::reports
