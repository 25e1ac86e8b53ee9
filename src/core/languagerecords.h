#pragma once

#include <QList>

namespace chronodex::core {

// One field of the language table with its French and English text. The texts are UTF-8 and
// every one of them fits the field's size in characters and in an 8-bit character set.
struct LanguageText {
    const char* field;
    const char* fr;
    const char* en;
};

// The two records ("FR" and "EN") that every new data folder gets in Lang.DB: one entry per field,
// in record order.
const QList<LanguageText>& languageTexts();

}  // namespace chronodex::core
