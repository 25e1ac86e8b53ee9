/*
 * Runs backups and restores of multi-volume archives and reads or checks an archive's structure. A
 * backup lists its files, replaces live stores by snapshots, then writes a header and one entry
 * per file, compressed in a pipeline and split over volumes. A restore reads the same sequence
 * back, writing each entry to a temporary file that replaces its target once the next entry or the
 * end mark proves it whole. Errors go through fail, which keeps the first one and clears
 * m_continue, the flag that the loops watch and that the host's callbacks can clear too.
 */
#include "tbackupfile.h"

#include "archiveformat.h"
#include "archivereader.h"
#include "archivetext.h"
#include "archivewriter.h"
#include "backupfilelist.h"
#include "blockcodec.h"
#include "blockpipeline.h"
#include "dosdatetime.h"
#include "fileidlist.h"
#include "restoredfile.h"
#include "restoretarget.h"

#include "db/database.h"
#include "fileio/leftoverfiles.h"
#include "tables/batchjournal.h"
#include "tables/journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <limits>
#include <optional>
#include "fileio/posixcompat.h"

namespace chronodex::backup {

namespace {

// The host's window stays responsive during a run: pending events are handled after each block.
void processPendingEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    // Events are handled only on the application's own thread. They can call back into this object
    // in the middle of a run; m_busy makes a second Backup or Restore return false.
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

TPercentage percentOf(qint64 done, qint64 total) {
    if (total <= 0)
        return 0;
    // Held within 0 to 100 because the total may be too small: the archive header caps it at 32
    // bits. 1 of 3 bytes gives 33.
    return TPercentage(qBound(qint64(0), qRound64(100.0 * double(done) / double(total)), qint64(100)));
}

using chronodex::db::Database;
using chronodex::db::DbError;

// A consistent copy of a data folder's store, taken through the data engine.
bool snapshotStore(const QString& storePath, const QString& copyPath, QString* why) {
    Database db;
    DbError e = db.open(QFileInfo(storePath).absolutePath());
    // A DbError is true when it holds an error, so `!e` means that the open worked and the copy
    // can be taken.
    if (!e)
        e = db.snapshotStore(copyPath);
    if (e)
        *why = e.message;
    return !e;
}

// The temporary copies of a backup in the system's temporary folder: a store's snapshot
// ("chronodex-store-a1B2c3") and the folder of a server store's ("chronodex-server-a1B2c3").
bool isBackupTemporary(const QString& name) {
    // The six characters are those that replace XXXXXX in Backup's temporary names; a prefix
    // changed there must be changed here too, or leftovers stay behind.
    static const QRegularExpression pattern(QStringLiteral("^chronodex-(store|server)-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

QString inUseDetail(const QString& storePath) {
    return storePath + QStringLiteral(
                           " : fermez tous les programmes Chronodex qui utilisent ce dossier de données, "
                           "puis restaurez de nouveau");
}

}  // namespace

// A file to store: where its bytes come from, and how the archive names and dates it.
struct TBackupFile::Source {
    // Where the bytes are read from; for a store this is the temporary snapshot, while displayName
    // keeps the path shown to the user.
    QString path;
    QByteArray storedName;
    QString displayName;
    // The plain size in bytes, which also limits how much storeFile reads.
    qint64 size = 0;
    qint32 date = 0;
    // The file-ID list is stored like a file but left out of the file counts.
    bool isFileList = false;
};

// The entry being restored; its data may go on in the next volume.
struct TBackupFile::RestoreEntry {
    // An entry has been begun, restored or not; a volume record is valid only while this holds.
    bool active = false;
    // `out` has a temporary file to fill. When false, the entry's blocks are read past.
    bool restoring = false;
    // The target is a data store, so it is put in place by replaceStore and not by a plain rename.
    bool isStore = false;
    qint32 date = 0;
    RestoredFile out;
};

QString TBackupFile::errorText(int code) {
    switch (code) {
        case CannotReadFile:
            return QStringLiteral("Cannot read file");
        case OverwritingFailed:
            return QStringLiteral("Overwriting file failed");
        case CannotReadArchive:
            return QStringLiteral("Cannot read archive");
        case CannotWriteArchive:
            return QStringLiteral("Cannot write to archive");
        case InvalidArchive:
            return QStringLiteral("Invalid archive type");
        case CompressionError:
            return QStringLiteral("Compression error");
        case CannotCreateTempFile:
            return QStringLiteral("Cannot create temporary file to save the file IDs");
        case StoreInUse:
            return QStringLiteral("La base de données est ouverte dans un autre programme");
        case IncompleteArchive:
            return QStringLiteral("L'archive est incomplète");
        case DamagedStore:
            return QStringLiteral("Restauration refusée");
        default:
            return {};
    }
}

QString TBackupFile::needDiskText(int disk) {
    return QStringLiteral("Please insert disk %1 and click OK to continue.").arg(disk);
}

// The CPUs this process may run on, not those of the machine: a backup pinned to two cores
// (taskset, a container's quota) starts two threads, not one per core of the host.
TBackupFile::TBackupFile() : m_compressionThreads(qMax(1, QThread::idealThreadCount())) {}

TBackupFile::~TBackupFile() = default;

// Returns the name of every skipped entry, whatever the reason it was left out.
QStringList TBackupFile::UnsafeNamesSkipped() const {
    QStringList names;
    for (const SkippedEntry& entry : m_skipped)
        names.append(entry.storedName);
    return names;
}

void TBackupFile::setBackupMode(TBackupMode mode) {
    m_backupMode = mode;
    // Incremental mode turns the flag on; going back to another mode leaves it on.
    if (mode == bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::ShowError(int code) {
    const QString text = errorText(code);
    // A handler takes the place of the log line and receives the code and its general text; the
    // detail stays in m_errorDetail.
    if (m_onError) {
        m_onError(this, code, text);
        return;
    }
    qWarning("%s%s", qUtf8Printable(text),
             m_errorDetail.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" : ") + m_errorDetail));
}

// Resets what one run leaves for the next: the error, the counters, the lists of skipped names and
// of folders already cleaned. Both Backup and Restore begin with it.
void TBackupFile::beginRun() {
    m_busy = true;
    m_continue = true;
    m_errorCode = NoError;
    m_errorDetail.clear();
    m_fileCount = 0;
    m_filesProcessed = 0;
    m_restoredStore.clear();
    m_totalSize = 0;
    m_bytesProcessed = 0;
    m_currentFile.clear();
    m_diskNumber = 1;
    m_blocksInVolume = 0;
    m_skipped.clear();
    m_foldersCleaned.clear();
    m_leftoversNotRemoved.clear();
}

void TBackupFile::endRun() {
    m_currentFile.clear();
    // Reports 100 after a failed or stopped run as well, so it is no sign of success. The callback
    // may clear m_continue, which is why Restore works out whether it was stopped before it calls
    // endRun.
    reportProgress(QString(), 100);
    // Cleared before the error handler runs, so the handler no longer finds the object busy.
    m_busy = false;
    if (m_errorCode != NoError)
        ShowError(m_errorCode);
}

void TBackupFile::fail(int code, const QString& detail) {
    // The first error is the one reported; it ends the run at the next block.
    if (m_errorCode == NoError) {
        m_errorCode = code;
        m_errorDetail = detail;
    }
    m_continue = false;
}

void TBackupFile::progress(const QString& filename) {
    reportProgress(filename, percentOf(m_bytesProcessed, m_totalSize));
}

void TBackupFile::reportProgress(const QString& filename, TPercentage percent) {
    bool cont = true;
    if (m_onProgress)
        m_onProgress(this, filename, percent, cont);
    // The callback can only stop a run: a later "continue" does not bring a stopped one back.
    if (!cont)
        m_continue = false;
}

int TBackupFile::zlibLevel() const {
    switch (m_compressionLevel) {
        case clFastest:
            return 1;
        case clNone:
            return 0;
        case clMax:
            return 9;
        case clDefault:
        default:
            // -1 asks zlib for its own default level.
            return -1;
    }
}

// ---------------------------------------------------------------- backup

bool TBackupFile::Backup(const QStringList& masks, const QString& archiveName) {
    // A call made from a callback or event during a run ends here and leaves the running one's
    // state alone.
    if (m_busy)
        return false;
    beginRun();
    QList<Source> sources;
    // Keeps the temporary copies of the data store and the file-ID list until the run ends.
    std::vector<std::unique_ptr<QTemporaryFile>> temporaries;
    // Each is marked in use (LeftoverFiles); one taken for a leftover the moment it was made is
    // made again.
    const auto temporary = [&](const QString& prefix) -> QTemporaryFile* {
        // A file that cannot be opened ends the tries at once; only one that could not be marked
        // is replaced, ten times at most.
        for (int attempt = 0; attempt < 10; ++attempt) {
            auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(prefix + "XXXXXX"));
            // fileName() gives the file its name (Qt may make it unnamed first), before the mark.
            if (!file->open() || file->fileName().isEmpty())
                return nullptr;
            if (chronodex::fileio::LeftoverFiles::markInUse(int(file->handle()))) {
                temporaries.push_back(std::move(file));
                return temporaries.back().get();
            }
        }
        return nullptr;
    };

    // What killed backups of this archive left beside it, and their copies in the temporary
    // folder, go before the files are listed.
    m_leftoversNotRemoved =
        ArchiveWriter::removeLeftovers(archiveName) +
        chronodex::fileio::LeftoverFiles::removeUnused(QDir::tempPath(), &isBackupTemporary, true);
    BackupFileList list(archiveName, m_backupMode == bmIncremental);
    for (const QString& mask : masks)
        list.addMask(mask);
    progress(QString());

    QList<FileIdEntry> fileIds;
    // Gathers the sources before the archive is opened, so an unreadable file stops the run with
    // nothing written. The name test cuts at the third dash: ".chronodex-restore-0123456789ab-wal"
    // is tested without "-wal", so companions of a temporary store are left out too.
    for (const BackupListEntry& entry : list.entries()) {
        if (!m_continue)
            break;
        // The snapshot already holds what these files would add. With snapshots turned off they
        // are stored like other files.
        if (m_storeSnapshot && Database::isStoreCompanion(entry.path))
            continue;
        // What a killed restore left behind is never archived, nor the store's files beside it.
        if (RestoredFile::isTemporaryName(QFileInfo(entry.path).fileName().section(QLatin1Char('-'), 0, 2)) ||
            ArchiveWriter::isTemporaryOf(archiveName, entry.path))
            continue;
        const QFileInfo info(entry.path);
        // A file that vanished after the listing is passed over without an error.
        if (!info.exists())
            continue;
        Source source{entry.path, ArchiveText::encode(entry.storedName),  entry.path,
                      0,          DosDateTime::pack(info.lastModified()), false};
        if (m_storeSnapshot && Database::isStoreFile(entry.path)) {
            QTemporaryFile* copy = temporary(QStringLiteral("chronodex-store-"));
            QString why = copy ? QString() : QStringLiteral("impossible d'en faire une copie temporaire");
            if (!copy || !snapshotStore(entry.path, copy->fileName(), &why)) {
                fail(CannotReadFile, entry.path + QStringLiteral(" : ") + why);
                break;
            }
            // The bytes come from the copy, while the stored name and the path shown stay those of
            // the original.
            source.path = copy->fileName();
            // The copy's own date would be the moment of the backup, and a restore that compares
            // dates would take the store for newer than it is.
            source.date = DosDateTime::pack(Database::storeLastChange(QFileInfo(entry.path).absolutePath()));
        }
        QFile probe(source.path);
        if (!probe.open(QIODevice::ReadOnly)) {
            fail(CannotReadFile, entry.path + QStringLiteral(" : ") + probe.errorString());
            break;
        }
        // For a store this is the snapshot's size, since the probe opened the copy.
        source.size = probe.size();
        m_totalSize += source.size;
        fileIds.append({entry.storedName, source.date, source.size});
        sources.append(source);
    }
    // The server store's snapshot, taken after the files: one read transaction sees every table
    // as of one moment.
    std::optional<QTemporaryDir> serverCopy;
    std::optional<chronodex::fileio::LeftoverFiles::InUse> serverCopyInUse;
    if (m_continue && !m_serverStore.isEmpty()) {
        // Makes a new folder until its mark is held, ten tries at most.
        for (int attempt = 0; attempt < 10 && !(serverCopyInUse && serverCopyInUse->held()); ++attempt) {
            // Releases the mark on the previous folder before emplace deletes that folder.
            serverCopyInUse.reset();
            serverCopy.emplace(QDir::temp().filePath(QStringLiteral("chronodex-server-XXXXXX")));
            if (!serverCopy->isValid())
                break;
            serverCopyInUse.emplace(serverCopy->path());
        }
        const QString copy = serverCopy->filePath(QLatin1String(Database::kStoreFileName));
        Database db;
        // An invalid folder becomes a DbError here, so that one test below reports a failed
        // folder, open or snapshot alike.
        DbError e = serverCopy->isValid() ? db.open(m_serverStore)
                                          : DbError{DbError::Code::StoreFailure, serverCopy->errorString()};
        if (!e)
            e = db.snapshotStore(copy);
        db.close();
        const QFileInfo info(copy);
        if (e) {
            fail(CannotReadFile, m_serverStore + QStringLiteral(" : ") + e.message);
        } else {
            // The entry has a bare file name and no path. RestoreTarget refuses such a name when
            // no restore folder is given, so this store is restored only into a chosen folder.
            const QByteArray name = ArchiveText::encode(QLatin1String(Database::kStoreFileName));
            Source source{
                copy, name, m_serverStore, info.size(), DosDateTime::pack(QDateTime::currentDateTime()),
                false};
            m_totalSize += source.size;
            fileIds.append({QLatin1String(Database::kStoreFileName), source.date, source.size});
            sources.append(source);
        }
    }
    // Taken before the file-ID list is added, so the header counts real files only.
    m_fileCount = qint32(sources.size());

    if (m_continue && m_saveFileID) {
        const QByteArray text = FileIdList::text(fileIds);
        QTemporaryFile* file = temporary(QStringLiteral("FID"));
        if (!file || file->write(text) != text.size() || !file->flush()) {
            fail(CannotCreateTempFile, file ? file->errorString() : QDir::tempPath());
        } else {
            // The list goes first because ReadArchiveInfo looks at the first entry alone. It is
            // not listed in itself, but its bytes count towards the progress total.
            sources.prepend({file->fileName(), ArchiveFormat::kFileListName,
                             QString::fromLatin1(ArchiveFormat::kFileListName), text.size(),
                             DosDateTime::pack(QFileInfo(file->fileName()).lastModified()), true});
            m_totalSize += text.size();
        }
    }

    ArchiveWriter writer(archiveName);
    bool endWritten = false;
    if (!m_continue) {
        // Nothing is written: an earlier archive of the same name stays as it is.
    } else if (!writer.openVolume(1)) {
        fail(CannotWriteArchive, writer.currentFileName() + QStringLiteral(" : ") + writer.errorString());
    } else {
        // The header is the title, the total size and the file count, in the order that readHeader
        // expects.
        writer.writeText(ArchiveText::encode(m_backupTitle));
        // The field has 32 bits: a total of 3000000000 bytes is written as 2147483647. It serves
        // the progress display, not the reading of entries.
        writer.writeInt32(qint32(qMin<qint64>(m_totalSize, std::numeric_limits<qint32>::max())));
        writer.writeInt32(m_fileCount);
        // One pipeline serves all files, so storeFile must leave it empty when it returns.
        BlockPipeline pipeline(zlibLevel(), m_compressionThreads);
        for (const Source& source : sources) {
            if (!m_continue || !writer.ok())
                break;
            // A file deleted since the listing gets no entry, although the header has already
            // counted it.
            if (!QFileInfo::exists(source.path))
                continue;
            storeFile(source, writer, pipeline);
        }
        if (m_continue && writer.ok()) {
            // A name length of 0 stands where the next entry's name would be and marks the end of
            // the archive.
            writer.writeInt32(0);
            endWritten = true;
        }
        // Only a whole archive takes the archive's name; a failed or stopped run leaves none.
        if (endWritten && !writer.commit()) {
            fail(CannotWriteArchive, writer.currentFileName() + QStringLiteral(" : ") + writer.errorString());
            endWritten = false;
        }
        if (!endWritten)
            writer.discard();
    }
    // Deletes the snapshots and the list file now that nothing reads them, before the host is told
    // that the run is over.
    temporaries.clear();
    endRun();
    return endWritten;
}

// Writes one entry: name, date, segment mark, then blocks that each follow their length, and a
// zero length at the end. Blocks are read ahead into the pipeline and taken out again one at a
// time to be written.
void TBackupFile::storeFile(const Source& source, ArchiveWriter& writer, BlockPipeline& pipeline) {
    m_currentFile = source.displayName;
    QFile in(source.path);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(CannotReadFile, source.displayName + QStringLiteral(" : ") + in.errorString());
        return;
    }
    writer.writeText(source.storedName);
    writer.writeInt32(source.date);
    writer.writeBytes(ArchiveFormat::kSegmentMark);

    // The size read when the list was made bounds the data; a file that shrank since ends
    // where its reads end.
    qint64 left = source.size;
    bool readFailed = false;
    const auto readAhead = [&]() {
        // Stops at the pipeline's depth, so a large file is never held in memory as a whole.
        while (left > 0 && pipeline.pending() < pipeline.depth()) {
            const QByteArray raw = in.read(qMin<qint64>(left, ArchiveFormat::kBlockSize));
            if (raw.isEmpty()) {
                // An empty read is either an error or the end of a file that shrank. Only the
                // error is kept, and it is reported once the blocks already read have been
                // written.
                readFailed = in.error() != QFileDevice::NoError;
                left = 0;
                break;
            }
            left -= raw.size();
            pipeline.submit(raw);
        }
    };
    // Fills the pipeline for the first time. An empty file submits nothing, so the loop is passed
    // over and the entry holds just its closing zero.
    readAhead();
    while (pipeline.pending() > 0 && m_continue) {
        // Asked before a block is taken, so the waiting block goes whole into the new volume.
        // nextVolume has already cleared m_continue when it fails.
        if (volumeFull(writer) && !nextVolume(writer))
            break;
        const ArchiveBlock block = pipeline.takeNext();
        if (block.failed) {
            fail(CompressionError, source.displayName);
            break;
        }
        // The sign tells readSegment how the bytes are stored: positive for compressed, negative
        // for plain.
        writer.writeInt32(block.length);
        writer.writeBytes(block.bytes);
        if (!writer.ok()) {
            fail(CannotWriteArchive, writer.currentFileName() + QStringLiteral(" : ") + writer.errorString());
            break;
        }
        ++m_blocksInVolume;
        processPendingEvents();
        // Counts plain bytes, the same measure as m_totalSize, so that the percentage does not
        // depend on compression.
        m_bytesProcessed += block.rawSize;
        progress(m_currentFile);
        // Taking a block freed a place, so the next one is read and submitted.
        readAhead();
    }
    // After an early break, blocks of this file may still be waiting; left there, they would be
    // written into the next entry.
    pipeline.discard();
    if (readFailed)
        fail(CannotReadFile, source.displayName + QStringLiteral(" : ") + in.errorString());
    if (m_continue)
        writer.writeInt32(0);
    in.close();
    if (m_continue && !source.isFileList)
        ++m_filesProcessed;
    // SetArchiveFlag: there is no archive attribute to clear on this system.
}

// A limit of 0 means that volumes are not split. The reserve is held back from the limit, so the
// change of volume comes before the limit itself is reached.
bool TBackupFile::volumeFull(const ArchiveWriter& writer) const {
    // Every volume takes at least one block, so a limit below one block cannot loop.
    return m_maxSize > 0 && m_blocksInVolume > 0 &&
           writer.position() >= qint64(m_maxSize) - ArchiveFormat::kVolumeReserve;
}

bool TBackupFile::nextVolume(ArchiveWriter& writer) {
    const int next = writer.volume() + 1;
    if (next > ArchiveFormat::kMaxVolumes) {
        fail(CannotWriteArchive, QStringLiteral("plus de %1 volumes").arg(ArchiveFormat::kMaxVolumes));
        return false;
    }
    // Closes the segment with a zero length, then puts a volume record where the next name would
    // stand. Restore recognises it by its prefix and goes on with the same entry.
    writer.writeInt32(0);
    writer.writeText(ArchiveFormat::volumeRecord(next));
    if (!writer.close()) {
        fail(CannotWriteArchive, writer.currentFileName() + QStringLiteral(" : ") + writer.errorString());
        return false;
    }
    // The host is asked after the finished volume is closed and before the next is opened, the
    // moment at which a disk can be changed.
    m_diskNumber = next;
    bool cont = true;
    if (m_onNeedDisk)
        m_onNeedDisk(this, quint16(next), cont);
    if (!cont) {
        m_continue = false;
        return false;
    }
    if (!writer.openVolume(next)) {
        fail(CannotWriteArchive, writer.currentFileName() + QStringLiteral(" : ") + writer.errorString());
        return false;
    }
    // A later volume has no header, name or date: it starts with the mark of the continued
    // segment, which is what readSegment reads first.
    writer.writeBytes(ArchiveFormat::kSegmentMark);
    m_blocksInVolume = 0;
    return true;
}

// ---------------------------------------------------------------- restore

bool TBackupFile::readHeader(ArchiveReader& reader, QString& title, int failureCode) {
    qint32 titleLength = 0;
    QByteArray titleBytes;
    qint32 total = 0;
    qint32 count = 0;
    // The title's length is checked before it is used, so a damaged number cannot ask for a huge
    // read.
    if (reader.readInt32(titleLength) != ArchiveReader::Status::Ok || titleLength < 0 ||
        titleLength > ArchiveFormat::kMaxTitleLength ||
        reader.readBytes(titleLength, titleBytes) != ArchiveReader::Status::Ok ||
        reader.readInt32(total) != ArchiveReader::Status::Ok ||
        reader.readInt32(count) != ArchiveReader::Status::Ok) {
        // The caller picks the code: Restore reports an unreadable archive, ReadArchiveInfo an
        // invalid one and CheckArchiveComplete an incomplete one.
        fail(failureCode, reader.fileName());
        return false;
    }
    title = ArchiveText::decode(titleBytes);
    // A negative total from a damaged header becomes 0, for which percentOf gives 0.
    m_totalSize = qMax(0, total);
    m_fileCount = count;
    return true;
}

bool TBackupFile::Restore(const QString& archiveName, const QString& restoreFolder) {
    // Refused without an error or a callback, when a run is going on or no such file exists.
    if (m_busy || !QFileInfo(archiveName).isFile())
        return false;
    beginRun();
    ArchiveReader reader;
    BlockInflater inflater;
    RestoreEntry entry;
    QString title;
    bool endReached = false;
    if (!reader.open(archiveName))
        fail(CannotReadArchive, archiveName);
    else
        readHeader(reader, title, CannotReadArchive);

    // Each round reads what stands in the place of a name: 0 for the end, a volume record, or a
    // new entry. An entry stays open over several rounds when it spans volumes.
    while (m_continue) {
        qint32 nameLength = 0;
        QByteArray name;
        if (reader.readInt32(nameLength) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive,
                 reader.fileName() + QStringLiteral(" : se termine avant sa marque de fin"));
            break;
        }
        if (nameLength == 0) {
            endReached = true;
            break;
        }
        // Checked before the name is read, as the length comes straight from the archive.
        if (nameLength < 0 || nameLength > ArchiveFormat::kMaxNameLength) {
            fail(InvalidArchive, reader.fileName() + QStringLiteral(" : longueur de nom %1").arg(nameLength));
            break;
        }
        if (reader.readBytes(nameLength, name) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName());
            break;
        }
        if (name.startsWith(ArchiveFormat::kVolumeRecordPrefix)) {
            // Volumes only go forward, so a damaged record cannot make the restore go round.
            const int volume = ArchiveFormat::volumeOfRecord(name);
            // A record must lead to a higher volume and continue an entry: in volume 2, a record
            // for volume 2 or 1 is refused.
            if (volume <= m_diskNumber || !entry.active) {
                fail(InvalidArchive,
                     reader.fileName() + QStringLiteral(" : enregistrement de volume invalide"));
                break;
            }
            if (!openVolume(reader, archiveName, volume))
                break;
            // Adds the next segment to the same entry; the temporary file stays open between
            // volumes.
            finishSegment(entry, readSegment(reader, entry, inflater));
            continue;
        }
        // A new name proves that the entry before it was whole, so that one is put in place now.
        // Before the first entry this has nothing to do.
        completeEntry(entry, true);
        // Putting the previous entry in place may have failed, and then the new one must not be
        // begun.
        if (!m_continue)
            break;
        qint32 date = 0;
        if (reader.readInt32(date) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName());
            break;
        }
        beginEntry(name, date, restoreFolder, entry);
        if (!m_continue)
            break;
        finishSegment(entry, readSegment(reader, entry, inflater));
    }
    // The last entry has no successor, so only the end mark proves it whole. Without that mark its
    // temporary file is discarded and the target stays as it was.
    completeEntry(entry, endReached && m_errorCode == NoError);
    reader.close();
    // A stop by the host sets no error code, so it is told by the missing end mark.
    const bool stopped = !m_continue && !endReached;
    // Done after the last entry, so that the journal can record the final number of files.
    if (!stopped && m_errorCode == NoError && !m_restoredStore.isEmpty())
        journalRestore(archiveName);
    endRun();
    return m_errorCode == NoError && !stopped;
}

