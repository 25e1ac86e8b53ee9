#pragma once

#include <QString>

namespace chronodex::db {

// An error of the data engine, returned as a value. `message` is the text shown to the user.
// A function that returns one may fail: its caller must look at the result, so the type is
// [[nodiscard]] and every function returning it is too.
struct [[nodiscard]] DbError {
    enum class Code {
        None,
        UnknownTable,
        UnknownField,
        UnknownIndex,
        KeyViolation,
        ValueDoesNotFit,
        NotEditing,
        NoRecord,
        BadFilter,
        StoreFailure,
        AliasMissing,
        ReadOnly,
        StoreInUse,
        PartialRecord,  // a record read with only some of its fields was to be written
        DamagedStore,   // a store file that fails its checks was to replace a store
    };
    Code code = Code::None;
    QString message;

    bool ok() const { return code == Code::None; }
    bool failed() const { return code != Code::None; }
    // True on failure, so that `if (DbError e = call()) return e;` reads as "on error".
    explicit operator bool() const { return failed(); }
    static DbError none() { return {}; }
};

}  // namespace chronodex::db
