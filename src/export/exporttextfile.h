#pragma once

#include <QString>
#include <QStringList>

#include "exportcontrol.h"
#include "exportresult.h"
#include "fileio/outputfile.h"

namespace chronodex::exporting {

// One payroll text file: lines in Windows-1252, each ended by CR LF. The file is an OutputFile:
// written under a temporary name and renamed over the old one only when complete and on the
// disk, so a failed export (a full disk) never leaves a half-written file where the payroll
// package looks. A line holding a line break or
// another control character is refused, and the file is then not written at all: a value
// carrying one (stored before the data engine refused them) would start a line of its own.
class ExportTextFile {
public:
    explicit ExportTextFile(const QString& path);

    // False when the file cannot be created (missing folder, no right to write).
    bool open();
    void writeLine(const QString& line);
    // Replaces any file of that name; false when that fails or a line was refused.
    bool commit();
    // Drops what was written; the old file stays as it was.
    void discard();
    // False when a line was refused; the file is then dropped.
    bool checkLines();
    // The file itself, for a pair of files put in place together.
    fileio::OutputFile& output() { return m_file; }
    // The operation that failed, the file and the reason (or the refused line).
    QString errorString() const;
    const QString& path() const { return m_path; }
    int lines() const { return m_lines; }

private:
    QString m_path;
    fileio::OutputFile m_file;
    QString m_refusal;  // why a line was refused
    int m_lines = 0;
};

// Writes `lines` as one payroll text file at `path` and reports it with `summary`; a file that
// cannot be created or completed is "Erreur de création de fichier de données" with its reason.
// The complete file is reported to `control` before it replaces the old one; a stop there
// leaves the old file.
ExportResult writeExportFile(const QString& path, const QStringList& lines, const QStringList& summary = {},
                             ExportControl* control = nullptr);

}  // namespace chronodex::exporting