bool TBackupFile::openVolume(ArchiveReader& reader, const QString& archiveName, int volume) {
    reader.close();
    m_diskNumber = volume;
    const QString path = ArchiveFormat::volumeFileName(archiveName, volume);
    if (m_onNeedDisk) {
        // Asks at least once and repeats until the volume's file exists or the host declines.
        // Without a handler the file is opened directly.
        do {
            bool cont = true;
            m_onNeedDisk(this, quint16(volume), cont);
            if (!cont) {
                // Declining is a stop and not an error, so only the detail is set and no message
                // is shown.
                m_continue = false;
                m_errorDetail = path;
                return false;
            }
        } while (!QFileInfo::exists(path));
    }
    if (!reader.open(path)) {
        fail(CannotReadArchive, QStringLiteral("volume %1 introuvable : %2").arg(volume).arg(path));
        return false;
    }
    return true;
}

// Decides what becomes of an entry and, if it is to be restored, creates its temporary file. Each
// early return leaves `restoring` false; unless it came through fail, the run goes on and
// readSegment passes over the data.
void TBackupFile::beginEntry(const QByteArray& name, qint32 date, const QString& restoreFolder,
                             RestoreEntry& entry) {
    entry.active = true;
    entry.restoring = false;
    entry.isStore = false;
    entry.date = date;
    // The file-ID list is information for the archive's reader and is not written to disk.
    if (name == ArchiveFormat::kFileListName)
        return;
    const QString stored = ArchiveText::decode(name);
    QString target = RestoreTarget::targetFor(stored, restoreFolder, m_restoreFullPath);
    if (target.isEmpty()) {
        m_skipped.append({stored, QStringLiteral("le nom mène hors du dossier de restauration"),
                          SkippedEntry::Kind::OutsideTarget});
        return;
    }
    if (m_storeSnapshot && Database::isStoreCompanion(target)) {
        m_skipped.append({stored, QStringLiteral("il fait partie des tables et n'est jamais restauré seul"),
                          SkippedEntry::Kind::StoreCompanion});
        return;
    }
    // No link is followed, for the decision as for the writing.
    bool exists = false;
    QDateTime modified;
    QString why;
    // Only a refusal matters here. A missing folder comes back as Ok with `exists` false, and
    // create makes the folder later if the file is wanted.
    if (RestoredFile::inspect(restoreFolder, target, &exists, &modified, &why) ==
        RestoredFile::Status::Refused) {
        m_skipped.append({stored, why});
        return;
    }
    // Compared in the archive's own two-second steps, so a file that still has its archived date
    // does not count as older. The comparison is unsigned because dates from 2044 on set the top
    // bit: 2044 - 1980 = 64, shifted by 9 and then 16, reaches bit 31.
    const bool older = exists && quint32(DosDateTime::pack(modified)) < quint32(date);
    bool doRestore = false;
    switch (m_restoreMode) {
        case rmAll:
            doRestore = true;
            break;
        case rmNoOverwrite:
            doRestore = !exists;
            break;
        case rmNewer:
            doRestore = !exists || older;
            break;
        case rmExisting:
            doRestore = exists;
            break;
        case rmExistingNewer:
            // `older` already includes that the target exists.
            doRestore = older;
            break;
    }
    // The handler has the last word: it can reverse the mode's choice, and the target is tested
    // again for an empty name afterwards.
    if (m_onRestoreFile)
        m_onRestoreFile(this, target, date, doRestore);
    if (!doRestore || target.isEmpty())
        return;
    const QString storeFolder = QFileInfo(target).absolutePath();
    // Judged by the target as it stands after the handler.
    entry.isStore = m_storeSnapshot && Database::isStoreFile(target);
    // An early check, before anything is written. replaceStore claims the store again later, since
    // a program may open it meanwhile.
    if (entry.isStore && Database::storeInUse(storeFolder)) {
        fail(StoreInUse, inUseDetail(Database::storeFile(storeFolder)));
        return;
    }
    // Comes after all the decisions, so an entry that is not wanted creates no folder. Refused and
    // NoFolder skip this one entry; Failed ends the run.
    switch (entry.out.create(restoreFolder, target, &why)) {
        case RestoredFile::Status::Ok:
            break;
        case RestoredFile::Status::Refused:
            m_skipped.append({stored, why});
            return;
        case RestoredFile::Status::NoFolder:
            // A folder that cannot be made: the file is skipped, and the restore says why.
            m_skipped.append({stored, why});
            return;
        case RestoredFile::Status::Failed:
            fail(CannotReadFile, why);
            return;
    }
    // What a killed restore left in that folder goes before anything else is written there.
    if (!m_foldersCleaned.contains(entry.out.folderPath())) {
        m_foldersCleaned.insert(entry.out.folderPath());
        m_leftoversNotRemoved += entry.out.removeLeftoversBeside();
    }
    // The restored store gets the usual permissions, not the private ones of a temporary file.
    if (entry.isStore && !exists)
        QFile::setPermissions(entry.out.temporaryPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Set last: from here on readSegment writes to `out` and completeEntry puts it in place.
    entry.restoring = true;
    m_currentFile = target;
}

// Reads one segment, from its mark to the zero length, into the entry's file or past it. It
// returns true only at that zero; false means an error or a stop by the host.
bool TBackupFile::readSegment(ArchiveReader& reader, RestoreEntry& entry, BlockInflater& inflater) {
    QByteArray mark;
    if (reader.readBytes(ArchiveFormat::kSegmentMark.size(), mark) != ArchiveReader::Status::Ok) {
        fail(CannotReadArchive, reader.fileName());
        return false;
    }
    if (mark != ArchiveFormat::kSegmentMark) {
        fail(InvalidArchive, reader.fileName() + QStringLiteral(" : marque de segment absente"));
        return false;
    }
    QByteArray data;
    QByteArray plain;
    while (m_continue) {
        qint32 length = 0;
        if (reader.readInt32(length) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName());
            return false;
        }
        if (length == 0)
            return true;
        // Both signs are held to the block size before the length is used for reading.
        if (length < -ArchiveFormat::kBlockSize || length > ArchiveFormat::kBlockSize) {
            fail(InvalidArchive, reader.fileName() + QStringLiteral(" : longueur de bloc %1").arg(length));
            return false;
        }
        // Negated as a 64-bit number; -4096 stands for 4096 plain bytes.
        const qint64 size = length < 0 ? -qint64(length) : length;
        // The archive must still be read to the end of the segment to find the next name, even
        // when the data is not wanted.
        if (!entry.restoring) {
            if (reader.skip(size) != ArchiveReader::Status::Ok) {
                fail(CannotReadArchive, reader.fileName());
                return false;
            }
            processPendingEvents();
            continue;
        }
        if (reader.readBytes(size, data) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName());
            return false;
        }
        if (length > 0) {
            const BlockInflater::Result result = inflater.inflate(data, plain);
            if (result != BlockInflater::Result::Ok) {
                const bool invalid = result == BlockInflater::Result::Invalid;
                fail(invalid ? InvalidArchive : CompressionError,
                     reader.fileName() + (invalid ? QStringLiteral(" : bloc endommagé") : QString()));
                return false;
            }
        } else {
            plain = data;
        }
        QString why;
        if (!entry.out.write(plain.constData(), plain.size(), &why)) {
            fail(CannotReadFile, why);
            return false;
        }
        m_bytesProcessed += plain.size();
        progress(m_currentFile);
        processPendingEvents();
    }
    // Reached when the host stopped the run between blocks; no error is set for it.
    return false;
}

