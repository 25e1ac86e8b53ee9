/*
 * Implements the text sinks: lines in memory, a stream, and a pair fed in the same order.
 */
#include "textsink.h"

#include <QTextStream>

namespace chronodex::clock {

void MemoLines::appendText(const QString& run) {
    m_lines.last() += run;
}

void MemoLines::newLine() {
    m_lines.append(QString());
}

void MemoLines::clear() {
    // One empty line must remain, because appendText writes to the last line and needs one to
    // exist.
    m_lines = QStringList{QString()};
}

void StreamTextSink::appendText(const QString& run) {
    m_stream << run;
    // Flushed at once so that progress is visible while polling continues.
    m_stream.flush();
}

void StreamTextSink::newLine() {
    m_stream << '\n';
    m_stream.flush();
}

void TeeTextSink::appendText(const QString& run) {
    m_first.appendText(run);
    m_second.appendText(run);
}

void TeeTextSink::newLine() {
    m_first.newLine();
    m_second.newLine();
}

void TeeTextSink::clear() {
    m_first.clear();
    m_second.clear();
}

}  // namespace chronodex::clock
