#pragma once

#include <QList>
#include <QString>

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

// The language of the report engine's own texts (its preview, print and save dialogs): French
// for the language "FR", English for any other.
enum class ReportLanguage { French, English };
ReportLanguage reportLanguageFor(const QString& langId);
// One of the report engine's texts in its language (both given as UTF-8).
inline QString engineText(ReportLanguage language, const char* french, const char* english) {
    return QString::fromUtf8(language == ReportLanguage::French ? french : english);
}

}  // namespace chronodex::core
