/*
 * Writes pages as plain text; a stream error makes addPage return false, which the layout takes as
 * a refusal.
 */
#include "textoutput.h"

namespace chronodex::reports {

bool TextOutput::addPage(Page page) {
    m_out << "page " << page.number << '\n';
    for (const QString& line : page.readingLines())
        m_out << line << '\n';
    return m_out.status() == QTextStream::Ok;
}

}  // namespace chronodex::reports
