/*
 * Keeps the current file and the archive file of one clock's service. initialize() must succeed
 * before append() is used, since it sets the two paths that append() writes to. Each append opens
 * both files anew, so no handle stays open between records.
 */
#include "punchdatafiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "fileio/systemerror.h"

namespace chronodex::clock {

namespace {

bool createEmpty(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// A line that cannot be written whole (a full disk) is taken out again: a cut line would stop
// the import of the file at that line.
bool appendTo(const QString& path, const QByteArray& line, QString* error) {
    QFile file(path);
    // Unbuffered, so that a full disk shows in the result of write() and not only when the file
    // closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = path + QStringLiteral(" : ") + file.errorString();
        return false;
    }
    const qint64 before = file.size();
    // Cleared so that an error left by an earlier call is not reported for this write.
    errno = 0;
    if (file.write(line) == line.size())
        return true;
    *error = path + QStringLiteral(" : ") + (errno ? fileio::systemErrorText(errno) : file.errorString());
    file.resize(before);
    return false;
}

bool plainFileName(const QString& name) {
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Expects a name ending in ".dat", whose four characters are cut off for the stem. If
// 12-200335-97.dat exists, 12-200335-97-2.dat is tried, then -3, until a name is free.
QString unusedPath(const QDir& folder, const QString& name) {
    QString path = folder.filePath(name);
    const QString stem = name.chopped(4);
    for (int n = 2; QFile::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.dat").arg(stem).arg(n));
    return path;
}

}  // namespace

QString archiveFileName(int numSucc, const QDateTime& start, PollProgramKind kind) {
    const QDate d = start.date();
    const QTime t = start.time();
    // Without leading zeros different times can give the same text: 1:11 and 11:01 both become
    // "111". unusedPath() keeps such services apart.
    const QString hourMinute = QString::number(t.hour()) + QString::number(t.minute());
    if (kind == PollProgramKind::MainProgram) {
        return QStringLiteral("%1-%2%3%4-%5.dat")
            .arg(numSucc)
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month())
            .arg(d.day())
            .arg(hourMinute);
    }
    return QStringLiteral("%1-%2%3%4-%5.dat")
        .arg(numSucc)
        .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(hourMinute);
}

PunchDataFiles::Result PunchDataFiles::initialize(const QString& dataFolder, const QString& filename,
                                                  int numSucc, const QDateTime& start, PollProgramKind kind) {
    // Cleared first, so a bad file name or a missing archive folder leaves both paths empty
    // instead of those of the previous clock.
    m_currentPath.clear();
    m_archivePath.clear();
    if (!plainFileName(filename))
        return Result::BadFilename;
    const QDir folder(dataFolder);
    if (!QFileInfo(folder.filePath(QStringLiteral("Archive"))).isDir() &&
        !folder.mkpath(QStringLiteral("Archive")))
        return Result::NoArchiveFolder;
    m_currentPath = folder.filePath(filename);
    m_archivePath =
        unusedPath(QDir(folder.filePath(QStringLiteral("Archive"))), archiveFileName(numSucc, start, kind));
    // Opening truncates: the current file loses the lines of the previous service, while the
    // archive path was chosen because nothing existed there.
    if (!createEmpty(m_currentPath) || !createEmpty(m_archivePath))
        return Result::CannotCreate;
    return Result::Ready;
}

bool PunchDataFiles::append(const QByteArray& line) {
    m_error.clear();
    QString currentError, archiveError;
    const bool current = appendTo(m_currentPath, line, &currentError);
    // Tried even when the current file failed, so one file may hold a line that the other lacks.
    // If both fail, the error of the current file is the one kept.
    const bool archive = appendTo(m_archivePath, line, &archiveError);
    m_error = currentError.isEmpty() ? archiveError : currentError;
    return current && archive;
}

}  // namespace chronodex::clock
