#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "journal.h"

namespace chronodex::tables {

// The journal's entries as a reader wants them: one line a changed field (an entry without
// changed fields takes one line), as CSV with a header, as a JSON array of entries, or as text.
QByteArray journalCsv(const QList<JournalEntry>& entries);
QByteArray journalJson(const QList<JournalEntry>& entries);
QString journalText(const QList<JournalEntry>& entries);

// What is wrong with the value of a journal filter option; the caller words it in its language.
enum class JournalOptionFault { None, NotADate, NotAWholeNumber };

// The options of the journal's filter that the command line and the window share, as given
// ("--emp", "12"): false for an option that is none of them; `fault` says why a value cannot be read.
bool takeJournalOption(const QString& option, const QString& value, JournalFilter* filter,
                       JournalOptionFault* fault);

}  // namespace chronodex::tables
