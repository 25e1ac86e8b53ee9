// Runs one export of branch 1 and kills itself, as a power cut would stop it, when the file is
// complete under its temporary name, just before it would replace the old one; with a sixth
// argument "between-renames", once the first file of a pair has taken its place instead.
#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <cstdio>

#include "db/database.h"
#include "export/payrollexport.h"
#include "fileio/outputfilegroup.h"

using namespace chronodex;
using namespace chronodex::exporting;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6 && !(a.size() == 7 && a[6] == QLatin1String("between-renames")))
        return 2;
    const bool betweenRenames = a.size() == 7;
    if (betweenRenames)
        fileio::OutputFileGroup::setPlacedHook([](const QString&) { std::raise(SIGKILL); });
    const std::optional<PayrollFormat> format = payrollFormatFromName(a[3]);
    if (!format)
        return 2;
    db::Database db;
    if (db::DbError e = db.open(a[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 1;
    }
    ExportEnvironment env;
    env.exportFolder = a[2];
    env.numbers = NumberText(QLatin1Char('.'), QLatin1Char(','));
    env.now = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30));
    db::PeriodChoice s;
    s.branch = 1;
    s.firstDate = QDate::fromString(a[4], Qt::ISODate);
    s.lastDate = QDate::fromString(a[5], Qt::ISODate);
    const ExportResult r = runPayrollExport(*format, db, s, env, [betweenRenames](const ExportProgress& p) {
        if (p.phase == ExportProgress::Phase::Writing && !betweenRenames)
            std::raise(SIGKILL);
        return true;
    });
    std::fprintf(stderr, "not killed: %s\n", qPrintable(r.error));
    return 1;
}
