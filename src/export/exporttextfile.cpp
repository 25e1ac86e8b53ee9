/*
 * Turns lines into a Windows-1252 text file through a memory buffer and a QSaveFile, which puts
 * the result in place at commit. The order of calls is open, writeLine for the lines, then commit
 * or discard. A refused line is remembered in m_refusal; commit then discards the file and
 * errorString gives that reason. writeExportFile runs the whole sequence for callers that have
 * their lines ready.
 */
#include "exporttextfile.h"

#include "db/valuefit.h"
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
    const qsizetype control = db::firstControlCharacter(line);
    if (control >= 0) {
        if (m_refusal.isEmpty())
            m_refusal = QStringLiteral("la ligne %1 contiendrait le caractère de contrôle U+%2 (position %3)")
                            .arg(m_lines + 1)
                            .arg(line[control].unicode(), 4, 16, QLatin1Char('0'))
                            .arg(control + 1);
        return;
    }
    m_buffer += toWindows1252(line);
    m_buffer += "\r\n";
    ++m_lines;
    if (m_buffer.size() >= kFlushBytes) {
        // The result can go unchecked here: QSaveFile remembers a write error and its commit then
        // returns false.
        m_file.write(m_buffer);
        m_buffer.clear();
    }
}

void ExportTextFile::discard() {
    m_buffer.clear();
    m_file.cancelWriting();
    m_file.commit();  // drops the temporary file; the old file stays as it was
}

bool ExportTextFile::commit() {
    if (!m_refusal.isEmpty()) {
        discard();
        return false;
    }
    if (!m_buffer.isEmpty())
        m_file.write(m_buffer);
    m_buffer.clear();
    return m_file.commit();
}

ExportResult writeExportFile(const QString& path, const QStringList& lines, const QStringList& summary,
                             ExportControl* control) {
    ExportTextFile file(path);
    if (!file.open())
        return ExportResult::failure(kCreateErrorText, path + QStringLiteral(": ") + file.errorString());
    for (const QString& line : lines)
        file.writeLine(line);
    if (control && !control->report({ExportProgress::Phase::Writing, {}, 0})) {
        file.discard();
        return ExportResult::stoppedBeforeTheEnd();
    }
    if (!file.commit())
        return ExportResult::failure(kCreateErrorText, path + QStringLiteral(": ") + file.errorString());
    ExportResult result;
    result.files.append(path);
    result.rows = file.lines();
    result.summary = summary;
    return result;
}

}  // namespace chronodex::exporting
