// Runs a conversion of branch 1 over a data folder and kills itself, as a power cut would stop
// it, right after the given number of punch days of the given date has been written.
#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <cstdio>

#include "db/database.h"
#include "punch/converttopunch.h"

using namespace chronodex;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6)
        return 2;
    const QDate from = QDate::fromString(a[2], Qt::ISODate), to = QDate::fromString(a[3], Qt::ISODate);
    const QDate killDate = QDate::fromString(a[4], Qt::ISODate);
    const int killAfter = a[5].toInt();
    db::Database db;
    if (db::DbError e = db.open(a[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 1;
    }
    punch::ConvertToPunch conversion(db);
    conversion.setPeriod({.branch = 1, .firstDate = from, .lastDate = to, .firstEmployee = 0, .lastEmployee = 999999});
    conversion.setToday(to.addDays(1));
    conversion.setProgress([&](const QDate& date, int days) {
        if (date == killDate && days == killAfter)
            std::raise(SIGKILL);
        return true;
    });
    return conversion.Convert() ? 0 : 1;
}