void TBackupFile::finishSegment(RestoreEntry& entry, bool complete) {
    // A segment that ended cleanly may still go on in the next volume; the entry is known to
    // be whole only when the next entry or the end mark follows (completeEntry).
    if (!complete && entry.restoring)
        entry.out.discard();
}

// Ends the current entry: puts its file in place when it is whole and the run still goes on, and
// discards it otherwise. Calling it with no file to restore just resets the state.
void TBackupFile::completeEntry(RestoreEntry& entry, bool complete) {
    if (entry.restoring) {
        QString why;
        // The handler gets the temporary file before finish, so whatever it appends is flushed
        // with the rest and the stored date is set after its writes. The target on disk is still
        // the old one.
        if (complete && m_continue && m_onFileRestored) {
            QFile stream;
            // The stream borrows the descriptor, which must stay open for finish; hence
            // DontCloseHandle.
            stream.open(entry.out.handle(), QIODevice::WriteOnly | QIODevice::Append,
                        QFileDevice::DontCloseHandle);
            QString target = entry.out.target();
            m_onFileRestored(this, target, stream);
        }
        // m_continue is tested again because the handler may have ended the run.
        if (!complete || !m_continue) {
            entry.out.discard();
        } else if (!entry.out.finish(DosDateTime::unpack(entry.date), &why)) {
            entry.out.discard();
            fail(CannotReadFile, why);
        } else {
            if (entry.isStore ? replaceStore(entry) : entry.out.commit(&why)) {
                ++m_filesProcessed;
            } else if (!entry.isStore) {
                fail(CannotReadFile, why);
            }
        }
    }
    // Cleared on every path, so that a volume record cannot continue an entry that is already
    // closed.
    entry.active = false;
    entry.restoring = false;
    entry.isStore = false;
}

