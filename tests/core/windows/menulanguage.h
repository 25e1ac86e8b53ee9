#pragma once

// Shared by the tests of the menus' keys: the installation's language as the language window sets
// it, and the key Qt reads from a caption's mark.
#include <QKeySequence>
#include <QString>

#include "core/masterdata.h"

namespace chronodex::testing {

// Stores `language` ("FR", "EN") in System.db and reads the installation again, so that a main
// window built afterwards has its menus in that language.
inline bool useLanguage(core::TMasterData& md, const QString& language) {
    return !md.TblSystem().edit() && !md.TblSystem().setValue("Lang_id", language) && !md.TblSystem().post() &&
           !md.MasterReset();
}

// The key that Alt reaches a caption by, as Qt reads its mark, in lower case; null without a mark.
inline QChar mnemonicLetter(const QString& caption) {
    const QKeySequence key = QKeySequence::mnemonic(caption);
    return key.isEmpty() ? QChar() : QKeySequence(key[0].key()).toString().at(0).toLower();
}

}  // namespace chronodex::testing
