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
#include "restoretarget.h"
#include "storesnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <limits>
#include <thread>

namespace {

// The host's window stays responsive during a run: pending events are handled after each block.
void processPendingEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

TPercentage percentOf(qint64 done, qint64 total) {
    if (total <= 0)
        return 0;
    return TPercentage(qBound(qint64(0), qRound64(100.0 * double(done) / double(total)), qint64(100)));
}

quint32 fileDate(const QString& path) {
    return quint32(DosDateTime::pack(QFileInfo(path).lastModified()));
}

}  // namespace

// A file to store: where its bytes come from, and how the archive names and dates it.
struct TBackupFile::Source {
    QString path;
    QByteArray storedName;
    QString displayName;
    qint64 size = 0;
    qint32 date = 0;
    bool isFileList = false;
};

// The entry being restored; its data may go on in the next volume.
struct TBackupFile::RestoreEntry {
    bool active = false;
    bool restoring = false;
    QString target;     // where the file ends up
    QString writePath;  // where its bytes are written (a temporary file for the data store)
    qint32 date = 0;
    QFile out;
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
            return QStringLiteral("The data store is open in another program");
        default:
            return {};
    }
}

QString TBackupFile::needDiskText(int disk) {
    return QStringLiteral("Please insert disk %1 and click OK to continue.").arg(disk);
}

TBackupFile::TBackupFile() : m_compressionThreads(int(qMax(1u, std::thread::hardware_concurrency()))) {}

TBackupFile::~TBackupFile() = default;

void TBackupFile::setBackupMode(TBackupMode mode) {
    m_backupMode = mode;
    if (mode == bmIncremental)
        m_setArchiveFlag = true;
}

void TBackupFile::ShowError(int code) {
    const QString text = errorText(code);
    if (m_onError) {
        m_onError(this, code, text);
        return;
    }
    qWarning("%s%s", qUtf8Printable(text),
             m_errorDetail.isEmpty() ? "" : qUtf8Printable(QStringLiteral(": ") + m_errorDetail));
}

void TBackupFile::beginRun() {
    m_busy = true;
    m_continue = true;
    m_errorCode = NoError;
    m_errorDetail.clear();
    m_fileCount = 0;
    m_filesProcessed = 0;
    m_totalSize = 0;
    m_bytesProcessed = 0;
    m_currentFile.clear();
    m_diskNumber = 1;
    m_blocksInVolume = 0;
    m_unsafeNames.clear();
}

void TBackupFile::endRun() {
    m_currentFile.clear();
    reportProgress(QString(), 100);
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
            return -1;
    }
}

// ---------------------------------------------------------------- backup

