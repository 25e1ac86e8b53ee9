#pragma once

#include "core/languagerecords.h"
#include "reports/pagemodel.h"

class QPrinter;
class QWidget;

namespace chronodex::reports {

class PageStore;

// Sets the printer to the report's paper and orientation and shows the print dialog; true when
// the clerk confirmed it. The dialog speaks `language`.
bool askPrinter(QPrinter& printer, const PageSetup& setup, QWidget* parent,
                core::ReportLanguage language = core::ReportLanguage::French);
// Paints the pages of the store (the range the print dialog chose) on the printer.
void printPages(QPrinter& printer, const PageStore& store,
                core::ReportLanguage language = core::ReportLanguage::French);
// The print dialog, then the pages: the preview's print button.
void printStoredPages(const PageStore& store, QWidget* parent,
                      core::ReportLanguage language = core::ReportLanguage::French);

}  // namespace chronodex::reports
