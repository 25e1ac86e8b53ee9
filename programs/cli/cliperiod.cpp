#include "cliperiod.h"

#include <QDate>

#include "clicommand.h"

using namespace chronodex;

bool parsePeriodOptions(const char* command, const QStringList& args, bool withEmployees,
                        CliPeriodOptions* options, int* status) {
    QStringList known = {"--branch", "--from", "--to"};
    if (withEmployees)
        known << "--emp-from"
              << "--emp-to";
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--json") {
            options->json = true;
        } else if (a == "--help") {
            options->help = true;
        } else if (known.contains(a)) {
            if (i + 1 >= args.size()) {
                *status = cliUsageError(command, QStringLiteral("%1 needs a value").arg(a));
                return false;
            }
            const QString value = args[++i];
            if (cliLooksLikeOption(value)) {
                *status = cliOptionLikeValue(command, a, value);
                return false;
            }
            int number = 0;
            const bool isDate = a == "--from" || a == "--to";
            if (isDate && !QDate::fromString(value, Qt::ISODate).isValid()) {
                *status =
                    cliUsageError(command, QStringLiteral("%1 '%2' is not a date YYYY-MM-DD").arg(a, value));
                return false;
            }
            if (const QString wrong = isDate ? QString() : cliNumberProblem(a, value, &number);
                !wrong.isEmpty()) {
                *status = cliUsageError(command, wrong);
                return false;
            }
            options->given << a << value;
        } else {
            *status = cliUsageError(command, QStringLiteral("unknown argument %1").arg(a));
            return false;
        }
    }
    return true;
}

bool resolvePeriod(const char* command, db::Database& db, const CliPeriodOptions& options,
                   db::PeriodChoice* period, int* status) {
    if (db::DbError e = db::PeriodChoice::read(db, period)) {
        // Without a system record every option must be given.
        *period = {};
        if (options.given.size() < 6) {
            *status = cliFailure(command, e.message);
            return false;
        }
    }
    for (int i = 0; i + 1 < options.given.size(); i += 2) {
        const QString& name = options.given[i];
        const QString& value = options.given[i + 1];
        if (name == "--branch")
            period->branch = value.toInt();
        else if (name == "--from")
            period->firstDate = QDate::fromString(value, Qt::ISODate);
        else if (name == "--to")
            period->lastDate = QDate::fromString(value, Qt::ISODate);
        else if (name == "--emp-from")
            period->firstEmployee = value.toInt();
        else if (name == "--emp-to")
            period->lastEmployee = value.toInt();
    }
    if (!period->firstDate.isValid() || !period->lastDate.isValid()) {
        *status =
            cliFailure(command, QStringLiteral("the period has no first or last date; give --from and --to"));
        return false;
    }
    if (period->lastDate < period->firstDate) {
        *status = cliUsageError(command, QStringLiteral("the last date %1 comes before the first date %2")
                                             .arg(period->lastDate.toString(Qt::ISODate),
                                                  period->firstDate.toString(Qt::ISODate)));
        return false;
    }
    return true;
}

bool takeRangeOption(const QString& option, const QString& value, CliRangeOptions* ranges, QString* wrong) {
    std::optional<int>* number = option == "--branch"     ? &ranges->branch
                                 : option == "--emp-from" ? &ranges->empFrom
                                 : option == "--emp-to"   ? &ranges->empTo
                                 : option == "--dep-from" ? &ranges->depFrom
                                 : option == "--dep-to"   ? &ranges->depTo
                                                          : nullptr;
    if (number) {
        int n = 0;
        *wrong = cliLooksLikeOption(value)
                     ? QStringLiteral("« %1 » ressemble à une option et non à la valeur attendue pour %2")
                           .arg(value, option)
                     : cliNumberProblem(option, value, &n);
        *number = n;
        return true;
    }
    if (option == "--from" || option == "--to") {
        if (cliLooksLikeOption(value)) {
            *wrong = QStringLiteral("« %1 » ressemble à une option et non à la valeur attendue pour %2")
                         .arg(value, option);
            return true;
        }
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            *wrong = QStringLiteral("%1 needs a date YYYY-MM-DD, not \"%2\"").arg(option, value);
        (option == "--from" ? ranges->from : ranges->to) = date;
        return true;
    }
    return false;
}
