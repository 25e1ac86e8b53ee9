/*
 * Checks the built-in French and English texts against the catalogue's definition of Lang.DB,
 * without opening a database. The plain tests compare the two lists as a whole: order, names and
 * the difference between the languages. The parameterised suite then pairs each text with the size
 * of the field at the same position and tests its contents, so a failure names the field
 * concerned.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include <QRegularExpression>
#include <QString>

#include "core/languagerecords.h"
#include "db/catalogue.h"

using chronodex::core::LanguageText;
using chronodex::core::languageTexts;
using chronodex::db::Catalogue;
using chronodex::db::FieldDef;

namespace {

// The result is a reference into the catalogue entry, not a copy. The lookup is dereferenced
// unchecked, so Lang.DB must be in the catalogue.
const QList<FieldDef>& langFields() {
    return Catalogue::find(u"Lang.DB")->fields;
}

TEST(LanguageRecords, FollowTheRecordLayoutOfLangDb) {
    const QList<LanguageText>& texts = languageTexts();
    const QList<FieldDef>& fields = langFields();
    // Both sizes are asserted before the loop because it indexes the two lists with the same i.
    ASSERT_EQ(texts.size(), 210);
    ASSERT_EQ(fields.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(texts[i].field), fields[i].name) << "position " << i;
}

TEST(LanguageRecords, KeysAndLanguageNamesIdentifyTheTwoRecords) {
    const LanguageText& id = languageTexts().at(0);
    const LanguageText& name = languageTexts().at(1);
    EXPECT_STREQ(id.field, "Lang_id");
    EXPECT_STREQ(id.fr, "FR");
    EXPECT_STREQ(id.en, "EN");
    EXPECT_STREQ(name.field, "Language");
    EXPECT_EQ(QString::fromUtf8(name.fr), u"Français");
    EXPECT_EQ(QString::fromUtf8(name.en), u"English");
}

// A record copied from the other language would still be complete; only a few words (Date, Total,
// Version ...) are the same in both.
TEST(LanguageRecords, EnglishRecordIsNotACopyOfTheFrenchOne) {
    int same = 0;
    for (const LanguageText& t : languageTexts())
        same += QString::fromUtf8(t.fr) == QString::fromUtf8(t.en) ? 1 : 0;
    // With 210 texts the limit is 210 / 10 = 21, so up to 20 identical pairs pass.
    EXPECT_LT(same, languageTexts().size() / 10);
}

// One text with the size of its field; the size comes from the catalogue because LanguageText is
// matched to it by position.
struct LanguageCase {
    LanguageText text;
    int size;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.text.field << " A(" << c.size << ")";
}

// Called while the parameterised tests are being registered, before a test has compared the list
// sizes. The loop therefore stops at the shorter list instead of relying on equal lengths.
std::vector<LanguageCase> allCases() {
    std::vector<LanguageCase> cases;
    const QList<FieldDef>& fields = langFields();
    for (int i = 0; i < languageTexts().size() && i < fields.size(); ++i)
        cases.push_back({languageTexts()[i], fields[i].size});
    return cases;
}

class LanguageFieldText : public testing::TestWithParam<LanguageCase> {};

// Each text is stored in an 8-bit text field of the given size: it must be real text, fit the
// field and use only characters of that character set.
TEST_P(LanguageFieldText, IsRealTextThatFitsItsField) {
    const LanguageCase& c = GetParam();
    const QString field = QString::fromUtf8(c.text.field);
    // Matches anywhere in a text and in any case, so a lone < or > is enough to refuse it. Being
    // static, the pattern is built once for the whole suite.
    static const QRegularExpression placeholder(QStringLiteral("todo|fixme|xxx|\\?\\?\\?|lorem|<|>"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Both languages are tested in one case; the trace adds FR or EN to a failure, which the field
    // name alone would not tell.
    for (const auto& [language, utf8] : {std::pair{"FR", c.text.fr}, std::pair{"EN", c.text.en}}) {
        SCOPED_TRACE(language);
        ASSERT_NE(utf8, nullptr);
        const QString text = QString::fromUtf8(utf8);
        EXPECT_FALSE(text.trimmed().isEmpty());
        EXPECT_EQ(text, text.trimmed()) << "stray blanks around \"" << utf8 << "\"";
        // The size is taken after decoding: "Français" is 9 bytes in UTF-8 but 8 characters, and
        // takes 8 bytes in the field. This holds because the last check keeps the characters
        // within one byte.
        EXPECT_LE(text.size(), c.size) << "\"" << utf8 << "\" is " << text.size() << " characters";
        EXPECT_NE(text.compare(field, Qt::CaseInsensitive), 0) << "the field name as its own text";
        EXPECT_FALSE(text.contains(placeholder)) << "\"" << utf8 << "\" looks like a placeholder";
        for (const QChar ch : text)
            EXPECT_LE(ch.unicode(), 0xFF) << "\"" << utf8 << "\" holds a character outside Latin-1";
    }
}

INSTANTIATE_TEST_SUITE_P(AllFields, LanguageFieldText, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             // The field name becomes the test name, so names must be unique and
                             // made of letters, digits and underscores.
                             return std::string(info.param.text.field);
                         });

}  // namespace
