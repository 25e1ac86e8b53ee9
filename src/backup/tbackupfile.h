#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace chronodex::backup {

enum TBackupMode { bmAll, bmIncremental };
// zlib levels 1, 0, the zlib default (6) and 9, in this order.
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = quint8;

class TBackupFile;

// Events of a run. They are called on the thread that runs Backup or Restore, after each block,
// so that a window can show them; a false Continue stops the run at the next block.
using TProgressEvent =
    std::function<void(TBackupFile* sender, const QString& filename, TPercentage percent, bool& cont)>;
using TNeedDiskEvent = std::function<void(TBackupFile* sender, quint16 diskId, bool& cont)>;
using TRestoreFileEvent =
    std::function<void(TBackupFile* sender, QString& filename, qint32 fa, bool& doRestore)>;
using TFileRestoredEvent = std::function<void(TBackupFile* sender, QString& filename, QFile& stream)>;
using TBackupErrorEvent = std::function<void(TBackupFile* sender, int error, const QString& errString)>;

class ArchiveReader;
class ArchiveWriter;
class BlockInflater;
class BlockPipeline;

// Writes and reads the backup archives ("*.bck" and their further volumes). Each file is stored
// as independently compressed 16 KB blocks; an archive can be spread over volumes of limited size
// and begin with a list of the stored files; a restore follows one of five overwrite rules.
// Without any window: the host shows progress, volume prompts and errors through the events.
class TBackupFile {
public:
    enum Error {
        NoError = 0,
        CannotReadFile = 1,
        OverwritingFailed = 2,
        CannotReadArchive = 3,
        CannotWriteArchive = 4,
        InvalidArchive = 5,
        CompressionError = 6,
        CannotCreateTempFile = 7,
        StoreInUse = 8,
        IncompleteArchive = 9,
        DamagedStore = 10,
    };
    static QString errorText(int code);
    // The built-in prompt for the next volume, for a host that shows one.
    static QString needDiskText(int disk);

    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    QString Version() const { return QStringLiteral("5.10"); }
    void setVersion(const QString&) {}
    QString BackupTitle() const { return m_backupTitle; }
    void setBackupTitle(const QString& title) { m_backupTitle = title; }
    TBackupMode BackupMode() const { return m_backupMode; }
    void setBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel() const { return m_compressionLevel; }
    void setCompressionLevel(TCompressionLevel level) { m_compressionLevel = level; }
    TRestoreMode RestoreMode() const { return m_restoreMode; }
    void setRestoreMode(TRestoreMode mode) { m_restoreMode = mode; }
    qint32 MaxSize() const { return m_maxSize; }
    void setMaxSize(qint32 bytes) { m_maxSize = bytes; }
    // This system has no archive attribute, so there is nothing to clear (see BackupFileList).
    bool SetArchiveFlag() const { return m_setArchiveFlag; }
    void setSetArchiveFlag(bool on) { m_setArchiveFlag = on; }
    bool RestoreFullPath() const { return m_restoreFullPath; }
    void setRestoreFullPath(bool on) { m_restoreFullPath = on; }
    bool SaveFileID() const { return m_saveFileID; }
    void setSaveFileID(bool on) { m_saveFileID = on; }

    // Threads that compress blocks; the archive's bytes are the same for any number.
    int compressionThreads() const { return m_compressionThreads; }
    void setCompressionThreads(int threads) { m_compressionThreads = threads; }
    // Take the data store of a data folder as one consistent copy through the data engine, and
    // replace it on restore only while no program has it open (on by default).
    bool storeSnapshot() const { return m_storeSnapshot; }
    void setStoreSnapshot(bool on) { m_storeSnapshot = on; }
    // A store on a PostgreSQL server to archive beside the files: its tables as of one moment,
    // written as an embedded store file named like a data folder's ("chronodex.sqlite"), so that
    // the archive keeps its form. Restoring that file into a folder and copying the folder into
    // an empty database ("chronodex-cli store copy") brings the server store back.
    void setServerStore(const QString& location) { m_serverStore = location; }

    void setOnProgress(TProgressEvent handler) { m_onProgress = std::move(handler); }
    const TProgressEvent& onProgress() const { return m_onProgress; }
    // Without a handler the next volume is created (backup) or used when it exists (restore).
    void setOnNeedDisk(TNeedDiskEvent handler) { m_onNeedDisk = std::move(handler); }
    void setOnRestoreFile(TRestoreFileEvent handler) { m_onRestoreFile = std::move(handler); }
    void setOnFileRestored(TFileRestoredEvent handler) { m_onFileRestored = std::move(handler); }
    // Without a handler errors go to the Qt message handler (standard error).
    void setOnError(TBackupErrorEvent handler) { m_onError = std::move(handler); }

