// libFuzzer target: any bytes given as an archive end a restore and an information read cleanly.
#include "backup/tbackupfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace chronodex::backup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Memory-backed when the system has it: the target writes thousands of small files.
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/chronodex-fuzz-XXXXXX")
                                                       : QDir::temp().filePath("chronodex-fuzz-XXXXXX"));
    const QString archive = dir.filePath("fuzz.bck");
    QFile::remove(archive);
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TBackupFile engine;
    engine.setOnError([](TBackupFile*, int, const QString&) {});
    engine.setRestoreFullPath(size % 2 == 0);
    engine.Restore(archive, dir.filePath("out"));
    // Names may also collide with what earlier inputs left in the folder (a file where a folder
    // is wanted): that is "Cannot read file", a target that cannot be created.
    const int code = engine.ErrorCode();
    if (code != 0 && code != TBackupFile::InvalidArchive && code != TBackupFile::CannotReadArchive &&
        code != TBackupFile::CannotReadFile)
        __builtin_trap();
    QStringList lines;
    QString title;
    engine.ReadArchiveInfo(archive, &lines, title);
    return 0;
}