bool TBackupFile::replaceStore(RestoreEntry& entry) {
    // The claim keeps every program of ours from opening the store from the check to the
    // replacement: none can slip in between and write old pages into the restored store.
    const QString folder = QFileInfo(entry.out.target()).absolutePath();
    std::unique_ptr<chronodex::db::StoreClaim> claim;
    DbError e = Database::claimStore(folder, &claim);
    // The claim is used only when it was granted; `e` then holds the result of the replacement.
    if (!e)
        e = claim->replaceWith(entry.out.temporaryPath());
    if (e) {
        // The restored copy is removed on each failure, whatever its cause.
        entry.out.discard();
        if (e.code == DbError::Code::StoreInUse)
            fail(StoreInUse, inUseDetail(Database::storeFile(folder)));
        else if (e.code == DbError::Code::DamagedStore)
            fail(DamagedStore, e.message);
        else
            fail(CannotReadFile, e.message);
        return false;
    }
    // The data engine has put the file in place, so `out` must not remove or rename it any more.
    entry.out.detach();
    // Tells Restore that a journal entry is due, and journalRestore which store to open and which
    // date to give back.
    m_restoredStore = folder;
    m_restoredStoreDate = DosDateTime::unpack(entry.date);
    return true;
}

// The restored store holds the backup's journal: the restore's entry goes after it, once the
// store is in place (a file replaced is no transaction of the store's). The store then takes
// back its archived date, as every restored file has its own: a later restore that compares
// dates sees the store as the archive left it.
void TBackupFile::journalRestore(const QString& archiveName) {
    DbError e;
    {
        // The inner block closes the store before its date is set; writing or closing it
        // afterwards would change the date again.
        Database db;
        e = db.open(m_restoredStore);
        if (!e) {
            chronodex::tables::Journal journal(db);
            e = chronodex::tables::recordRestore(db, journal, QFileInfo(archiveName).absoluteFilePath(),
                                                 m_filesProcessed);
        }
    }
    // The date is set only after the entry was written. If the journal failed, the run reports an
    // error although the store is already in place.
    if (!e && m_restoredStoreDate.isValid()) {
#ifdef _WIN32
        // Windows has no utimensat: Qt sets the time through the file's handle.
        if (QFile store(Database::storeFile(m_restoredStore)); store.open(QIODevice::ReadWrite))
            store.setFileTime(m_restoredStoreDate, QFileDevice::FileModificationTime);
#else
        const qint64 ms = m_restoredStoreDate.toMSecsSinceEpoch();
        // The access time is left as it is, and a link at that name is not followed.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, QFile::encodeName(Database::storeFile(m_restoredStore)).constData(), times,
                    AT_SYMLINK_NOFOLLOW);
#endif
    }
    if (e)
        fail(CannotReadFile,
             QStringLiteral(
                 "Le magasin %1 est restauré, mais le journal n'a pu enregistrer la restauration : %2")
                 .arg(m_restoredStore, e.message));
}

