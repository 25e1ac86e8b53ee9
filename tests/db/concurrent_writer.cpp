// A second program for the concurrency tests: writes to a data folder or an alias file at the
// same time as other copies of itself.
#include <QCoreApplication>
#include <cstdio>

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/table.h"

using namespace chronodex::db;

namespace {

// The message goes to stderr because the tests print that stream when the exit code is not 0.
int fail(const DbError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message));
    return 1;
}

// Appends `count` imported punches of card `writer` and rewrites one shared system record.
int writeTables(const QString& folder, int writer, int count) {
    Database db;
    if (DbError e = db.open(folder))
        return fail(e);
    Table import(db, "Import.DB"), system(db, "System.db");
    if (DbError e = import.open())
        return fail(e);
    if (DbError e = system.open())
        return fail(e);
    for (int i = 0; i < count; ++i) {
        if (DbError e = import.append())
            return fail(e);
        if (DbError e = import.setValue("Num_succ", 1))
            return fail(e);
        // The writer number keeps the rows of two copies apart, while the time below differs for
        // each row of one copy.
        if (DbError e = import.setValue("Card_id", writer))
            return fail(e);
        if (DbError e = import.setValue("Date_trav", QDate(2026, 12, 1)))
            return fail(e);
        // Times are fractions of a day, so row i is punched i seconds after midnight.
        if (DbError e = import.setValue("Punch_time", i / 86400.0))
            return fail(e);
        if (DbError e = import.setValue("Id", "@"))
            return fail(e);
        if (DbError e = import.post())
            return fail(e);
        if (i % 10 == 0) {
            // A read-then-write batch, as conversion does it.
            Transaction tx(db);
            // The transaction begins in the constructor, which cannot return an error, so it is
            // asked for here before any work.
            if (tx.beginError())
                return fail(tx.beginError());
            // The count must be read again inside the transaction. With the value from an earlier
            // read, this program would write back an old count and wipe out what the other copy
            // added since.
            if (DbError e = system.refresh())
                return fail(e);
            if (DbError e = system.edit())
                return fail(e);
            if (DbError e = system.setValue("Count_import", system.value("Count_import").toInt() + 1))
                return fail(e);
            if (DbError e = system.post())
                return fail(e);
            if (DbError e = tx.commit())
                return fail(e);
        }
    }
    return 0;
}

// Appends `count` cards of branch 1 numbered from `firstCard` in one transaction.
int writeCards(const QString& folder, int firstCard, int count) {
    Database db;
    if (DbError e = db.open(folder))
        return fail(e);
    Table cards(db, "Card.DB");
    if (DbError e = cards.open())
        return fail(e);
    // All cards appear to other connections at the commit together. A return before it leaves the
    // transaction uncommitted, so none of them are kept.
    Transaction tx(db);
    if (tx.beginError())
        return fail(tx.beginError());
    for (int i = 0; i < count; ++i) {
        // After the first error the remaining steps are skipped, and that error is the one
        // reported.
        DbError e = cards.append();
        if (!e)
            e = cards.setValue("Num_succ", 1);
        // Employee and card get the same number: a first card of 8000 and a count of 3 give 8000,
        // 8001 and 8002.
        if (!e)
            e = cards.setValue("Num_emp", firstCard + i);
        if (!e)
            e = cards.setValue("Num_car", firstCard + i);
        if (!e)
            e = cards.post();
        if (e)
            return fail(e);
    }
    if (DbError e = tx.commit())
        return fail(e);
    return 0;
}

// Each round saves both aliases from a new store that has not loaded the file, then reads the file
// back at once while other copies may be saving.
int writeAliases(const QString& file, int writer, int count) {
    for (int i = 0; i < count; ++i) {
        AliasStore store(file);
        store.addStandardAlias("QTA", QString("/data/%1/%2").arg(writer).arg(i), "PARADOX");
        store.addStandardAlias("QTA Export", QString("/export/%1/%2").arg(writer).arg(i), "DBASE");
        if (DbError e = store.save())
            return fail(e);
        AliasStore check(file);
        if (DbError e = check.load())
            return fail(e);
        // The paths may already be those of another copy, so only the number of aliases is
        // checked: a mixed or cut file would not reliably hold two.
        if (check.names().size() != 2) {
            std::fprintf(stderr, "broken alias file: %d aliases\n", int(check.names().size()));
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Program name, mode, target and two numbers make five arguments; exit code 2 tells a wrong
    // call from a failed write, which gives 1.
    if (a.size() != 5)
        return 2;
    if (a[1] == "tables")
        return writeTables(a[2], a[3].toInt(), a[4].toInt());
    if (a[1] == "cards")
        return writeCards(a[2], a[3].toInt(), a[4].toInt());
    // Any mode other than the two above writes aliases, and the target is then a file instead of a
    // data folder.
    return writeAliases(a[2], a[3].toInt(), a[4].toInt());
}
