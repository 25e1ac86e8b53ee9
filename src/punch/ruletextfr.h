#pragma once

#include <QString>

namespace chronodex::punch {

// The French sentence of a rule that the day calculation recorded (its English text when no
// sentence is known).
QString ruleTextFr(const char* englishRule);
bool hasFrenchRuleText(const char* englishRule);

}  // namespace chronodex::punch
