// Deletes branch 1's period of a data folder in batches of the given size and kills itself, as
// a power cut would stop it, once the given date's records are deleted (before its batch is
// committed).
#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <cstdio>

#include "db/database.h"
#include "punch/deletepunch.h"

using namespace chronodex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6)
        return 2;
    const QDate from = QDate::fromString(a[2], Qt::ISODate), to = QDate::fromString(a[3], Qt::ISODate);
    const QDate killDate = QDate::fromString(a[5], Qt::ISODate);
    db::Database db;
    if (db::DbError e = db.open(a[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 1;
    }
    punch::DeletePunch deletion(db);
    deletion.setPeriod({.branch = 1, .firstDate = from, .lastDate = to});
    deletion.setBatchRecords(a[4].toInt());
    deletion.setProgress([&](const QDate& date, int) {
        if (date == killDate)
            std::raise(SIGKILL);
        return true;
    });
    return deletion.run() ? 0 : 1;
}
