#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QIODevice>
#include <QString>
#include <memory>

namespace chronodex::fileio {

// The one way an output file is written (payroll exports, reject files, reports, reports of a
// migration, archives). Every write is checked, the last flush and the close included, and the
// error names the operation and the reason in French.
//
// What the path names decides how it is written:
// - a regular file, or nothing yet: the bytes go to a temporary file beside it
//   ("NAME.XXXXXXXX.part"), which is synced and renamed over the old file only by commit(), so a
//   failed or abandoned write leaves the old file exactly as it was and no temporary file. A
//   symbolic link is followed: the file it leads to is replaced, the link stays.
// - a character device (/dev/null, a terminal, /dev/stdout): written into directly; nothing is
//   replaced, unlinked or renamed.
// - a named pipe (FIFO): written into directly when a program reads it; refused at once when
//   none does, instead of waiting for a reader forever.
// - a folder, a socket or a block device: refused, left as it is.
class OutputFile : public QIODevice {
public:
    explicit OutputFile(QString path);
    ~OutputFile() override;  // an output not committed is discarded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file or opens the device; false (with errorString()) when it cannot.
    bool open() { return open(QIODevice::WriteOnly); }
    // Only writing is possible: any other mode is refused.
    bool open(OpenMode mode) override;
    // The same as finish(): a device closed by a writer that knows no better is not put in place.
    void close() override;
    // Ends the writing: the bytes are on the disk under the temporary name, nothing is replaced
    // yet (a device is simply closed). False when any write, the sync or the close failed.
    bool finish();
    // finish(), then the file takes the place of the old one.
    bool commit();
    // After finish(): the temporary file takes the place of the old one.
    bool putInPlace();
    // Drops what was written; the old file stays as it was.
    void discard();

    // A sentence naming the operation that failed, the file and the reason.
    QString errorString() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString& path() const { return m_path; }
    // The file that is replaced (the end of a chain of links).
    const QString& targetPath() const { return m_target; }
    // Empty when the output is written directly.
    const QString& temporaryPath() const { return m_temporary; }
    bool writesDirectly() const { return m_direct; }
    // Keeps the SHA-256 of the bytes written from now on (called before the first write): what a
    // journal records of an export, taken from the bytes themselves rather than read back from
    // the disk. Off unless asked, so that archives and reports pay nothing for it.
    void keepSha256() { m_hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256); }
    // That sum in lower-case hex; empty when it was not kept.
    QString sha256() const;

    // Whether `name` (a file name, no folder) is the temporary name of `fileName`'s output, as
    // one left by a killed program would be.
    static bool isTemporaryNameOf(const QString& name, const QString& fileName);
    // Removes the temporary files that killed programs left beside `path` (never complete, never
    // placed); false with `error` naming one that cannot be removed. Called by the program that
    // writes `path` next, before it writes.
    static bool removeLeftovers(const QString& path, QString* error);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool openDirect(int kind);
    bool flushBuffer();
    bool writeAll(const char* data, qint64 size);
    void fail(const QString& operation, int error);
    void closeDescriptor();

    QString m_path;
    QString m_target;
    QString m_temporary;
    QByteArray m_buffer;
    std::unique_ptr<QCryptographicHash> m_hash;
    QString m_error;
    int m_fd = -1;
    bool m_direct = false;
    bool m_finished = false;
};

}  // namespace chronodex::fileio
