#include "payledgerexport.h"

#include "db/table.h"
#include "exportdata.h"
#include "exporttextfile.h"
#include "numbertext.h"

namespace chronodex::exporting {

namespace {

QString ledgerLine(const QStringList& values) {
    QStringList saved;
    for (const QString& v : values)
        saved.append(PayLedgerExport::ledgerValue(v));
    return saved.join(QLatin1Char(','));
}

}  // namespace

QString PayLedgerExport::ledgerValue(const QString& value) {
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

db::DbError PayLedgerExport::readGroups(const ExportSelection& s, QList<Group>* groups) {
    groups->clear();
    db::Table punch(m_db, QStringLiteral("punch.DB"));
    if (db::DbError e = punch.open())
        return e;
    if (db::DbError e = punch.setIndexName(QStringLiteral("ixPunchNumEmp")))
        return e;
    // Days without hours stay in: they add nothing, but an employee with only such days is listed.
    if (db::DbError e = punch.setFilter(exportPunchDays(s, s.firstDate, s.lastDate, false)))
        return e;
    db::Table card(m_db, QStringLiteral("Card.DB"));
    if (db::DbError e = card.open())
        return e;
    if (db::DbError e = card.setIndexName(QStringLiteral("ixCardNumEmp")))
        return e;

    const int succ = punch.fieldIndex(QStringLiteral("Num_succ"));
    const int emp = punch.fieldIndex(QStringLiteral("Num_emp"));
    const int dep = punch.fieldIndex(QStringLiteral("Num_dep"));
    const int worked = punch.fieldIndex(QStringLiteral("Hrs_trav"));
    int lastSucc = 0;
    auto closeGroup = [&]() -> db::DbError {
        if (groups->isEmpty())
            return {};
        Group& g = groups->last();
        db::DbError e;
        if (card.findKey({lastSucc, g.Num_emp}, &e)) {
            g.Prenom = card.value(QStringLiteral("Prenom")).toText();
            g.Nom = card.value(QStringLiteral("Nom")).toText();
        }
        return e;
    };
    db::DbError e = punch.first();
    for (; !e && !punch.eof(); e = punch.next()) {
        const int employee = int(punch.value(emp).toInt());
        if (groups->isEmpty() || groups->last().Num_emp != employee) {
            if (db::DbError c = closeGroup())
                return c;
            groups->append({int(punch.value(succ).toInt()), employee, 0, {}, {}, 0});
        }
        Group& g = groups->last();
        g.Num_dep = int(punch.value(dep).toInt());
        g.hours += punch.value(worked).toDouble();
        lastSucc = int(punch.value(succ).toInt());
    }
    if (e)
        return e;
    return closeGroup();
}

QStringList PayLedgerExport::lines(const QList<Group>& groups) const {
    QStringList out;
    for (int i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (i % kEmployeesPerPage == 0)
            out.append(
                ledgerLine({QStringLiteral("Exporter le : "), m_env.dateFormat.formatDate(m_env.now.date()),
                            QStringLiteral(" à "), m_env.now.time().toString(QStringLiteral("hh:mm")),
                            QStringLiteral("Succursale"), QString::number(g.Num_succ)}));
        out.append(ledgerLine({QString::number(g.Num_emp), zeroPaddedNumber(g.Num_dep, 2), g.Prenom, g.Nom,
                               m_env.numbers.grouped(g.hours)}));
    }
    return out;
}

ExportResult PayLedgerExport::run(const ExportSelection& s) {
    QString path = m_env.payLedgerFile;
    if (path.isEmpty()) {
        if (!m_env.exportFolder)
            return ExportResult::failure(kPathErrorText,
                                         QStringLiteral("the alias %1 does not exist").arg(kExportAlias));
        path = *m_env.exportFolder + QLatin1String(kFileName);
    }
    QList<Group> groups;
    if (db::DbError e = readGroups(s, &groups))
        return ExportResult::failure(e.message, {});
    ExportTextFile file(path);
    if (!file.open())
        return ExportResult::failure(kCreateErrorText, path + QStringLiteral(": ") + file.errorString());
    for (const QString& line : lines(groups))
        file.writeLine(line);
    if (!file.commit())
        return ExportResult::failure(kCreateErrorText, path + QStringLiteral(": ") + file.errorString());
    ExportResult result;
    result.files.append(path);
    result.rows = file.lines();
    result.summary.append(path);
    return result;
}

}  // namespace chronodex::exporting