// ---------------------------------------------------------------- archive information

bool TBackupFile::ReadArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title) {
    // The results are emptied first, so a failed call leaves no title or list of an earlier
    // archive. This is no run: beginRun is not called, but the error state is reset by hand.
    title.clear();
    if (fileList)
        fileList->clear();
    m_errorCode = NoError;
    m_errorDetail.clear();
    m_continue = true;
    ArchiveReader reader;
    if (!reader.open(archiveName)) {
        // No archive to read: the caller shows an empty title, no message.
        m_errorCode = CannotReadArchive;
        m_errorDetail = archiveName;
        return false;
    }
    if (!readHeader(reader, title, InvalidArchive)) {
        ShowError(m_errorCode);
        return false;
    }
    // Without a list to fill, the header is enough.
    if (!fileList)
        return true;
    qint32 nameLength = 0;
    QByteArray name;
    // An archive made without the file-ID list begins with another entry. That is no error: the
    // call succeeds with an empty list.
    if (reader.readInt32(nameLength) != ArchiveReader::Status::Ok ||
        nameLength != ArchiveFormat::kFileListName.size() ||
        reader.readBytes(nameLength, name) != ArchiveReader::Status::Ok ||
        name != ArchiveFormat::kFileListName)
        return true;
    // The list is read into memory, bounded by the blocks that the archive really holds.
    qint32 date = 0;
    QByteArray mark;
    QByteArray text;
    QByteArray data;
    QByteArray plain;
    BlockInflater inflater;
    bool ok = reader.readInt32(date) == ArchiveReader::Status::Ok &&
              reader.readBytes(4, mark) == ArchiveReader::Status::Ok && mark == ArchiveFormat::kSegmentMark;
    while (ok) {
        qint32 length = 0;
        ok = reader.readInt32(length) == ArchiveReader::Status::Ok && length >= -ArchiveFormat::kBlockSize &&
             length <= ArchiveFormat::kBlockSize;
        // A length of 0 ends the list with `ok` still true; a bad length ends it with `ok` false,
        // which is reported below.
        if (!ok || length == 0)
            break;
        // As in readSegment, a negative length stands for plain bytes and a positive one for
        // compressed bytes.
        ok = reader.readBytes(length < 0 ? -qint64(length) : length, data) == ArchiveReader::Status::Ok;
        if (!ok)
            break;
        if (length > 0)
            ok = inflater.inflate(data, plain) == BlockInflater::Result::Ok;
        else
            plain = data;
        text += plain;
        // Tested after each block, so a list that expands too far is given up early.
        ok = ok && text.size() <= ArchiveFormat::kMaxFileListLength;
    }
    if (!ok) {
        fail(InvalidArchive,
             reader.fileName() + QStringLiteral(" : liste des identifiants de fichiers endommagée"));
        ShowError(m_errorCode);
        return false;
    }
    *fileList = FileIdList::lines(text);
    return true;
}

