// A second program for the store tests: opens a data folder's store, says so on its standard
// output, and keeps it open without reading until its standard input ends.
#include <QCoreApplication>
#include <cstdio>

#include "db/database.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    chronodex::db::Database db;
    if (chronodex::db::DbError e = db.open(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
