#pragma once

#include <QStringList>
#include <optional>

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportenvironment.h"
#include "exportresult.h"

namespace chronodex::exporting {

// Every payroll file the suite writes, as the export menu offers them.
enum class PayrollFormat { Sage, Acomba, PaiePC, Paie52, PaieT, PaieF, PayAtWork, Insync, PayLedger };

// Command-line names: "sage", "acomba", "paie-pc", "paie-52", "paie-t", "paie-f", "payatwork",
// "insync", "ledger".
std::optional<PayrollFormat> payrollFormatFromName(const QString& name);
QString payrollFormatName(PayrollFormat format);
QStringList payrollFormatNames();
// The Paie évolutive variant of a format ("PC", "52", "T", "F"); empty for the others.
QString paieEvolutiveVariant(PayrollFormat format);

// Runs one export on the selection, telling `progress` where it stands; the export stops, and
// writes nothing, when `progress` answers false.
ExportResult runPayrollExport(PayrollFormat format, db::Database& db, const db::PeriodChoice& selection,
                              const ExportEnvironment& env, const ExportControl::Progress& progress = {});

}  // namespace chronodex::exporting
