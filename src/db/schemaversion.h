#pragma once

#include <QList>
#include <functional>

#include "dberror.h"

namespace chronodex::db {

// The version of the stored layout that this program writes: both kinds of store keep theirs
// (the embedded store in its file's user version, the server's in a one-row table), so that an
// open knows at once what the store holds instead of inspecting it. A store without one is of
// version 0: made before stores carried a version.
//
// Each change of the layout adds one numbered step that brings a store of the version before it
// to its own; an open runs the missing steps in order, in one transaction with the new version,
// so that a store is at its old version or at the new one, never in between.
//   1: secondary indexes hold the rest of their order (the embedded store makes again the
//      indexes an older version made without it); every table of the server's store notifies
//      its changes (the change mark's trigger).
//   2: System.db keeps the longest day a supervisor lets pass without a look (Hrs_max), blank in
//      the system record of an older store.
//   3: the closed dates (Cloture.DB) and the journal of changes (Journal.DB).
constexpr int kSchemaVersion = 3;

// The steps of one kind of store, the first bringing version 0 to 1; a step runs inside the
// upgrade's transaction and changes nothing else.
using SchemaSteps = QList<std::function<DbError()>>;

}  // namespace chronodex::db