bool TBackupFile::Backup(const QStringList& masks, const QString& archiveName) {
    if (m_busy)
        return false;
    beginRun();
    QList<Source> sources;
    // Keeps the temporary copies of the data store and the file-ID list until the run ends.
    std::vector<std::unique_ptr<QTemporaryFile>> temporaries;
    const auto temporary = [&](const QString& prefix) {
        temporaries.push_back(std::make_unique<QTemporaryFile>(QDir::temp().filePath(prefix + "XXXXXX")));
        QTemporaryFile* file = temporaries.back().get();
        return file->open() ? file : nullptr;
    };

    BackupFileList list(archiveName, m_backupMode == bmIncremental);
    for (const QString& mask : masks)
        list.addMask(mask);
    progress(QString());

    QList<FileIdEntry> fileIds;
    for (const BackupListEntry& entry : list.entries()) {
        if (!m_continue)
            break;
        if (m_storeSnapshot && StoreSnapshot::isStoreCompanion(entry.path))
            continue;
        const QFileInfo info(entry.path);
        if (!info.exists())
            continue;
        Source source{entry.path, ArchiveText::encode(entry.storedName),  entry.path,
                      0,          DosDateTime::pack(info.lastModified()), false};
        if (m_storeSnapshot && StoreSnapshot::isStoreFile(entry.path)) {
            QTemporaryFile* copy = temporary(QStringLiteral("chronodex-store-"));
            QString why;
            if (!copy || !StoreSnapshot::copyConsistent(entry.path, copy->fileName(), &why)) {
                fail(CannotReadFile, entry.path + QStringLiteral(": ") + why);
                break;
            }
            source.path = copy->fileName();
            source.date = DosDateTime::pack(StoreSnapshot::lastChange(entry.path));
        }
        QFile probe(source.path);
        if (!probe.open(QIODevice::ReadOnly)) {
            fail(CannotReadFile, entry.path + QStringLiteral(": ") + probe.errorString());
            break;
        }
        source.size = probe.size();
        m_totalSize += source.size;
        fileIds.append({entry.storedName, source.date, source.size});
        sources.append(source);
    }
    m_fileCount = qint32(sources.size());

    if (m_continue && m_saveFileID) {
        const QByteArray text = FileIdList::text(fileIds);
        QTemporaryFile* file = temporary(QStringLiteral("FID"));
        if (!file || file->write(text) != text.size() || !file->flush()) {
            fail(CannotCreateTempFile, file ? file->errorString() : QDir::tempPath());
        } else {
            sources.prepend({file->fileName(), ArchiveFormat::kFileListName,
                             QString::fromLatin1(ArchiveFormat::kFileListName), text.size(),
                             DosDateTime::pack(QFileInfo(file->fileName()).lastModified()), true});
            m_totalSize += text.size();
        }
    }

    ArchiveWriter writer(archiveName);
    bool endWritten = false;
    if (!writer.openVolume(1)) {
        fail(CannotWriteArchive, writer.currentFileName());
    } else {
        writer.writeText(ArchiveText::encode(m_backupTitle));
        writer.writeInt32(qint32(qMin<qint64>(m_totalSize, std::numeric_limits<qint32>::max())));
        writer.writeInt32(m_fileCount);
        BlockPipeline pipeline(zlibLevel(), m_compressionThreads);
        for (const Source& source : sources) {
            if (!m_continue || !writer.ok())
                break;
            if (!QFileInfo::exists(source.path))
                continue;
            storeFile(source, writer, pipeline);
        }
        if (m_continue && writer.ok()) {
            writer.writeInt32(0);
            endWritten = true;
        }
        if (!writer.close()) {
            fail(CannotWriteArchive, writer.currentFileName());
            endWritten = false;
        }
    }
    temporaries.clear();
    endRun();
    return endWritten;
}

void TBackupFile::storeFile(const Source& source, ArchiveWriter& writer, BlockPipeline& pipeline) {
    m_currentFile = source.displayName;
    QFile in(source.path);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(CannotReadFile, source.displayName + QStringLiteral(": ") + in.errorString());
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
        while (left > 0 && pipeline.pending() < pipeline.depth()) {
            const QByteArray raw = in.read(qMin<qint64>(left, ArchiveFormat::kBlockSize));
            if (raw.isEmpty()) {
                readFailed = in.error() != QFileDevice::NoError;
                left = 0;
                break;
            }
            left -= raw.size();
            pipeline.submit(raw);
        }
    };
    readAhead();
    while (pipeline.pending() > 0 && m_continue) {
        if (volumeFull(writer) && !nextVolume(writer))
            break;
        const ArchiveBlock block = pipeline.takeNext();
        if (block.failed) {
            fail(CompressionError, source.displayName);
            break;
        }
        writer.writeInt32(block.length);
        writer.writeBytes(block.bytes);
        if (!writer.ok()) {
            fail(CannotWriteArchive, writer.currentFileName());
            break;
        }
        ++m_blocksInVolume;
        processPendingEvents();
        m_bytesProcessed += block.rawSize;
        progress(m_currentFile);
        readAhead();
    }
    pipeline.discard();
    if (readFailed)
        fail(CannotReadFile, source.displayName + QStringLiteral(": ") + in.errorString());
    if (m_continue)
        writer.writeInt32(0);
    in.close();
    if (m_continue && !source.isFileList)
        ++m_filesProcessed;
    // SetArchiveFlag: there is no archive attribute to clear on this system.
}

bool TBackupFile::volumeFull(const ArchiveWriter& writer) const {
    // Every volume takes at least one block, so a limit below one block cannot loop.
    return m_maxSize > 0 && m_blocksInVolume > 0 &&
           writer.position() >= qint64(m_maxSize) - ArchiveFormat::kVolumeReserve;
}

