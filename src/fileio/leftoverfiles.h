#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace chronodex::fileio {

// Files and folders that our programs write under a temporary name before they take their real
// place (a restored file, an archive's volume, a copy of the store): a program killed half-way
// leaves them behind, and the next run of the same command removes them. A program marks each
// one as in use for as long as it works on it (an advisory lock on the descriptor it keeps
// open), so that a leftover is told from the temporary file of a program still running, on this
// machine or on another that shares the folder.
namespace LeftoverFiles {

// Marks a file or folder that was just made under a temporary name as in use, until `fd` is
// closed. False when the name was removed meanwhile (another program took it for a leftover in
// the instant before the mark): the caller makes a new one.
bool markInUse(int fd);

// Marks a temporary file or folder that already exists (made by QTemporaryDir) in use for as
// long as this object lives.
class InUse {
public:
    explicit InUse(const QString& path);
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
    // False when it could not be marked, or was removed before it was: make another.
    bool held() const { return m_held; }

private:
    bool m_held = false;
    int m_fd = -1;
};

// Whether a name is one of our temporary names or a companion of one that the store keeps
// beside it ("-journal", "-wal", "-shm", "-lock").
using NameTest = std::function<bool(const QString& name)>;

// Removes from `folder` the entries that `isOurs` recognises, are plain files (or, with
// `folders`, folders) owned by this user, and that no running program marks as in use. A
// companion file goes with its own file, or alone when that file is gone. Returns, one line
// each, the leftovers that could not be removed and why; links, devices and the entries of other
// users are never touched.
QStringList removeUnused(const QString& folder, const NameTest& isOurs, bool folders = false);

// The message that names a leftover that could not be removed.
QString notRemovedMessage(const QString& path, const QString& why);

}  // namespace LeftoverFiles

}  // namespace chronodex::fileio
