#include "readscope.h"

#include "database.h"

namespace chronodex::db {

ReadScope::ReadScope(Database& db) : m_db(db) {
    if (!db.isOpen())
        return;
    m_backend = &db.backend();
    m_backend->beginReadScope();
}

ReadScope::~ReadScope() {
    // A store closed inside the scope took its snapshot with it.
    if (m_backend && m_db.isOpen() && &m_db.backend() == m_backend)
        m_backend->endReadScope();
}

}  // namespace chronodex::db
