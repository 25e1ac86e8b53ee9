/*
 * Feeds filter texts to the parser and compares the condition it builds, written out by toText,
 * with an expected text. The parser is made from a table's definition, which supplies the fields
 * and their types, and from a date format, here day, month, year. A refused text sets the error to
 * BadFilter with a French message, of which the case gives a part.
 */
#include <gtest/gtest.h>

#include "db/catalogue.h"
#include "db/filterparser.h"

using namespace chronodex::db;

namespace {

struct FilterCase {
    const char* table;
    const char* text;
    const char* expected;  // the condition's text, or "error:<part of the message>"
};

class FilterParserTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterParserTest, ReadsTheTextIntoATypedCondition) {
    const FilterCase& c = GetParam();
    DbError error;
    // The result of find is dereferenced at once, so each case must name a table that the
    // catalogue holds.
    const Condition cond =
        FilterParser(*Catalogue::find(QString::fromLatin1(c.table)), DateFormat::fromSetting("j-m-a"))
            .parse(QString::fromUtf8(c.text), &error);
    const QString expected = QString::fromUtf8(c.expected);
    if (expected.startsWith("error:")) {
        EXPECT_EQ(error.code, DbError::Code::BadFilter) << c.text;
        // mid(6) drops the six characters of "error:" and leaves the part to look for.
        EXPECT_TRUE(error.message.contains(expected.mid(6))) << error.message.toStdString();
    } else {
        EXPECT_FALSE(error) << error.message.toStdString();
        EXPECT_EQ(cond.toText(), expected);
    }
}

// Field names take the catalogue's spelling, and a chain of "and" groups from the left. "or True"
// makes the whole condition True, and False is written as not True. The field's type decides how a
// value is read: '08:30' for a time is 510/1440, or 0.354166666666667 of a day, and '02-01-27' for
// a date is 2 January 2027. A doubled apostrophe stands for one. Text needs its apostrophes, while
// a date may stand without them.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilterParserTest,
    ::testing::Values(FilterCase{"punch.DB",
                                 "Date_trav >= 01-12-26 and Date_trav <= 14-12-26 and Num_succ = 1",
                                 "((Date_trav >= 2026-12-01 and Date_trav <= 2026-12-14) and Num_succ = 1)"},
                      FilterCase{"punch.DB", "hrs_trav > 0", "Hrs_trav > 0"},
                      FilterCase{"punch.DB", "not cexclure", "not CExclure"},
                      FilterCase{"punch.DB", "(Num_emp >= 10) AND (num_emp <= 20) or True", "True"},
                      FilterCase{"Import.DB", "Id = 'A' and Field14 <> 'E'", "(Id = A and Field14 <> E)"},
                      FilterCase{"Import.DB", "Punch_time = '08:30'", "Punch_time = 0.354166666666667"},
                      FilterCase{"Import.DB", "Date_trav = '02-01-27'", "Date_trav = 2027-01-02"},
                      FilterCase{"Departement.db", "Nom_dep = 'l''atelier'", "Nom_dep = l'atelier"},
                      FilterCase{"Card.DB", "CSuper = True", "CSuper = True"},
                      FilterCase{"punch.DB", "False", "not True"},
                      FilterCase{"punch.DB", "Nom = 'x'", "error:le champ \"Nom\" n'existe pas"},
                      FilterCase{"punch.DB", "Num_emp = abc", "error:de type nombre entier"},
                      FilterCase{"punch.DB", "Date_trav = 31-02-26", "error:de type date"},
                      FilterCase{"punch.DB", "Num_emp = 1 and", "error:incomplète"},
                      FilterCase{"punch.DB", "(Num_emp = 1", "error:il manque \")\""},
                      FilterCase{"punch.DB", "Num_emp", "error:n'est pas logique"},
                      FilterCase{"Import.DB", "Id = A", "error:entre apostrophes"},
                      FilterCase{"Import.DB", "Id = 'A", "error:pas fermé"},
                      FilterCase{"Import.DB", "Punch_time = '25:00'", "error:de type heure"}));

}  // namespace