bool TBackupFile::nextVolume(ArchiveWriter& writer) {
    const int next = writer.volume() + 1;
    if (next > ArchiveFormat::kMaxVolumes) {
        fail(CannotWriteArchive, QStringLiteral("more than %1 volumes").arg(ArchiveFormat::kMaxVolumes));
        return false;
    }
    writer.writeInt32(0);
    writer.writeText(ArchiveFormat::volumeRecord(next));
    if (!writer.close()) {
        fail(CannotWriteArchive, writer.currentFileName());
        return false;
    }
    m_diskNumber = next;
    bool cont = true;
    if (m_onNeedDisk)
        m_onNeedDisk(this, quint16(next), cont);
    if (!cont) {
        m_continue = false;
        return false;
    }
    if (!writer.openVolume(next)) {
        fail(CannotWriteArchive, writer.currentFileName());
        return false;
    }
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
    if (reader.readInt32(titleLength) != ArchiveReader::Status::Ok || titleLength < 0 ||
        titleLength > ArchiveFormat::kMaxTitleLength ||
        reader.readBytes(titleLength, titleBytes) != ArchiveReader::Status::Ok ||
        reader.readInt32(total) != ArchiveReader::Status::Ok ||
        reader.readInt32(count) != ArchiveReader::Status::Ok) {
        fail(failureCode, reader.fileName());
        return false;
    }
    title = ArchiveText::decode(titleBytes);
    m_totalSize = qMax(0, total);
    m_fileCount = count;
    return true;
}

bool TBackupFile::Restore(const QString& archiveName, const QString& restoreFolder) {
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

    while (m_continue) {
        qint32 nameLength = 0;
        QByteArray name;
        if (reader.readInt32(nameLength) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName() + QStringLiteral(": ends before its end mark"));
            break;
        }
        if (nameLength == 0) {
            endReached = true;
            break;
        }
        if (nameLength < 0 || nameLength > ArchiveFormat::kMaxNameLength) {
            fail(InvalidArchive, reader.fileName() + QStringLiteral(": name length %1").arg(nameLength));
            break;
        }
        if (reader.readBytes(nameLength, name) != ArchiveReader::Status::Ok) {
            fail(CannotReadArchive, reader.fileName());
            break;
        }
        if (name.startsWith(ArchiveFormat::kVolumeRecordPrefix)) {
            // Volumes only go forward, so a damaged record cannot make the restore go round.
            const int volume = ArchiveFormat::volumeOfRecord(name);
            if (volume <= m_diskNumber || !entry.active) {
                fail(InvalidArchive, reader.fileName() + QStringLiteral(": bad volume record"));
                break;
            }
            if (!openVolume(reader, archiveName, volume))
                break;
            if (entry.restoring) {
                entry.out.setFileName(entry.writePath);
                if (!entry.out.open(QIODevice::WriteOnly | QIODevice::Append)) {
                    fail(CannotReadFile, entry.target + QStringLiteral(": ") + entry.out.errorString());
                    break;
                }
            }
            finishSegment(entry, readSegment(reader, entry, inflater));
            continue;
        }
        completeEntry(entry, true);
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
    completeEntry(entry, endReached && m_errorCode == NoError);
    reader.close();
    const bool stopped = !m_continue && !endReached;
    endRun();
    return m_errorCode == NoError && !stopped;
}

bool TBackupFile::openVolume(ArchiveReader& reader, const QString& archiveName, int volume) {
    reader.close();
    m_diskNumber = volume;
    const QString path = ArchiveFormat::volumeFileName(archiveName, volume);
    if (m_onNeedDisk) {
        do {
            bool cont = true;
            m_onNeedDisk(this, quint16(volume), cont);
            if (!cont) {
                m_continue = false;
                m_errorDetail = path;
                return false;
            }
        } while (!QFileInfo::exists(path));
    }
    if (!reader.open(path)) {
        fail(CannotReadArchive, QStringLiteral("volume %1 not found: %2").arg(volume).arg(path));
        return false;
    }
    return true;
}

