#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/commandlineselection.h"
#include "db/database.h"
#include "db/periodchoice.h"

class CliParser;

// The selection options shared by convert, authorise, delete, export and report: --branch N,
// --from DATE, --to DATE (YYYY-MM-DD), and as the command asks --emp-from N, --emp-to N,
// --dep-from N, --dep-to N, --model CODE; and --stored-selection. An option that is absent stands
// for its whole range (CommandLineSelection); the selection stored in System.db is only used with
// --stored-selection.
enum CliSelectionParts { CliEmployees = 1, CliDepartments = 2, CliModel = 4 };

void addSelectionOptions(CliParser& parser, int parts);
// Reads the parsed options; on a wrong value prints it and returns the usage status.
std::optional<int> readSelectionOptions(const CliParser& parser, chronodex::core::SelectionOptions* out);
// The choices to work on, one per branch; on a failure prints it and returns the status 1.
std::optional<int> resolveSelection(const char* command, chronodex::db::Database& database,
                                    const chronodex::core::SelectionOptions& options,
                                    QList<chronodex::db::PeriodChoice>* choices);

// The line that says which selection a command used, and the same as JSON.
QString selectionText(const chronodex::db::PeriodChoice& choice, bool stored);
QJsonObject selectionJson(const chronodex::db::PeriodChoice& choice, bool stored);
