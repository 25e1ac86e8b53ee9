/*
 * Writes lines of text as a Windows-1252 file that takes the place of the old one only when it is
 * complete. A refused line does not interrupt the caller: the reason is remembered, and
 * checkLines() or commit() later drops the whole file, so a loop can write everything and test
 * once at the end. writeExportFile() runs the sequence for a single file: clear leftovers, open,
 * write, report to the control, commit.
 */
#include "exporttextfile.h"

#include "db/valuefit.h"
#include "windows1252.h"

namespace chronodex::exporting {

ExportTextFile::ExportTextFile(const QString& path) : m_path(path), m_file(path) {}

bool ExportTextFile::open() {
    m_file.keepSha256();  // the export's journal entry names the sum of each file
    return m_file.open(QIODevice::WriteOnly);
}

void ExportTextFile::writeLine(const QString& line) {
    const qsizetype control = db::firstControlCharacter(line);
    if (control >= 0) {
        // Only the first refusal is kept. Refused lines are not counted, so m_lines + 1 is the
        // number of that first one: after three written lines, a line feed at index 4 reads "ligne
        // 4", "U+000a", "position 5".
        if (m_refusal.isEmpty())
            m_refusal = QStringLiteral("la ligne %1 contiendrait le caractère de contrôle U+%2 (position %3)")
                            .arg(m_lines + 1)
                            .arg(line[control].unicode(), 4, 16, QLatin1Char('0'))
                            .arg(control + 1);
        return;
    }
    m_file.write(toWindows1252(line) + "\r\n");
    ++m_lines;
}

void ExportTextFile::discard() {
    m_file.discard();
}

bool ExportTextFile::checkLines() {
    if (m_refusal.isEmpty())
        return true;
    discard();
    return false;
}

bool ExportTextFile::commit() {
    return checkLines() && m_file.commit();
}

QString ExportTextFile::errorString() const {
    // A refusal makes commit() return before it reaches m_file.commit(), so the file's own error
    // would not explain the failure.
    if (!m_refusal.isEmpty())
        return m_path + QStringLiteral(": ") + m_refusal;
    return m_file.errorString();
}

ExportResult writeExportFile(const QString& path, const QStringList& lines, const QStringList& summary,
                             ExportControl* control) {
    QString leftover;
    if (!fileio::OutputFile::removeLeftovers(path, &leftover))
        return ExportResult::failure(kCreateErrorText, leftover);
    ExportTextFile file(path);
    if (!file.open())
        return ExportResult::failure(kCreateErrorText, file.errorString());
    for (const QString& line : lines)
        file.writeLine(line);
    // Asked before commit() looks at refusals, so a stop is reported as a stop even when a line
    // was refused.
    if (control && !control->report({ExportProgress::Phase::Writing, {}, 0})) {
        file.discard();
        return ExportResult::stoppedBeforeTheEnd();
    }
    if (!file.commit())
        return ExportResult::failure(kCreateErrorText, file.errorString());
    ExportResult result;
    result.files.append(path);
    result.checksums.append(file.output().sha256());
    result.rows = file.lines();
    result.summary = summary;
    return result;
}

}  // namespace chronodex::exporting
