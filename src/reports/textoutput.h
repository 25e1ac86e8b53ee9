#pragma once

#include <QTextStream>

#include "pagesink.h"

namespace chronodex::reports {

// The texts of each page in reading order, a line "page N" before each page, for scripts and
// tests.
class TextOutput : public PageSink {
public:
    explicit TextOutput(QTextStream& out) : m_out(out) {}
    bool addPage(Page page) override;

private:
    QTextStream& m_out;
};

}  // namespace chronodex::reports
