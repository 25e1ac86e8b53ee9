/*
 * Totals the worked hours of each employee over the period and writes them as comma-separated
 * lines under repeated page headers. run() settles the path, has readGroups() turn sorted punch
 * days and cards into groups, checks the names, then passes the text from lines() to
 * writeExportFile(). The grouping compares neighbouring days only, so it depends on the sort made
 * just before it.
 */
#include "payledgerexport.h"

#include <QHash>
#include <utility>

#include "csvvalue.h"
#include "db/valuefit.h"
#include "exportdata.h"
#include "exportpunchdays.h"
#include "exporttextfile.h"
#include "numbertext.h"
#include "selectedrows.h"

namespace chronodex::exporting {

namespace {

QString ledgerLine(const QStringList& values) {
    QStringList saved;
    for (const QString& v : values)
        saved.append(PayLedgerExport::ledgerValue(v));
    return saved.join(QLatin1Char(','));
}

}  // namespace

// A space alone is enough to force quotes here, so "Jean Paul" is written quoted; values without a
// space are left to csvValue().
QString PayLedgerExport::ledgerValue(const QString& value) {
    return value.contains(QLatin1Char(' ')) ? csvQuoted(value) : csvValue(value);
}

db::DbError PayLedgerExport::readGroups(const db::PeriodChoice& s, QList<Group>* groups) {
    groups->clear();
    // Days without hours stay in: they add nothing, but an employee with only such days is listed.
    QList<ExportPunchDay> days;
    if (db::DbError e = readExportPunchDays(m_db, s, s.firstDate, s.lastDate, false, &days, this))
        return e;
    sortByBranchAndEmployee(&days);
    // The names come from the first card of the branch and employee of each group's last day.
    SelectedRows card;
    if (db::DbError e =
            card.read(m_db, QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"),
                      db::Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee),
                      {QStringLiteral("Num_succ"), QStringLiteral("Num_emp"), QStringLiteral("Prenom"),
                       QStringLiteral("Nom")}))
        return e;
    // Holds pointers into card.rows(), so card must outlive this map and its rows must stay
    // unchanged while it is used. The branch is part of the key because the cards are selected by
    // employee number alone.
    QHash<std::pair<int, int>, const db::Row*> cardOf;
    {
        const int succ = card.field(QStringLiteral("Num_succ"));
        const int emp = card.field(QStringLiteral("Num_emp"));
        for (const db::Row& row : card.rows()) {
            const std::pair<int, int> key{int(row.values[succ].toInt()), int(row.values[emp].toInt())};
            // When several cards share a branch and employee, the first one in ixCardNumEmp order
            // is kept.
            if (!cardOf.contains(key))
                cardOf.insert(key, &row);
        }
    }
    const int prenom = card.field(QStringLiteral("Prenom"));
    const int nom = card.field(QStringLiteral("Nom"));

    // Days of employees 12, 12 and 15 make two groups. The branch is not compared, so a new branch
    // opens a group only when the employee number changes as well.
    for (const ExportPunchDay& day : std::as_const(days)) {
        if (groups->isEmpty() || groups->last().Num_emp != day.Num_emp)
            groups->append({day.Num_succ, day.Num_emp, 0, {}, {}, 0});
        Group& g = groups->last();
        // Overwritten for each day while the hours add up, so the group ends with the values of
        // its last day. If that day has no card, the names end up empty even when an earlier day
        // had one.
        g.Num_dep = day.Num_dep;
        g.hours += day.Hrs_trav;
        const db::Row* c = cardOf.value({day.Num_succ, day.Num_emp}, nullptr);
        g.Prenom = c ? c->values[prenom].toText() : QString();
        g.Nom = c ? c->values[nom].toText() : QString();
    }
    return {};
}

QStringList PayLedgerExport::lines(const QList<Group>& groups) const {
    QStringList out;
    for (int i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        // True for groups 0, 50, 100 and so on: 120 employees give three headers and 123 lines in
        // all. The branch shown is that of the first group on the page, and with no groups there
        // is not even a header.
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

ExportResult PayLedgerExport::run(const db::PeriodChoice& s) {
    QString path = m_env.payLedgerFile;
    // A file named by the setting is used as it is, and the export folder is then not required.
    if (path.isEmpty()) {
        if (!m_env.exportFolder)
            return ExportResult::failure(kPathErrorText, missingExportAliasText());
        path = *m_env.exportFolder + QLatin1String(kFileName);
    }
    QList<Group> groups;
    if (db::DbError e = readGroups(s, &groups))
        return ExportResult::failure(e.message, {});
    // A stopped read returns no error, and the groups then cover only part of the period.
    if (stopped())
        return ExportResult::stoppedBeforeTheEnd();
    // writeLine() would refuse such a name too, but its message gives only a line number; checking
    // here lets the message name the employee and the field to correct, before any file is opened.
    for (const Group& g : std::as_const(groups)) {
        for (const auto& [name, value] : {std::pair{"Prenom", &g.Prenom}, std::pair{"Nom", &g.Nom}}) {
            if (db::firstControlCharacter(*value) >= 0)
                return ExportResult::failure(
                    QStringLiteral(
                        "Le prénom ou le nom de l'employé %1 contient un saut de ligne ou un autre "
                        "caractère de contrôle que le registre de paie ne peut pas contenir. "
                        "Corrigez sa fiche d'employé puis recommencez.")
                        .arg(g.Num_emp),
                    QStringLiteral("Card.DB, employé %1 : champ %2").arg(g.Num_emp).arg(QLatin1String(name)));
        }
    }
    return writeExportFile(path, lines(groups), {}, this);
}

}  // namespace chronodex::exporting
