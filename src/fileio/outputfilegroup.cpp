/*
 * Puts several finished output files in place of their old ones as one group. commit() first
 * finishes each file, then, when more than one has to be renamed, writes a journal of the moves;
 * only then does it set each old file aside and rename the new one in. mend() reads a journal left
 * by an interrupted commit() and carries the moves forward, not back. Both rely on the temporary
 * names that OutputFile gives, and the journal is itself written as an OutputFile.
 */
#include "outputfilegroup.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include "filereplace.h"
#include "outputfile.h"
#include "systemerror.h"

namespace chronodex::fileio {

namespace {

// One hook shared by the whole process, built on first use; an empty function means no call.
std::function<void(const QString&)>& placedHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

struct Move {
    QString temporary;
    QString target;
    QString kept;  // the old file while the group is placed; empty when there was none
};

// Leaves the system's error number in errno, where the callers read it for their message.
bool renamed(const QString& from, const QString& to) {
    int error = 0;
    if (replaceFile(from, to, &error))
        return true;
    errno = error;
    return false;
}

bool exists(const QString& path) {
    return QFileInfo(path).isFile();
}

QString failure(const QString& sentence, const QString& path, int error) {
    return sentence.arg(path) + QStringLiteral(" : ") + systemErrorText(error);
}

// One line per move, with tabs between the fields. A move without an old file ends in a tab, so it
// still splits into three fields.
QByteArray journalText(const QList<Move>& moves) {
    QByteArray text;
    for (const Move& m : moves)
        text += (m.temporary + QLatin1Char('\t') + m.target + QLatin1Char('\t') + m.kept).toUtf8() + '\n';
    return text;
}

// The text ends in a newline, so the split yields a last empty line; it has one field, not three,
// and is skipped.
QList<Move> journalMoves(const QByteArray& text) {
    QList<Move> moves;
    for (const QByteArray& line : text.split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 3)
            moves.append({fields[0], fields[1], fields[2]});
    }
    return moves;
}

}  // namespace

void OutputFileGroup::setPlacedHook(std::function<void(const QString& target)> hook) {
    placedHook() = std::move(hook);
}

bool OutputFileGroup::mend(const QStringList& targets, QString* error) const {
    QFile journal(m_journal);
    if (journal.exists()) {
        if (!journal.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Impossible de lire le journal %1 d'une écriture interrompue : %2")
                         .arg(m_journal, journal.errorString());
            return false;
        }
        // The journal is complete (written like any output file): every file it names was
        // complete too, so the renames it names are finished.
        for (const Move& m : journalMoves(journal.readAll())) {
            // A temporary file that is gone was already placed before the interruption, so mend()
            // can run again over a half-mended group.
            if (exists(m.temporary) && !renamed(m.temporary, m.target)) {
                *error = failure(QStringLiteral("Impossible de terminer l'écriture interrompue de %1"),
                                 m.target, errno);
                return false;
            }
            if (!m.kept.isEmpty())
                QFile::remove(m.kept);
        }
        journal.close();
        // Removed only after the last move: a failure above leaves the journal for the next call.
        if (!QFile::remove(m_journal)) {
            *error = QStringLiteral("Impossible de supprimer le journal %1 d'une écriture interrompue.")
                         .arg(m_journal);
            return false;
        }
    }
    // Temporary files of a program killed before its journal: never complete, never placed.
    for (const QString& target : targets + QStringList{m_journal}) {
        // Must follow the renames: the temporary files named in the journal match the same pattern
        // and would be deleted here as leftovers.
        if (!OutputFile::removeLeftovers(target, error))
            return false;
    }
    return true;
}

bool OutputFileGroup::commit(const QList<OutputFile*>& files, QString* error) const {
    bool finished = true;
    // Nothing is renamed until each file is synced and closed, so a full disk shows up while the
    // old files are still untouched.
    for (OutputFile* file : files) {
        if (finished && !file->finish()) {
            finished = false;
            *error = file->errorString();
        }
    }
    if (!finished) {
        for (OutputFile* file : files)
            file->discard();
        return false;
    }
    QList<Move> moves;
    // Runs parallel to moves: the same index gives the file and its move, devices being left out
    // of both.
    QList<OutputFile*> renamedFiles;
    for (OutputFile* file : files) {
        if (file->temporaryPath().isEmpty())
            continue;  // written straight into a device: already where it goes
        // "a.csv.0a1b2c3d.part" gives "a.csv.0a1b2c3d.old", in the same folder as the target.
        const QString kept = file->temporaryPath().chopped(int(qstrlen(".part"))) + QStringLiteral(".old");
        moves.append(
            {file->temporaryPath(), file->targetPath(), exists(file->targetPath()) ? kept : QString()});
        renamedFiles.append(file);
    }
    auto dropAll = [&] {
        for (OutputFile* file : files)
            file->discard();
    };
    // One rename needs no journal: it happens or it does not.
    const bool journalled = moves.size() > 1;
    if (journalled) {
        OutputFile journal(m_journal);
        // The journal has to be complete under its own name before the first old file moves.
        if (!journal.open() || journal.write(journalText(moves)) < 0 || !journal.commit()) {
            *error = journal.errorString();
            dropAll();
            return false;
        }
    }
    // Gives the moves up to `failed` their old files back; `failed` itself has its old file aside
    // or none, and no new one.
    auto putBack = [&](qsizetype failed) {
        for (qsizetype i = failed; i >= 0; --i) {
            const Move& m = moves.at(i);
            if (!m.kept.isEmpty())
                renamed(m.kept, m.target);
            else if (i < failed)
                QFile::remove(m.target);
        }
        // A file already placed has no temporary name any more, so discarding it removes nothing.
        dropAll();
        if (journalled)
            QFile::remove(m_journal);
    };
    for (qsizetype i = 0; i < moves.size(); ++i) {
        const Move& m = moves.at(i);
        if (!m.kept.isEmpty() && !renamed(m.target, m.kept)) {
            *error =
                failure(QStringLiteral("Impossible de mettre de côté l'ancien fichier %1"), m.target, errno);
            putBack(i - 1);
            return false;
        }
        if (!renamedFiles.at(i)->putInPlace()) {
            *error = renamedFiles.at(i)->errorString();
            putBack(i);
            return false;
        }
        if (placedHook())
            placedHook()(m.target);
    }
    for (const Move& m : std::as_const(moves)) {
        if (!m.kept.isEmpty())
            QFile::remove(m.kept);
    }
    // Goes last: if the program ends before this, mend() still finds the names of the old files to
    // remove.
    if (journalled)
        QFile::remove(m_journal);
    return true;
}

}  // namespace chronodex::fileio
