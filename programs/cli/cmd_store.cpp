/*
 * Copies all tables between two stores through Database::copyStore, printing each table's name and
 * row count as it is reported.
 */
#include "clicommand.h"
#include "db/database.h"

using namespace chronodex;

int runStoreCommand(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help")) {
        cliOut() << "Usage: chronodex-cli store copy FROM TO\n"
                    "Copies every table from one store to another: each is a data folder or the address of\n"
                    "a PostgreSQL database (postgresql://USER@HOST:PORT/DATABASE). The source is read as of\n"
                    "one moment while programs may still write to it; the target's tables are made when\n"
                    "missing and must be empty. The rows read and written are counted for each table, and\n"
                    "the copy is kept only when every count matches. To move an installation, copy its\n"
                    "folder to the server (or back), then point the alias QTA at the copy.\n";
        return args.isEmpty() ? 2 : 0;
    }
    // Exactly three words are needed: store copy A B arrives as copy, A and B. A missing target or
    // a fourth word ends here.
    if (args.size() != 3 || args[0] != "copy")
        return cliUsageError("store",
                             QStringLiteral("unknown or incomplete request: %1").arg(args.join(' ')));
    const db::DbError e =
        db::Database::copyStore(args[1], args[2], [](const QString& table, std::int64_t rows) {
            // A printed count does not mean the copy was kept: copyStore can still return an error
            // after its callbacks have run, so only the closing line tells of success.
            cliOut() << table << "\t" << rows << "\n";
            cliOut().flush();
        });
    if (e)
        return cliFailure("store", e.message);
    cliOut() << "Copied every table.\n";
    return 0;
}
