/*
 * Checks the JSON side of the calculation in both directions. On the way in, parseTime and
 * parseDate are tried on single texts, then readInput on whole documents, where each refusal must
 * begin with the key at fault. On the way out, a day is evaluated first and the engine is then
 * written by toJson or toJsonText, since both take their values from the engine. Expected times
 * come from at(), which itself uses parseTime, so literals such as 8.0 are the checks that do not
 * depend on the parser.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "calc/punchdayengine.h"
#include "calc/punchdayjson.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// Shared by the time and the date tables. The name becomes part of the test name through caseName,
// which turns each character that is not a letter or digit into an underscore; names must still
// differ within a table after that.
struct TextCase {
    const char* name;
    const char* text;
    bool valid;
};

class TimeTexts : public testing::TestWithParam<TextCase> {};

// Looks only at whether the text is accepted. The value it parses to is checked in
// ReadsEveryKindOfField.
TEST_P(TimeTexts, Parse) {
    EXPECT_EQ(PunchDayJson::parseTime(QString::fromLatin1(GetParam().text)).has_value(), GetParam().valid);
}

// The hour may have one digit, but nothing may follow the time: a single trailing space is enough
// for a refusal. The cases at 24, 60 and 60 sit just past the highest hour, minute and second.
INSTANTIATE_TEST_SUITE_P(Texts, TimeTexts,
                         testing::ValuesIn(std::vector<TextCase>{
                             {"hh_mm", "08:07", true},
                             {"h_mm", "8:07", true},
                             {"hh_mm_ss", "23:59:59", true},
                             {"hour_24", "24:00", false},
                             {"minute_60", "08:60", false},
                             {"second_60", "08:00:60", false},
                             {"letters", "8h07", false},
                             {"empty", "", false},
                             {"trailing", "08:07 ", false},
                         }),
                         caseName<TextCase>);

class DateTexts : public testing::TestWithParam<TextCase> {};

TEST_P(DateTexts, Parse) {
    EXPECT_EQ(PunchDayJson::parseDate(QString::fromLatin1(GetParam().text)).has_value(), GetParam().valid);
}

// "2023-02-29" has the right form but is not in the calendar, while the same day in the leap year
// 2024 is. Form and calendar must both hold.
INSTANTIATE_TEST_SUITE_P(Texts, DateTexts,
                         testing::ValuesIn(std::vector<TextCase>{
                             {"iso", "2024-03-04", true},
                             {"leap_day", "2024-02-29", true},
                             {"no_such_day", "2023-02-29", false},
                             {"local_format", "04/03/2024", false},
                             {"with_time", "2024-03-04T08:00", false},
                         }),
                         caseName<TextCase>);

struct InputCase {
    const char* name;
    const char* json;
    const char* error;  // start of the message; empty when the input is good
};

class Inputs : public testing::TestWithParam<InputCase> {};

TEST_P(Inputs, FaultsNameTheirKey) {
    const InputCase& c = GetParam();
    QString error;
    const std::optional<CalcInput> input = PunchDayJson::readInput(QByteArray(c.json), &error);
    // The empty text needs this branch of its own: every string starts with an empty one, so the
    // prefix check below would accept any message.
    if (*c.error == '\0') {
        EXPECT_TRUE(input.has_value()) << error.toStdString();
        return;
    }
    EXPECT_FALSE(input.has_value());
    // The match is tied to the start of the message, so the key path has to come first. The
    // expected text is decoded as UTF-8 because of accented letters such as those in "clé
    // inconnue".
    EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
}

// The accepted cases show that null stands for an absent time, model or card, and that fields such
// as Modele may be present. Accepted does not mean unchecked: Hrs_nou passes as "05:00" and is
// refused as "5 h". Numbers are not rounded or cut to fit: 1.5 is refused for Min_av, and
// 3000000000 for Min_extra, being above 2147483647, the largest 32-bit signed value. Variant names
// are case-sensitive, so "Editing" is refused.
INSTANTIATE_TEST_SUITE_P(
    Json, Inputs,
    testing::ValuesIn(std::vector<InputCase>{
        {"minimal", R"({"variant":"editing","day":{}})", ""},
        {"other_table_fields_accepted",
         R"({"variant":"conversion","day":{"Hrs_trav":7.5,"Modele":"A1"},"model":{"Hrs_nou":"05:00"},)"
         R"("card":{"Num_car":12,"Wkly_OT1_Hrs":40}})",
         ""},
        {"null_times_and_records", R"({"variant":"conversion","day":{"Out1":null},"model":null,"card":null})",
         ""},
        {"not_json", R"({"variant":)", "JSON non valide"},
        {"not_an_object", R"([1,2])", "l'entrée doit être un seul objet JSON"},
        {"unknown_top_key", R"({"variant":"editing","day":{},"modle":{}})", "modle : clé inconnue"},
        {"missing_variant", R"({"day":{}})", "variant :"},
        {"bad_variant", R"({"variant":"Editing","day":{}})", "variant :"},
        {"missing_day", R"({"variant":"editing"})", "day : absent"},
        {"bad_time", R"({"variant":"editing","day":{"Deb_jour":"8h07"}})",
         "day.Deb_jour : \"8h07\" n'est pas une heure"},
        {"time_as_number", R"({"variant":"editing","day":{"Fin_jour":0.5}})",
         "day.Fin_jour : 0.5 n'est pas une heure"},
        {"bad_model_time", R"({"variant":"editing","day":{},"model":{"Lun_deb":"25:00"}})",
         "model.Lun_deb :"},
        {"bad_ignored_time", R"({"variant":"editing","day":{},"model":{"Hrs_nou":"5 h"}})",
         "model.Hrs_nou :"},
        {"bad_date", R"({"variant":"editing","day":{"Date_trav":"2024-13-01"}})", "day.Date_trav :"},
        {"fractional_long", R"({"variant":"editing","day":{"Min_av":1.5}})", "day.Min_av :"},
        {"huge_long", R"({"variant":"editing","day":{"Min_extra":3000000000}})", "day.Min_extra :"},
        {"text_flag", R"({"variant":"editing","day":{"CDin_30":"yes"}})", "day.CDin_30 :"},
        {"long_mode", R"({"variant":"editing","day":{"Deb_arrond":"QQ"}})", "day.Deb_arrond :"},
        {"unknown_field", R"({"variant":"editing","day":{"Deb_jur":"08:00"}})",
         "day.Deb_jur : ce n'est pas un champ"},
        {"model_not_object", R"({"variant":"editing","day":{},"model":3})",
         "model : ce n'est pas un objet JSON"},
        {"long_name", R"({"variant":"editing","day":{},"card":{"Nom":"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}})",
         "card.Nom :"},
    }),
    caseName<InputCase>);

// The table above runs under the suite name Json/Inputs, so this plain test forms a separate suite
// called Inputs.
TEST(Inputs, ReadsEveryKindOfField) {
    QString error;
    const std::optional<CalcInput> input = PunchDayJson::readInput(
        R"({"variant":"authorisation","day":{"Date_trav":"2024-03-04","Deb_jour":"08:07:30","CDin_30":true,)"
        R"("Deb_arrond":"q","Min_extra":-15},"model":{"Dim_prm":1.5,"M6":45},"card":{"Prenom":"Élise"}})",
        &error);
    // Must stop the test on failure, because the lines below dereference the optional; the same
    // holds for model and card further down.
    ASSERT_TRUE(input) << error.toStdString();
    EXPECT_EQ(input->variant, CalcVariant::Authorisation);
    EXPECT_EQ(input->day.Date_trav, QDate(2024, 3, 4));
    // 08:07:30 is 29250 seconds, so the stored value is 29250 / 86400 of a day.
    EXPECT_DOUBLE_EQ(input->day.Deb_jour, at("08:07:30"));
    EXPECT_TRUE(input->day.CDin_30);
    // The lower-case letter must come through as it was written, not be turned into "Q".
    EXPECT_EQ(input->day.Deb_arrond, "q");
    EXPECT_EQ(input->day.Min_extra, -15);
    ASSERT_TRUE(input->model);
    EXPECT_DOUBLE_EQ(input->model->Dim_prm, 1.5);
    EXPECT_EQ(input->model->M6, 45);
    ASSERT_TRUE(input->card);
    EXPECT_EQ(input->card->Prenom, QString::fromUtf8("Élise"));
}

TEST(Output, HasEveryWorkingValueResultAndDecision) {
    QString error;
    const std::optional<CalcInput> input = PunchDayJson::readInput(
        R"({"variant":"conversion","day":{"Date_trav":"2024-03-04","Deb_arrond":"Q","Fin_arrond":"Q",)"
        R"("Deb_jour":"08:00","Fin_jour":"16:00"}})",
        &error);
    ASSERT_TRUE(input) << error.toStdString();
    PunchDayEngine engine(input->variant);
    // Runs with neither model nor card, which is why the first trail entry checked at the end is
    // the NoModel rule.
    engine.evaluate(input->day, nullptr, nullptr);
    const QJsonObject json = PunchDayJson::toJson(engine);

    const QJsonObject working = json["working"].toObject();
    for (const char* key :
         {"effective_start", "punched_start_offset", "start_allowance", "rounded_start", "effective_end",
          "rounded_end", "crosses_midnight", "adjusted_return", "segment", "last_segment", "day_total"})
        EXPECT_TRUE(working.contains(key)) << key;
    EXPECT_EQ(working["adjusted_return"].toArray().size(), 5);
    EXPECT_DOUBLE_EQ(working["rounded_start"].toDouble(), at("08:00"));
    // 16 h to midnight, four empty segments of a day each, 16 h from midnight.
    EXPECT_DOUBLE_EQ(working["day_total"].toDouble(), 5.0 + at("08:00"));

    const QJsonObject results = json["results"].toObject();
    for (const char* key : {"worked_hours", "entry_lateness", "break_lateness", "late_absences",
                            "premium_time", "premium_hours", "tardiness_record", "hrsdept_record"})
        EXPECT_TRUE(results.contains(key)) << key;
    // The day total above is 128 hours, or 5 days and 8 hours. Only the 8 hours beyond the whole
    // days appear as worked hours.
    EXPECT_DOUBLE_EQ(results["worked_hours"].toDouble(), 8.0);
    // An explicit null is required: isNull() is false for a key that is missing altogether.
    EXPECT_TRUE(results["premium_hours"].isNull());  // conversion leaves Hrs_prime alone
    EXPECT_TRUE(results["tardiness_record"].isNull());
    const QJsonObject hours = results["hrsdept_record"].toObject();
    EXPECT_EQ(hours["Date_per"].toString(), "2024-03-04");
    EXPECT_DOUBLE_EQ(hours["Num_hrs"].toDouble(), 8.0);

    const QJsonArray trail = json["trail"].toArray();
    ASSERT_EQ(trail.size(), engine.trail().size());
    const QJsonObject first = trail.first().toObject();
    EXPECT_EQ(first["value"].toString(), "model");
    EXPECT_EQ(first["decided"].toBool(), false);
    // The trail carries the English sentence of the rule, while the input errors tested above are
    // in French. rule_id holds the rule's name from the same table.
    EXPECT_EQ(first["rule"].toString(), QString::fromUtf8(calcRuleText(CalcRule::NoModel).english));
    EXPECT_EQ(first["rule_id"].toString(), "NoModel");
}

}  // namespace

namespace {

// QJsonObject keeps its keys sorted, so calculation order can only be seen in the text. Sorted
// output would put "results" before "working", "day_total" before "effective_start" and "rule"
// before "value", and so would fail the position checks below.
TEST(Output, TextKeepsTheCalculationOrderAndParsesBack) {
    PunchDayRecord day;
    day.Deb_jour = at("08:00");
    day.Fin_jour = at("16:00");
    PunchDayEngine engine(CalcVariant::Editing);
    engine.evaluate(day, nullptr, nullptr);
    const QByteArray text = PunchDayJson::toJsonText(engine);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    // Comparing objects ignores key order, so this shows that the ordered text holds the same keys
    // and values as toJson and that its numbers survive being written and read back.
    EXPECT_EQ(doc.object(), PunchDayJson::toJson(engine));
    EXPECT_LT(text.indexOf("\"working\""), text.indexOf("\"results\""));
    EXPECT_LT(text.indexOf("\"results\""), text.indexOf("\"trail\""));
    EXPECT_LT(text.indexOf("\"effective_start\""), text.indexOf("\"day_total\""));
    EXPECT_LT(text.indexOf("\"value\""), text.indexOf("\"rule\""));
}

}  // namespace
