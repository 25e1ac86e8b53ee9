#pragma once

namespace chronodex::db {

class Database;
class StoreBackend;

// A batch of reads that may share one view of the store: a grid page and the moves around it, a
// chunk of a report, a loop of key lookups. On the embedded store the reads inside the scope
// share one read snapshot, taken at the first read and let go when the outermost scope ends,
// instead of taking the store's read lock for every statement; on the server each statement
// sees the latest commit whatever the scope, which costs it nothing. Outside any scope every
// read sees the latest commit of every program.
//
// Scopes nest: only the outermost one ends the snapshot. A write or a transaction inside a scope
// ends the snapshot first, so that it writes on the latest state and is committed as it always
// is; the reads after it take a new snapshot that sees it. A scope is held only while reading:
// never across a wait for the user or a turn of the event loop, which would keep other
// programs' commits out of view meanwhile.
class ReadScope {
public:
    explicit ReadScope(Database& db);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Database& m_db;
    StoreBackend* m_backend = nullptr;
};

}  // namespace chronodex::db
