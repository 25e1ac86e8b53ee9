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

ExportResult runPayrollExport(PayrollFormat format, db::Database& db, const db::PeriodChoice& selection,
                              const ExportEnvironment& env) {
    switch (format) {
        case PayrollFormat::Sage:
            return SageExport(db, env).run(selection);
        case PayrollFormat::Acomba:
            return AcombaExport(db, env).run(selection);
        case PayrollFormat::PaiePC:
        case PayrollFormat::Paie52:
        case PayrollFormat::PaieT:
        case PayrollFormat::PaieF:
            return PaieEvolutiveExport(db, env).run(selection, paieEvolutiveVariant(format));
        case PayrollFormat::PayAtWork:
            return PayAtWorkExport(db, env).run(selection);
        case PayrollFormat::Insync:
            return InsyncExport(db, env).run(selection);
        case PayrollFormat::PayLedger:
            break;
    }
    return PayLedgerExport(db, env).run(selection);
}

}  // namespace chronodex::exporting