void TBackupFile::beginEntry(const QByteArray& name, qint32 date, const QString& restoreFolder,
                             RestoreEntry& entry) {
    entry.active = true;
    entry.restoring = false;
    entry.date = date;
    if (name == ArchiveFormat::kFileListName)
        return;
    const QString stored = ArchiveText::decode(name);
    QString target = RestoreTarget::targetFor(stored, restoreFolder, m_restoreFullPath);
    if (target.isEmpty()) {
        m_unsafeNames.append(stored);
        return;
    }
    const QFileInfo existing(target);
    const bool exists = existing.exists();
    const bool older = exists && fileDate(target) < quint32(date);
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
            doRestore = older;
            break;
    }
    if (m_onRestoreFile)
        m_onRestoreFile(this, target, date, doRestore);
    if (!doRestore || target.isEmpty())
        return;
    const QString folder = QFileInfo(target).absolutePath();
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        return;
    entry.target = target;
    entry.writePath = target;
    if (m_storeSnapshot && StoreSnapshot::isStoreFile(target)) {
        if (StoreSnapshot::isInUse(target)) {
            fail(StoreInUse, StoreSnapshot::inUseMessage(target));
            return;
        }
        // The store is written beside itself and put in place in one step once complete.
        QTemporaryFile temporary(folder + QStringLiteral("/.chronodex-restore-XXXXXX"));
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            fail(CannotReadFile, target + QStringLiteral(": ") + temporary.errorString());
            return;
        }
        entry.writePath = temporary.fileName();
        // The restored store gets the usual permissions, not the private ones of a temporary file.
        temporary.setPermissions(existing.exists() ? existing.permissions()
                                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther);
    }
    entry.out.setFileName(entry.writePath);
    if (!entry.out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(CannotReadFile, target + QStringLiteral(": ") + entry.out.errorString());
        return;
    }
    entry.restoring = true;
    m_currentFile = target;
    ++m_filesProcessed;
}

bool TBackupFile::readSegment(ArchiveReader& reader, RestoreEntry& entry, BlockInflater& inflater) {
    QByteArray mark;
    if (reader.readBytes(ArchiveFormat::kSegmentMark.size(), mark) != ArchiveReader::Status::Ok) {
        fail(CannotReadArchive, reader.fileName());
        return false;
    }
    if (mark != ArchiveFormat::kSegmentMark) {
        fail(InvalidArchive, reader.fileName() + QStringLiteral(": no segment mark"));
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
        if (length < -ArchiveFormat::kBlockSize || length > ArchiveFormat::kBlockSize) {
            fail(InvalidArchive, reader.fileName() + QStringLiteral(": block length %1").arg(length));
            return false;
        }
        const qint64 size = length < 0 ? -qint64(length) : length;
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
                     reader.fileName() + (invalid ? QStringLiteral(": damaged block") : QString()));
                return false;
            }
        } else {
            plain = data;
        }
        if (entry.out.write(plain) != plain.size()) {
            fail(CannotReadFile, entry.target + QStringLiteral(": ") + entry.out.errorString());
            return false;
        }
        m_bytesProcessed += plain.size();
        progress(m_currentFile);
        processPendingEvents();
    }
    return false;
}

void TBackupFile::finishSegment(RestoreEntry& entry, bool complete) {
    if (!entry.restoring || !entry.out.isOpen())
        return;
    if (!entry.out.flush()) {
        fail(CannotReadFile, entry.target + QStringLiteral(": ") + entry.out.errorString());
        complete = false;
    }
    if (complete) {
        if (m_onFileRestored)
            m_onFileRestored(this, entry.target, entry.out);
        const QDateTime when = DosDateTime::unpack(entry.date);
        if (when.isValid())
            entry.out.setFileTime(when, QFileDevice::FileModificationTime);
    }
    entry.out.close();
}

void TBackupFile::completeEntry(RestoreEntry& entry, bool complete) {
    if (entry.restoring && entry.writePath != entry.target) {
        QString why;
        if (!complete)
            QFile::remove(entry.writePath);
        else if (!StoreSnapshot::replaceWith(entry.target, entry.writePath, &why)) {
            QFile::remove(entry.writePath);
            fail(StoreInUse, why);
        }
    }
    entry.active = false;
    entry.restoring = false;
    entry.target.clear();
    entry.writePath.clear();
}

// ---------------------------------------------------------------- archive information

bool TBackupFile::ReadArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title) {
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
    if (!fileList)
        return true;
    qint32 nameLength = 0;
    QByteArray name;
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
        if (!ok || length == 0)
            break;
        ok = reader.readBytes(length < 0 ? -qint64(length) : length, data) == ArchiveReader::Status::Ok;
        if (!ok)
            break;
        if (length > 0)
            ok = inflater.inflate(data, plain) == BlockInflater::Result::Ok;
        else
            plain = data;
        text += plain;
        ok = ok && text.size() <= ArchiveFormat::kMaxFileListLength;
    }
    if (!ok) {
        fail(InvalidArchive, reader.fileName() + QStringLiteral(": damaged file-ID list"));
        ShowError(m_errorCode);
        return false;
    }
    *fileList = FileIdList::lines(text);
    return true;
}
