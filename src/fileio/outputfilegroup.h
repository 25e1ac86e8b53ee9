#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace chronodex::fileio {

class OutputFile;

// Output files that change together, such as the two files of one payroll export: a reader
// must never find a new file beside an old one of the same pair.
//
// commit() finishes every file first (all bytes on the disk under temporary names, nothing
// replaced). Only then does a journal beside the first file name each temporary file, its place
// and where the old file is kept; each old file is moved aside and the new one renamed into its
// place, and the journal and the old files are removed at the end. When a rename fails, the files
// already replaced get their old ones back. When the program is killed between two renames, the
// journal remains: mend(), run by the next program that writes the same group before it writes,
// finishes the renames the journal names, so the pair is the new one whole. It also removes what
// a killed program left: old files kept aside, temporary files of the group's files.
class OutputFileGroup {
public:
    // `journal`: a file name beside the group's files, the same on every run.
    explicit OutputFileGroup(QString journal) : m_journal(std::move(journal)) {}

    // Finishes an interrupted group and removes its leftovers; false with `error` when that
    // cannot be done (the group must then not be written).
    bool mend(const QStringList& targets, QString* error) const;
    // Puts every file in place or none; `files` are open and written. False with `error`
    // naming the file, the operation and the reason; the files from before are then in place.
    bool commit(const QList<OutputFile*>& files, QString* error) const;

    // For tests: called after each file of a group has taken its place.
    static void setPlacedHook(std::function<void(const QString& target)> hook);

private:
    QString m_journal;
};

}  // namespace chronodex::fileio
