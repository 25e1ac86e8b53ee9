#pragma once

#include <QStringList>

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
