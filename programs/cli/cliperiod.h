#pragma once

#include <QDate>
#include <QStringList>

#include <optional>

#include "db/database.h"
#include "db/periodchoice.h"

// The period options of convert, authorise and delete: --branch N, --from DATE, --to DATE
// ("YYYY-MM-DD") and, when `withEmployees`, --emp-from N and --emp-to N; each one not given is
// taken from the period selection stored in System.db. --json is reported in `json`.
struct CliPeriodOptions {
    bool json = false;
    bool help = false;
    QStringList given;  // raw option/value pairs, applied over the stored selection
};

// Reads the options; on a fault prints it for `command` and returns false (usage status 2).
bool parsePeriodOptions(const char* command, const QStringList& args, bool withEmployees,
                        CliPeriodOptions* options, int* status);

// The stored selection with the given options over it; false after printing the fault.
bool resolvePeriod(const char* command, chronodex::db::Database& db, const CliPeriodOptions& options,
                   chronodex::db::PeriodChoice* period, int* status);

// The branch, date and range options of report and export, as given: --branch N, --from DATE,
// --to DATE ("YYYY-MM-DD"), --emp-from N, --emp-to N, --dep-from N, --dep-to N.
struct CliRangeOptions {
    std::optional<int> branch, empFrom, empTo, depFrom, depTo;
    QDate from, to;
};

// Takes `option` with its `value` into `ranges` when it is one of those options: true when taken,
// with `wrong` naming a value that is not a whole number or a date.
bool takeRangeOption(const QString& option, const QString& value, CliRangeOptions* ranges, QString* wrong);