// Walks the whole archive in the order that Restore does but writes nothing. Blocks are skipped
// and not inflated, so success speaks for the structure and the presence of all volumes, not for
// the contents of the blocks.
bool TBackupFile::CheckArchiveComplete(const QString& archiveName) {
    m_errorCode = NoError;
    m_errorDetail.clear();
    m_continue = true;
    ArchiveReader reader;
    QString title;
    if (!reader.open(archiveName)) {
        fail(CannotReadArchive, archiveName);
    } else if (readHeader(reader, title, IncompleteArchive)) {
        // Goes through fail, which clears m_continue and so ends the outer loop too.
        const auto incomplete = [&](const QString& what) {
            fail(IncompleteArchive, reader.fileName() + what);
        };
        // Counted in a local variable, as this check leaves the run's m_diskNumber alone.
        int volume = 1;
        bool inEntry = false;
        while (m_continue) {
            qint32 nameLength = 0;
            QByteArray name;
            qint32 date = 0;
            if (reader.readInt32(nameLength) != ArchiveReader::Status::Ok) {
                incomplete(QStringLiteral(" : se termine avant sa marque de fin"));
                break;
            }
            if (nameLength == 0)
                break;
            if (nameLength < 0 || nameLength > ArchiveFormat::kMaxNameLength ||
                reader.readBytes(nameLength, name) != ArchiveReader::Status::Ok) {
                incomplete(QStringLiteral(" : nom d'élément endommagé"));
                break;
            }
            if (name.startsWith(ArchiveFormat::kVolumeRecordPrefix)) {
                const int next = ArchiveFormat::volumeOfRecord(name);
                // The same rule as in Restore: volumes go forward, and only within an entry.
                if (next <= volume || !inEntry) {
                    incomplete(QStringLiteral(" : enregistrement de volume invalide"));
                    break;
                }
                volume = next;
                const QString path = ArchiveFormat::volumeFileName(archiveName, volume);
                // The host is not asked for a disk; every volume must be at hand under its own
                // name.
                if (!reader.open(path)) {
                    fail(IncompleteArchive, QStringLiteral("le volume %1 manque : %2").arg(volume).arg(path));
                    break;
                }
            } else if (reader.readInt32(date) != ArchiveReader::Status::Ok) {
                incomplete(QStringLiteral(" : se termine avant sa marque de fin"));
                break;
            }
            // Both branches lead here: after a name and date, or at the start of a new volume, a
            // segment mark must follow.
            inEntry = true;
            QByteArray mark;
            if (reader.readBytes(ArchiveFormat::kSegmentMark.size(), mark) != ArchiveReader::Status::Ok ||
                mark != ArchiveFormat::kSegmentMark) {
                incomplete(QStringLiteral(" : segment endommagé"));
                break;
            }
            qint32 length = 0;
            bool ok = true;
            // `ok` keeps the result of the last read, so after the loop a clean end at length 0
            // can be told from a failed read, a bad length or a failed skip.
            while ((ok = reader.readInt32(length) == ArchiveReader::Status::Ok) && length != 0) {
                ok = length >= -ArchiveFormat::kBlockSize && length <= ArchiveFormat::kBlockSize &&
                     reader.skip(length < 0 ? -qint64(length) : length) == ArchiveReader::Status::Ok;
                if (!ok)
                    break;
            }
            if (!ok)
                incomplete(QStringLiteral(" : se termine avant sa marque de fin"));
        }
    }
    reader.close();
    // Shown once at the end; of several failures, fail has kept the first.
    if (m_errorCode != NoError)
        ShowError(m_errorCode);
    return m_errorCode == NoError;
}

}  // namespace chronodex::backup
