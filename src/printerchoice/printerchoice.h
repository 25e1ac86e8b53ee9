#pragma once

#include <QString>

class QPrinter;

namespace chronodex::core {

// The printer that the clerk chose with "Configurer l'imprimante": every print button and every
// report prints there, in this run and the next ones. It is kept in the installation's settings
// file ([Printer] Name=); none chosen, or one that no longer exists, means the system's default.

// The configured printer's name; empty when none was chosen.
QString configuredPrinterName();
// Keeps the choice in the settings file; false when the file cannot be written.
bool setConfiguredPrinterName(const QString& name);
// Points a printer at the configured one when it exists; otherwise it is left as it is.
void applyConfiguredPrinter(QPrinter& printer);

}  // namespace chronodex::core
