#include "sageexport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "db/dbasefile.h"
#include "db/enginemessages.h"
#include "exportdata.h"
#include "exportpunchdays.h"
#include "fileio/filereplace.h"
#include "fileio/outputfile.h"

namespace chronodex::exporting {

namespace {

// The payroll package's folder may spell the file in capitals; the data engine matches table
// file names without regard to case.
QString handoverFileIn(const QString& folder) {
    const QString exact = folder + QLatin1String(SageExport::kFileName);
    if (QFile::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(QLatin1String(SageExport::kFileName), Qt::CaseInsensitive) == 0)
            return folder + name;
    return exact;
}

// The new contents are built in a copy beside the table and renamed over it only when complete:
// a stopped, failed or killed export leaves the package's table as it was, never emptied or
// half filled. The copy keeps the table's own structure, which belongs to the payroll package.
class HandoverCopy {
public:
    explicit HandoverCopy(const QString& table)
        : m_table(table), m_copy(table.left(table.size() - 4) + QStringLiteral("~exp.dbf")) {}
    ~HandoverCopy() {
        if (!m_placed)
            QFile::remove(m_copy);
    }
    const QString& path() const { return m_copy; }

    db::DbError make() {
        QFile::remove(m_copy);  // left by a killed export
        QFile table(m_table);
        if (!table.open(QIODevice::ReadOnly))
            return {db::DbError::Code::StoreFailure,
                    db::messages::dbaseFileError(db::messages::dbaseOpen(), m_table)};
        // Every write of the copy is checked: a full disk is named as such, not as an opening.
        fileio::OutputFile copy(m_copy);
        if (!copy.open() || copy.write(table.readAll()) < 0 || !copy.commit())
            return {db::DbError::Code::StoreFailure, copy.errorString()};
        return db::DbaseFile::empty(m_copy);
    }
    db::DbError checksum(QString* out) const {
        QFile copy(m_copy);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!copy.open(QIODevice::ReadOnly) || !hash.addData(&copy))
            return {db::DbError::Code::StoreFailure,
                    db::messages::dbaseFileError(db::messages::dbaseOpen(), m_copy)};
        *out = QString::fromLatin1(hash.result().toHex());
        return {};
    }
    db::DbError place() {
        if (int error = 0; !fileio::replaceFile(m_copy, m_table, &error))
            return {db::DbError::Code::StoreFailure,
                    db::messages::dbaseFileError(db::messages::dbaseReplace(), m_table)};
        m_placed = true;
        return {};
    }

private:
    QString m_table;
    QString m_copy;
    bool m_placed = false;
};

}  // namespace

int sageDayOfWeek(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;  // Qt counts Monday 1 ... Sunday 7
}

ExportResult SageExport::run(const db::PeriodChoice& s) {
    if (!m_env.exportFolder)
        return ExportResult::failure(kPathErrorText, missingExportAliasText());
    const QString file = handoverFileIn(*m_env.exportFolder);

    // By work date, then employee, then start of day.
    QList<ExportPunchDay> days;
    if (db::DbError e = readExportPunchDays(m_db, s, s.firstDate, s.lastDate, true, &days, this))
        return ExportResult::failure(e.message, {});
    if (stopped())
        return ExportResult::stoppedBeforeTheEnd();
    HandoverCopy copy(file);
    if (db::DbError e = copy.make())
        return ExportResult::failure(e.message, file);

    // Consecutive days of one employee and date (several departments) make one group.
    QList<db::PayrollHandoverRow> rows;
    bool inGroup = false;
    int groupEmployee = 0;
    QDate groupDate;
    double groupWorked = 0;
    double groupPremium = 0;
    auto closeGroup = [&] {
        if (!inGroup)
            return;
        const db::PayrollHandoverRow base{
            s.branch, double(groupEmployee), groupDate, sageDayOfWeek(groupDate), 0, 0};
        if (groupWorked > 0) {
            db::PayrollHandoverRow row = base;
            row.NBHRS01 = groupWorked;
            rows.append(row);
        }
        if (groupPremium > 0) {
            db::PayrollHandoverRow row = base;
            row.NBHRS01 = groupPremium;
            row.HRFDS01 = 1;
            rows.append(row);
        }
    };
    for (const ExportPunchDay& day : std::as_const(days)) {
        if (!inGroup || day.Num_emp != groupEmployee || day.Date_trav != groupDate) {
            closeGroup();
            inGroup = true;
            groupEmployee = day.Num_emp;
            groupDate = day.Date_trav;
            groupWorked = 0;
            groupPremium = 0;
        }
        groupWorked += day.Hrs_trav;
        groupPremium += day.Hrs_prime;
    }
    closeGroup();

    ExportResult result;
    result.files.append(file);
    // A row the table refuses (an employee number beyond 999999) stops the export there; the
    // rows before it stay written, as they would have been posted one by one.
    qsizetype fitting = rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (db::DbError refused = db::DbaseFile::checkRow(rows[i])) {
            result.error = refused.message;
            result.detail = QStringLiteral("employé %1 le %2")
                                .arg(qint64(rows[i].NOEMP01))
                                .arg(rows[i].DATEP01.toString(Qt::ISODate));
            fitting = i;
            break;
        }
    }
    if (db::DbError written = db::DbaseFile::append(copy.path(), rows.mid(0, fitting)))
        return ExportResult::failure(written.message, file);
    if (!report({ExportProgress::Phase::Writing, {}, 0}))
        return ExportResult::stoppedBeforeTheEnd();
    // The table is a record file updated in place, not a stream of bytes: its sum is taken from
    // the complete copy, just before that copy replaces the table.
    QString checksum;
    if (db::DbError e = copy.checksum(&checksum))
        return ExportResult::failure(e.message, file);
    result.checksums.append(checksum);
    if (db::DbError placed = copy.place())
        return ExportResult::failure(placed.message, file);
    // The table was emptied first, so what it holds now is what was appended.
    result.rows = int(fitting);
    result.summary.append(QStringLiteral("%1 enregistrements exportés").arg(result.rows));
    return result;
}

}  // namespace chronodex::exporting
