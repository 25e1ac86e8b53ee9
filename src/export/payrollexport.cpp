/*
 * Turns a payroll format into its name, a name back into a format, and a format into a finished
 * export run. One table serves the lookups in both directions, while a switch picks the exporter
 * class and a template gives it the progress callback before running it. The four Paie variants
 * share one exporter class and differ only in the variant text passed to its run.
 */
#include "payrollexport.h"

#include "acombaexport.h"
#include "insyncexport.h"
#include "paieevolutiveexport.h"
#include "payatworkexport.h"
#include "payledgerexport.h"
#include "sageexport.h"

namespace chronodex::exporting {

namespace {

struct FormatName {
    PayrollFormat format;
    const char* name;
    const char* variant;
};

// A format needs its row here as well as its case in runPayrollExport: entry falls back to the
// first row, so a format without one would answer with the name "sage". The row order is also the
// order of payrollFormatNames.
constexpr FormatName kFormats[] = {
    {PayrollFormat::Sage, "sage", ""},           {PayrollFormat::Acomba, "acomba", ""},
    {PayrollFormat::PaiePC, "paie-pc", "PC"},    {PayrollFormat::Paie52, "paie-52", "52"},
    {PayrollFormat::PaieT, "paie-t", "T"},       {PayrollFormat::PaieF, "paie-f", "F"},
    {PayrollFormat::PayAtWork, "payatwork", ""}, {PayrollFormat::Insync, "insync", ""},
    {PayrollFormat::PayLedger, "ledger", ""},
};

const FormatName& entry(PayrollFormat format) {
    for (const FormatName& f : kFormats)
        if (f.format == format)
            return f;
    return kFormats[0];
}

}  // namespace

// Case is ignored but the name must match in full: "PAIE-T" gives PaieT, while "paie" or an empty
// name gives nullopt.
std::optional<PayrollFormat> payrollFormatFromName(const QString& name) {
    for (const FormatName& f : kFormats)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.format;
    return std::nullopt;
}

QString payrollFormatName(PayrollFormat format) {
    return QLatin1String(entry(format).name);
}

QStringList payrollFormatNames() {
    QStringList out;
    for (const FormatName& f : kFormats)
        out.append(QLatin1String(f.name));
    return out;
}

QString paieEvolutiveVariant(PayrollFormat format) {
    return QLatin1String(entry(format).variant);
}

namespace {

// The exporter is a temporary of the caller's expression, which lives until run has returned its
// result by value.
template <typename Export, typename... Variant>
ExportResult runWithProgress(Export&& exporter, const ExportControl::Progress& progress,
                             const db::PeriodChoice& selection, const Variant&... variant) {
    exporter.setProgress(progress);
    return exporter.run(selection, variant...);
}

}  // namespace

ExportResult runPayrollExport(PayrollFormat format, db::Database& db, const db::PeriodChoice& selection,
                              const ExportEnvironment& env, const ExportControl::Progress& progress) {
    switch (format) {
        case PayrollFormat::Sage:
            return runWithProgress(SageExport(db, env), progress, selection);
        case PayrollFormat::Acomba:
            return runWithProgress(AcombaExport(db, env), progress, selection);
        case PayrollFormat::PaiePC:
        case PayrollFormat::Paie52:
        case PayrollFormat::PaieT:
        case PayrollFormat::PaieF:
            return runWithProgress(PaieEvolutiveExport(db, env), progress, selection,
                                   paieEvolutiveVariant(format));
        case PayrollFormat::PayAtWork:
            return runWithProgress(PayAtWorkExport(db, env), progress, selection);
        case PayrollFormat::Insync:
            return runWithProgress(InsyncExport(db, env), progress, selection);
        case PayrollFormat::PayLedger:
            break;
    }
    // The ledger's case leaves the switch to end here, so that every path returns a result.
    return runWithProgress(PayLedgerExport(db, env), progress, selection);
}

}  // namespace chronodex::exporting
