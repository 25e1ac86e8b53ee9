/*
 * Turns the collected lines into CSV text and writes it, as UTF-8, to a file that counts as
 * written only once committed.
 */
#include "migrationreport.h"

#include "core/tablecsv.h"
#include "fileio/outputfile.h"

namespace chronodex::migration {

QString MigrationReport::toCsv() const {
    QString out = QStringLiteral("Table,Record,Field,Value,Reason\n");
    for (const ReportLine& l : m_lines) {
        out += core::csvField(l.table) + ',' + (l.record > 0 ? QString::number(l.record) : QString()) + ',' +
               core::csvField(l.field) + ',' + core::csvField(l.value) + ',' + core::csvField(l.reason) +
               '\n';
    }
    return out;
}

bool MigrationReport::write(const QString& file, QString* error) const {
    fileio::OutputFile out(file);
    // A failed step skips those after it, so commit() runs only when open and write reported no
    // error.
    if (!out.open() || out.write(toCsv().toUtf8()) < 0 || !out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

}  // namespace chronodex::migration
