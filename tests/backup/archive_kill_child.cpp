// Runs one backup or restore and kills itself, as a power cut would stop it, at the given step:
//   backup FOLDER ARCHIVE block      after the first block is written into the temporary volume
//   restore ARCHIVE FOLDER block     after the first block of the store is written beside it
//   restore ARCHIVE FOLDER written   once the restored store is whole, before it takes its place
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "backup/tbackupfile.h"
#include "db/database.h"

using namespace chronodex::backup;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    const QString step = a[4];
    TBackupFile engine;
    engine.setOnError([](TBackupFile* sender, int, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(text), qPrintable(sender->ErrorDetail()));
    });
    engine.setOnProgress([&](TBackupFile* sender, const QString& name, TPercentage, bool&) {
        if (step == "block" && sender->BytesProcessed() > 0 &&
            (a[1] == "backup" || chronodex::db::Database::isStoreFile(name)))
            std::raise(SIGKILL);
    });
    engine.setOnFileRestored([&](TBackupFile*, QString& name, QFile&) {
        if (step == "written" && chronodex::db::Database::isStoreFile(name))
            std::raise(SIGKILL);
    });
    const bool ok = a[1] == "backup" ? engine.Backup({a[2] + "/*.*"}, a[3]) : engine.Restore(a[2], a[3]);
    std::fprintf(stderr, "not killed: %s\n", ok ? "done" : "failed");
    return 3;
}
