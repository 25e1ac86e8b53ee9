#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "clockprotocol/linksettings.h"

namespace chronodex::clock {

// The archive file name of a clock's service that starts at `start`:
// main program "12-200335-97.dat" (four-digit year, month, day, hour and minute without
// leading zeros), poll program "12-030305-97.dat" (two digits each for year, month, day).
QString archiveFileName(int numSucc, const QDateTime& start, PollProgramKind kind);

// The two punch data files of one clock's service: the current file (the clock's
// Filename in the data folder) and the archive file in the folder "Archive" beneath.
// Both are created empty when the service starts and get the same lines; each line is
// appended with the file opened and closed again.
class PunchDataFiles {
public:
    enum class Result {
        Ready,
        BadFilename,      // Filename empty or naming another folder
        NoArchiveFolder,  // the folder "Archive" could not be created
        CannotCreate,     // a file could not be created
    };

    // Names and empties both files. An archive name already taken by an earlier service
    // gets "-2", "-3" ... before ".dat" so that no archive is emptied.
    Result initialize(const QString& dataFolder, const QString& filename, int numSucc, const QDateTime& start,
                      PollProgramKind kind);

    // Appends `line` to the current file, then to the archive file. False when one failed; a
    // line not written whole is taken out of that file again, and lastError() names it.
    bool append(const QByteArray& line);
    const QString& lastError() const { return m_error; }

    QString currentPath() const { return m_currentPath; }
    QString archivePath() const { return m_archivePath; }

private:
    QString m_currentPath;
    QString m_archivePath;
    QString m_error;
};

}  // namespace chronodex::clock
