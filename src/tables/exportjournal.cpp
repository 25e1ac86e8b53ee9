/*
 * Records exports in the journal and later works out from it whether hours changed after they were
 * exported. recordExport writes one entry with the period, the folder and a checksum per file.
 * changesSinceExport replays the journal entries of a period, keeping for each exported date the
 * changes that followed its latest export. changesSinceExportText turns the totals into a French
 * sentence for the user.
 */
#include "exportjournal.h"

#include <QFileInfo>
#include <QSet>
#include <map>

#include "db/database.h"
#include "journal.h"

namespace chronodex::tables {

db::DbError recordExport(db::Database& db, Journal& journal, const ExportRecord& exported) {
    JournalEntry entry;
    entry.operation = JournalOperation::Export;
    entry.branch = exported.branch;
    entry.from = exported.from;
    entry.to = exported.to;
    entry.count = exported.rows;
    const QString folder =
        exported.files.isEmpty() ? QString() : QFileInfo(exported.files.first()).absolutePath();
    // Both values go into one arg call, so a folder name containing something like "%1" is not
    // taken for a placeholder.
    entry.reason = QStringLiteral("%1 vers %2").arg(exported.format, folder);
    for (qsizetype i = 0; i < exported.files.size(); ++i) {
        // The hexadecimal checksum is repacked as base64 to shorten it: 64 hex digits are 32
        // bytes, or 44 base64 characters. A file without a checksum in the list gets an empty one,
        // since value(i) returns an empty string past the end.
        const QByteArray sum = QByteArray::fromHex(exported.checksums.value(i).toLatin1());
        entry.changes.append({QStringLiteral("Fichier"), QFileInfo(exported.files[i]).fileName(),
                              QString::fromLatin1(sum.toBase64())});
    }
    db::Transaction transaction(db);
    if (transaction.beginError())
        return transaction.beginError();
    if (db::DbError e = journal.write(entry))
        return e;
    return transaction.commit();
}

namespace {

// The operations whose batch entries change punch days.
bool changesPunchDays(const JournalEntry& e) {
    return e.operation == JournalOperation::Conversion || e.operation == JournalOperation::Authorisation ||
           e.operation == JournalOperation::Deletion;
}

}  // namespace

// Replays the entries in the order read, which has to be oldest first, because an export wipes
// what was noted before it. An invalid or reversed period returns no error and an empty result.
db::DbError changesSinceExport(db::Database& db, int branch, const QDate& from, const QDate& to,
                               ChangesSinceExport* out) {
    *out = {};
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    JournalFilter filter;
    filter.branch = branch;
    filter.dateFrom = from;
    filter.dateTo = to;
    QList<JournalEntry> entries;
    if (db::DbError e = Journal::read(db, filter, &entries))
        return e;
    // For each exported date: when it was last exported, and what changed it after that.
    struct DateState {
        QDateTime exportedAt;
        QSet<int> employees;
        QSet<int> batches;
    };
    std::map<QDate, DateState> dates;
    // Calls f for the days that a to b shares with the requested period. For a request from the
    // 1st to the 14th, a batch from the 10th to the 20th touches the 10th to the 14th.
    const auto each = [&](const QDate& a, const QDate& b, auto&& f) {
        for (QDate d = std::max(a, from); d <= std::min(b, to); d = d.addDays(1))
            f(d);
    };
    for (const JournalEntry& e : std::as_const(entries)) {
        if (e.operation == JournalOperation::Export && e.from.isValid() && e.to.isValid()) {
            // Replaces the whole state of the date: changes made before this export are contained
            // in it and no longer count.
            each(e.from, e.to, [&](const QDate& d) { dates[d] = DateState{e.at, {}, {}}; });
        } else if (e.date.isValid() && e.employee >= 0 &&
                   (e.operation == JournalOperation::Edit || e.operation == JournalOperation::Deletion)) {
            // A date with no export so far is skipped, as there is nothing its change could
            // contradict.
            const auto it = dates.find(e.date);
            if (it != dates.end())
                it->second.employees.insert(e.employee);
        } else if (changesPunchDays(e) && e.count > 0 && e.from.isValid() && e.to.isValid()) {
            each(e.from, e.to, [&](const QDate& d) {
                const auto it = dates.find(d);
                if (it != dates.end())
                    it->second.batches.insert(e.number);
            });
        }
    }
    // Sets merge repeats across dates: an employee edited on three dates counts once, and so does
    // a batch covering ten.
    QSet<int> employees;
    QSet<int> batches;
    for (const auto& [date, state] : dates) {
        if (state.employees.isEmpty() && state.batches.isEmpty())
            continue;
        employees.unite(state.employees);
        batches.unite(state.batches);
        // The time reported is the earliest among the exports of dates that changed afterwards;
        // exports of unchanged dates have no say.
        if (!out->exportedAt.isValid() || state.exportedAt < out->exportedAt)
            out->exportedAt = state.exportedAt;
    }
    out->employees = int(employees.size());
    out->batches = int(batches.size());
    return {};
}

QString changesSinceExportText(const ChangesSinceExport& changes, const db::DateFormat& dateFormat) {
    if (!changes.any())
        return {};
    const QString since = QStringLiteral("depuis l'exportation du %1 à %2")
                              .arg(dateFormat.formatDate(changes.exportedAt.date()),
                                   changes.exportedAt.time().toString(QStringLiteral("HH:mm")));
    const QString batches =
        changes.batches == 1
            ? QStringLiteral("1 traitement (conversion, autorisation ou suppression) a porté sur ces dates")
            : QStringLiteral(
                  "%1 traitements (conversion, autorisation ou suppression) ont porté sur ces dates")
                  .arg(changes.batches);
    // With batches alone the sentence opens with "Des heures ont changé"; with employees alone it
    // ends after their part. When both are present the two parts are joined by ", et ".
    if (changes.employees == 0)
        return QStringLiteral("Des heures ont changé %1 : %2.").arg(since, batches);
    const QString employees =
        changes.employees == 1
            ? QStringLiteral("Les heures de 1 employé ont changé %1").arg(since)
            : QStringLiteral("Les heures de %1 employés ont changé %2").arg(changes.employees).arg(since);
    if (changes.batches == 0)
        return employees + QLatin1Char('.');
    return QStringLiteral("%1, et %2.").arg(employees, batches);
}

}  // namespace chronodex::tables
