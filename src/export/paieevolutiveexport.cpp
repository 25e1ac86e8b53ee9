/*
 * Splits each employee's hours into bands and writes them as fixed-width records, with a second
 * file of employees for some variants. run() first turns the variant and the period length into a
 * list of date passes, then writes the records of each pass into temporary files, and finally puts
 * the files in place as one group. Until that last step a stop, a refused line or a read error
 * leaves the earlier files as they were. The static methods build file names and records without
 * touching the database.
 */
#include "paieevolutiveexport.h"

#include <QSet>
#include <memory>
#include <utility>

#include "employeebands.h"
#include "exporttextfile.h"
#include "fileio/outputfilegroup.h"
#include "leftpadstring.h"

namespace chronodex::exporting {

namespace {

// Each code is three characters wide, trailing spaces included; a shorter one would shift every
// column after it in the PC record.
QString pcBandCode(Band band) {
    switch (band) {
        case Band::Overtime2:
            return QStringLiteral("46 ");
        case Band::Overtime1:
            return QStringLiteral("43 ");
        case Band::Regular:
            break;
    }
    return QStringLiteral("1  ");
}

QString padded(qint64 number, int width) {
    return LeftPadString(QString::number(number), QLatin1Char('0'), width);
}

QString creationFailure(const ExportTextFile& file) {
    return file.errorString();
}

}  // namespace

bool PaieEvolutiveExport::isVariant(const QString& variant) {
    return variant == QLatin1String("PC") || variant == QLatin1String("52") ||
           variant == QLatin1String("T") || variant == QLatin1String("F");
}

// Branch 7 gives "7PG.int", seven characters, so five zeros go in front: "000007PG.int".
QString PaieEvolutiveExport::hoursFileName(int branch) {
    return LeftPadString(QStringLiteral("%1PG.int").arg(branch), QLatin1Char('0'), 12);
}

QString PaieEvolutiveExport::employeeFileName(int branch) {
    return LeftPadString(QStringLiteral("%1PY.int").arg(branch), QLatin1Char('0'), 12);
}

// Widths are 6 + 9 + 2 + 2 + 3 + 10 = 32. Branch 7, employee 123 and 40.00 regular hours give
// "000007", "000000123", "82", "01", three spaces and "0000040.00". Padding never cuts, so a
// number wider than its field lengthens the record instead of losing digits.
QString PaieEvolutiveExport::bandRecord(const ExportCard& card, Band band, const QString& hours) {
    return padded(card.Num_succ, 6) + padded(card.Num_emp, 9) + QStringLiteral("82") + numericBandCode(band) +
           QStringLiteral("   ") + LeftPadString(hours, QLatin1Char('0'), 10);
}

QString PaieEvolutiveExport::employeeRecord(const ExportCard& card, const QString& variant) {
    return padded(card.Num_succ, 6) + padded(card.Num_emp, 9) + QStringLiteral("82") + variant;
}

// The hours are padded with spaces, unlike the numbers around them: "40.00" becomes seven spaces
// and the five characters. The spaces inside the pattern are part of the fixed layout and must be
// kept exactly.
QString PaieEvolutiveExport::pcRecord(const ExportCard& card, Band band, const QString& hours,
                                      const QDate& lastDate) {
    return QStringLiteral(
               "%1 %2  0%3%4%5                        0  99 %6 999 999            %7                    7777")
        .arg(padded(card.Num_succ, 8), padded(card.Num_emp, 9), QStringLiteral("G"), pcBandCode(band),
             LeftPadString(hours, QLatin1Char(' '), 12), padded(card.Num_dep, 3),
             lastDate.toString(QStringLiteral("yyyy-MM-dd")));
}

ExportResult PaieEvolutiveExport::run(const db::PeriodChoice& s, const QString& variant) {
    if (!isVariant(variant))
        return ExportResult::failure(
            QStringLiteral("Variante de Paie évolutive inconnue : « %1 »").arg(variant),
            QStringLiteral("attendu : PC, 52, T ou F"));
    if (!m_env.exportFolder)
        return ExportResult::failure(kPathErrorText, missingExportAliasText());
    const bool pc = variant == QLatin1String("PC");
    const bool tax = variant == QLatin1String("T") || variant == QLatin1String("F");
    // Both dates belong to the period, so 14 days are 13 days apart: the 1st to the 14th.
    const bool twoWeeks = s.firstDate.daysTo(s.lastDate) == 13;

    // The hours file and the employee file change together; the journal beside them lets the next
    // export finish a pair that a killed one left half placed.
    const QString hoursPath = *m_env.exportFolder + hoursFileName(s.branch);
    const QString employeePath = *m_env.exportFolder + employeeFileName(s.branch);
    const fileio::OutputFileGroup pair(hoursPath + QStringLiteral(".journal"));
    // Done before either file is opened, and a failure ends the export, so new output is never
    // started over a pair that is still half placed.
    QString mendError;
    if (!pair.mend({hoursPath, employeePath}, &mendError))
        return ExportResult::failure(kCreateErrorText, mendError);
    ExportTextFile hoursFile(hoursPath);
    if (!hoursFile.open())
        return ExportResult::failure(kCreateErrorText, creationFailure(hoursFile));
    std::unique_ptr<ExportTextFile> employeeFile;
    // PC also gets this file for 14 days, but only T and F write records into it, so for PC it
    // stays empty.
    if (variant != QLatin1String("52") && twoWeeks) {
        employeeFile = std::make_unique<ExportTextFile>(employeePath);
        if (!employeeFile->open())
            return ExportResult::failure(kCreateErrorText, creationFailure(*employeeFile));
    }

    // A period from the 1st to the 14th gives the passes 1 to 7 and 8 to 14, and each pass is
    // split into bands on its own. For T and F with another length the list stays empty: no card
    // or punch day is read, and the hours file is still written, without lines.
    QList<std::pair<QDate, QDate>> passes;
    if (variant == QLatin1String("52"))
        passes.append({s.firstDate, s.lastDate});
    else if (pc || twoWeeks)
        passes = {{s.firstDate, s.firstDate.addDays(6)}, {s.firstDate.addDays(7), s.lastDate}};

    // Read once and shared by the passes, since the cards do not depend on the dates of a pass.
    QList<ExportCard> cards;
    if (!passes.isEmpty()) {
        if (db::DbError e = readExportCards(m_db, s, &cards))
            return ExportResult::failure(e.message, {});
    }
    BandSummary summary;
    // Lives across the passes, so an employee with regular hours in both weeks gets two hours
    // records but a single employee record.
    QSet<int> inEmployeeFile;
    for (const auto& [from, to] : std::as_const(passes)) {
        QList<EmployeeBands> employees;
        if (db::DbError e = employeeBandsOfPass(m_db, s, cards, from, to, &employees, this))
            return ExportResult::failure(e.message, {});
        // A stop is tested apart from the error; without this the pass would be written as if its
        // hours had been read to the end.
        if (stopped())
            return ExportResult::stoppedBeforeTheEnd();  // the unfinished files are dropped
        for (const EmployeeBands& employee : std::as_const(employees)) {
            for (const auto& [band, hours] : employee.bands.written()) {
                const QString text = m_env.numbers.hours(hours);
                if (tax && band == Band::Regular && !inEmployeeFile.contains(employee.card.Num_emp)) {
                    inEmployeeFile.insert(employee.card.Num_emp);
                    // The pointer needs no test here: for T and F there are passes only when
                    // twoWeeks holds, which is also the condition that creates the file.
                    employeeFile->writeLine(employeeRecord(employee.card, variant));
                }
                hoursFile.writeLine(pc ? pcRecord(employee.card, band, text, s.lastDate)
                                       : bandRecord(employee.card, band, text));
                summary.add(band, hours);
            }
        }
    }
    // Three employees with regular hours in both weeks have added six regular records; the count
    // becomes 3, while the hours total is left alone.
    if (tax)
        summary.setCount(Band::Regular, int(inEmployeeFile.size()));

    // Both files are complete under their temporary names: the last moment to stop.
    if (!report({ExportProgress::Phase::Writing, {}, 0})) {
        hoursFile.discard();
        if (employeeFile)
            employeeFile->discard();
        return ExportResult::stoppedBeforeTheEnd();
    }
    // The refusals have to be checked here because pair.commit() receives only the OutputFile
    // objects, and m_refusal is kept outside them. checkLines() drops just its own file, so the
    // other one is dropped by hand: neither may be placed without its partner.
    if (!hoursFile.checkLines()) {
        if (employeeFile)
            employeeFile->discard();
        return ExportResult::failure(kCreateErrorText, creationFailure(hoursFile));
    }
    if (employeeFile && !employeeFile->checkLines()) {
        hoursFile.discard();
        return ExportResult::failure(kCreateErrorText, creationFailure(*employeeFile));
    }
    QList<fileio::OutputFile*> outputs{&hoursFile.output()};
    if (employeeFile)
        outputs.append(&employeeFile->output());
    QString placeError;
    if (!pair.commit(outputs, &placeError))
        return ExportResult::failure(kCreateErrorText, placeError);
    ExportResult result;
    result.files.append(hoursFile.path());
    result.checksums.append(hoursFile.output().sha256());
    // Counts the lines of the hours file only; the employee records are not included.
    result.rows = hoursFile.lines();
    if (employeeFile) {
        result.files.append(employeeFile->path());
        result.checksums.append(employeeFile->output().sha256());
    }
    result.summary = summary.lines(m_env.numbers);
    if (tax && !twoWeeks)
        // The file and the zeros are what the payroll expects from such a period; the clerk
        // must still learn why nothing was exported.
        result.summary << QStringLiteral(
                              "Aucune heure exportée : cette exportation porte sur deux semaines et la "
                              "période choisie compte %1 jours au lieu de 14. Choisissez une période "
                              "de 14 jours pour exporter les heures.")
                              .arg(s.firstDate.daysTo(s.lastDate) + 1);
    return result;
}

}  // namespace chronodex::exporting