    // Returns true when the end-of-archive mark was written.
    bool Backup(const QStringList& masks, const QString& archiveName);
    // An empty restore folder puts each file back at its stored path. Returns true when no error
    // occurred and the run was not stopped; false at once, without an error, for a missing archive.
    bool Restore(const QString& archiveName, const QString& restoreFolder);
    // Reads the title, the file count and the total size and, given a list, the file-ID lines.
    bool ReadArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title);
    // Reads the whole archive, its further volumes beside it included, without writing anything:
    // false (IncompleteArchive, what is missing in ErrorDetail) when it ends before its end mark.
    bool CheckArchiveComplete(const QString& archiveName);
    bool IsBusy() const { return m_busy; }
    // The run ends at the next block.
    void Stop() { m_continue = false; }
    void ShowError(int code);

    // Run-time state.
    qint32 FileCount() const { return m_fileCount; }
    int FilesProcessed() const { return m_filesProcessed; }
    qint64 TotalSize() const { return m_totalSize; }
    qint64 BytesProcessed() const { return m_bytesProcessed; }
    QString CurrentFile() const { return m_currentFile; }
    int ErrorCode() const { return m_errorCode; }
    // What the error was about: the file, the volume or the reason.
    QString ErrorDetail() const { return m_errorDetail; }
    int DiskNumber() const { return m_diskNumber; }
    // Entries of the last restore that were refused and read over, with the reason: a name that
    // leads outside the target, a symbolic link on the way, a file of the store's own.
    struct SkippedEntry {
        enum class Kind { OutsideTarget, StoreCompanion, Refused };
        QString storedName;
        QString reason;
        Kind kind = Kind::Refused;
    };
    QList<SkippedEntry> SkippedEntries() const { return m_skipped; }
    QStringList UnsafeNamesSkipped() const;
    // Temporary files of an earlier run that was killed, found in the folders of this run and
    // not removed: one message each, naming the file and why.
    QStringList LeftoversNotRemoved() const { return m_leftoversNotRemoved; }

private:
    struct Source;
    struct RestoreEntry;

    void beginRun();
    void endRun();
    void fail(int code, const QString& detail);
    void progress(const QString& filename);
    void reportProgress(const QString& filename, TPercentage percent);
    int zlibLevel() const;

    bool collectSources(const QStringList& masks, const QString& archiveName, QList<Source>& sources);
    void storeFile(const Source& source, ArchiveWriter& writer, BlockPipeline& pipeline);
    bool volumeFull(const ArchiveWriter& writer) const;
    bool nextVolume(ArchiveWriter& writer);

    bool readHeader(ArchiveReader& reader, QString& title, int failureCode);
    bool openVolume(ArchiveReader& reader, const QString& archiveName, int volume);
    void beginEntry(const QByteArray& name, qint32 date, const QString& restoreFolder, RestoreEntry& entry);
    bool readSegment(ArchiveReader& reader, RestoreEntry& entry, BlockInflater& inflater);
    void finishSegment(RestoreEntry& entry, bool complete);
    void completeEntry(RestoreEntry& entry, bool complete);
    bool replaceStore(RestoreEntry& entry);
    void journalRestore(const QString& archiveName);

    QString m_backupTitle;
    TBackupMode m_backupMode = bmAll;
    TCompressionLevel m_compressionLevel = clDefault;
    TRestoreMode m_restoreMode = rmAll;
    qint32 m_maxSize = 0;
    bool m_setArchiveFlag = false;
    bool m_restoreFullPath = false;
    bool m_saveFileID = false;
    int m_compressionThreads;
    bool m_storeSnapshot = true;
    QString m_serverStore;

    TProgressEvent m_onProgress;
    TNeedDiskEvent m_onNeedDisk;
    TRestoreFileEvent m_onRestoreFile;
    TFileRestoredEvent m_onFileRestored;
    TBackupErrorEvent m_onError;

    qint32 m_fileCount = 0;
    int m_filesProcessed = 0;
    qint64 m_totalSize = 0;
    qint64 m_bytesProcessed = 0;
    QString m_currentFile;
    bool m_busy = false;
    bool m_continue = true;
    int m_errorCode = NoError;
    QString m_restoredStore;  // the folder whose store this restore replaced
    QDateTime m_restoredStoreDate;
    QString m_errorDetail;
    int m_diskNumber = 1;
    int m_blocksInVolume = 0;
    QList<SkippedEntry> m_skipped;
    QSet<QString> m_foldersCleaned;
    QStringList m_leftoversNotRemoved;
};

}  // namespace chronodex::backup
