/*
 * Turns journal entries into CSV, JSON or plain text, and reads the textual options that fill a
 * journal filter. The three writers walk the list in the order given and share small helpers for
 * dates and numbers, where an invalid date or a negative number means "not set". CSV keeps its
 * columns fixed and leaves such cells empty, while JSON and text leave the item out. The option
 * reader stands apart: it takes one option and its value per call, and the caller's filter gathers
 * the results.
 */
#include "journaltext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace chronodex::tables {

namespace {

// Quotes a cell only when a comma, a quote or a line feed would break the row. For example, `a
// "b", c` becomes `"a ""b"", c"`, and `abc` stays as it is.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Zero is a real value and gives "0"; a negative number gives an empty cell.
QString number(int n) {
    return n < 0 ? QString() : QString::number(n);
}

QString isoDate(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString when(const JournalEntry& e) {
    return e.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

QByteArray journalCsv(const QList<JournalEntry>& entries) {
    QString out = QStringLiteral(
        "Entree,Quand,Usager,Poste,Programme,Operation,Succursale,Date,Employe,Departement,Du,Au,Nombre,"
        "Laisses,Champ,Avant,Apres,Motif\n");
    for (const JournalEntry& e : entries) {
        // These 14 cells follow the first 14 header columns, so a column added or moved here must
        // change in the header too. Free text goes through csvField(); numbers and dates cannot
        // hold a separator.
        const QStringList head = {QString::number(e.number),
                                  when(e),
                                  csvField(e.author.user),
                                  csvField(e.author.host),
                                  csvField(e.author.program),
                                  csvField(e.operation),
                                  QString::number(e.branch),
                                  isoDate(e.date),
                                  number(e.employee),
                                  number(e.department),
                                  isoDate(e.from),
                                  isoDate(e.to),
                                  number(e.count),
                                  number(e.left)};
        const QString reason = csvField(e.reason);
        // The four commas end the 14th cell and leave Champ, Avant and Apres empty, so the reason
        // still falls in the 18th column. The loop below then adds nothing.
        if (e.changes.isEmpty())
            out += head.join(QLatin1Char(',')) + QStringLiteral(",,,,") + reason + QLatin1Char('\n');
        for (const FieldChange& c : e.changes)
            out += head.join(QLatin1Char(',')) + QLatin1Char(',') + csvField(c.field) + QLatin1Char(',') +
                   csvField(c.before) + QLatin1Char(',') + csvField(c.after) + QLatin1Char(',') + reason +
                   QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray journalJson(const QList<JournalEntry>& entries) {
    QJsonArray array;
    for (const JournalEntry& e : entries) {
        QJsonObject o{{"entry", e.number},           {"at", when(e)},
                      {"user", e.author.user},       {"host", e.author.host},
                      {"program", e.author.program}, {"operation", e.operation},
                      {"branch", e.branch}};
        // From here on a missing key means "not set". The numeric tests accept 0, so a count of 0
        // is written.
        if (e.date.isValid())
            o.insert("date", isoDate(e.date));
        if (e.employee >= 0)
            o.insert("employee", e.employee);
        if (e.department >= 0)
            o.insert("department", e.department);
        if (e.from.isValid())
            o.insert("from", isoDate(e.from));
        if (e.to.isValid())
            o.insert("to", isoDate(e.to));
        if (e.count >= 0)
            o.insert("count", e.count);
        if (e.left >= 0)
            o.insert("closedDatesLeft", e.left);
        if (!e.reason.isEmpty())
            o.insert("reason", e.reason);
        QJsonArray changes;
        for (const FieldChange& c : e.changes)
            changes.append(QJsonObject{{"field", c.field}, {"before", c.before}, {"after", c.after}});
        if (!changes.isEmpty())
            o.insert("changes", changes);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString journalText(const QList<JournalEntry>& entries) {
    QString out;
    for (const JournalEntry& e : entries) {
        // One arg() call with all the texts replaces the markers in a single pass, so a "%1"
        // inside a user or program name is not taken for a marker.
        out += QStringLiteral("%1  %2  %3@%4  %5  %6")
                   .arg(QString::number(e.number), when(e), e.author.user, e.author.host, e.author.program,
                        e.operation);
        out += QStringLiteral("  succursale %1").arg(e.branch);
        if (e.date.isValid())
            out += QStringLiteral("  date %1").arg(isoDate(e.date));
        if (e.employee >= 0)
            out += QStringLiteral("  employé %1").arg(e.employee);
        if (e.from.isValid())
            out += QStringLiteral("  du %1 au %2").arg(isoDate(e.from), isoDate(e.to));
        if (e.count >= 0)
            out += QStringLiteral("  nombre %1").arg(e.count);
        // Unlike the count above, 0 is not shown here: the remark appears only when some dates
        // were left.
        if (e.left > 0)
            out += QStringLiteral("  (%1 dates clôturées laissées)").arg(e.left);
        if (!e.reason.isEmpty())
            out += QStringLiteral("  motif : %1").arg(e.reason);
        out += QLatin1Char('\n');
        for (const FieldChange& c : e.changes)
            out += QStringLiteral("    %1 : %2 → %3\n")
                       .arg(c.field, c.before.isEmpty() ? QStringLiteral("(vide)") : c.before,
                            c.after.isEmpty() ? QStringLiteral("(vide)") : c.after);
    }
    return out;
}

// The return value and `fault` answer different questions, so the caller has to look at both.
// "--emp" with "12x" returns true with NotAWholeNumber, while an unknown option returns false with
// None.
bool takeJournalOption(const QString& option, const QString& value, JournalFilter* filter,
                       JournalOptionFault* fault) {
    *fault = JournalOptionFault::None;
    // The parsed date is stored before it is tested, so an unreadable value leaves that date of
    // the filter invalid, whatever it held before.
    const auto date = [&](QDate* out) {
        *out = QDate::fromString(value, Qt::ISODate);
        if (!out->isValid())
            *fault = JournalOptionFault::NotADate;
        return true;
    };
    // Here the filter changes only when the value is good. toInt() also fails on a number too
    // large for an int, so "99999999999" gives the same fault as "abc"; 0 is accepted.
    const auto whole = [&](std::optional<int>* out) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 0)
            *fault = JournalOptionFault::NotAWholeNumber;
        else
            *out = n;
        return true;
    };
    if (option == QLatin1String("--from"))
        return date(&filter->dateFrom);
    if (option == QLatin1String("--to"))
        return date(&filter->dateTo);
    if (option == QLatin1String("--changed-from"))
        return date(&filter->changedFrom);
    if (option == QLatin1String("--changed-to"))
        return date(&filter->changedTo);
    if (option == QLatin1String("--branch"))
        return whole(&filter->branch);
    if (option == QLatin1String("--emp"))
        return whole(&filter->employee);
    // Text options are stored as given, even when empty, and raise no fault.
    if (option == QLatin1String("--user")) {
        filter->user = value;
        return true;
    }
    if (option == QLatin1String("--operation")) {
        filter->operation = value;
        return true;
    }
    return false;
}

}  // namespace chronodex::tables
