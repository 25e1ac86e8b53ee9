#pragma once

#include <QString>

namespace chronodex::db {

// An error of the data engine, returned as a value. `message` is the text shown to the user.
struct DbError {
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
    };
    Code code = Code::None;
    QString message;

    explicit operator bool() const { return code != Code::None; }
    static DbError none() { return {}; }
};

// The message of the engine's key-violation error.
inline QString keyViolationMessage(const QString& table) {
    return QStringLiteral("Key violation in table %1.").arg(table);
}

}  // namespace chronodex::db
