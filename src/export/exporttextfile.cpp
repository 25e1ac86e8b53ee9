#include "exporttextfile.h"

#include "windows1252.h"

namespace chronodex::exporting {

namespace {
// Flushed in blocks: one write call per line would dominate a large export.
constexpr int kFlushBytes = 1 << 16;
}  // namespace

ExportTextFile::ExportTextFile(const QString& path) : m_path(path), m_file(path) {}

bool ExportTextFile::open() {
    return m_file.open(QIODevice::WriteOnly);
}

void ExportTextFile::writeLine(const QString& line) {
    writeBytes(toWindows1252(line));
}

void ExportTextFile::writeBytes(const QByteArray& line) {
    m_buffer += line;
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= kFlushBytes) {
        m_file.write(m_buffer);
        m_buffer.clear();
    }
}

bool ExportTextFile::commit() {
    if (!m_buffer.isEmpty())
        m_file.write(m_buffer);
    m_buffer.clear();
    return m_file.commit();
}

}  // namespace chronodex::exporting
