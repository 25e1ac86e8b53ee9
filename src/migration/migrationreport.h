#pragma once

#include <QList>
#include <QString>

namespace chronodex::migration {

// What the migration could not carry over as it stood, one line per value, row, field or table:
// nothing is changed to fit without a line here.
struct ReportLine {
    QString table;
    qint64 record = 0;  // from 1 in the Paradox table; 0 for the table or a field as a whole
    QString field;
    QString value;
    QString reason;
};

class MigrationReport {
public:
    void add(ReportLine line) { m_lines.append(std::move(line)); }
    const QList<ReportLine>& lines() const { return m_lines; }
    qsizetype size() const { return m_lines.size(); }
    void truncate(qsizetype size) { m_lines.resize(size); }

    // CSV in UTF-8 with a header line: Table,Record,Field,Value,Reason.
    QString toCsv() const;
    // Writes the CSV to `file`; false with the reason in `error`.
    bool write(const QString& file, QString* error) const;

private:
    QList<ReportLine> m_lines;
};

}  // namespace chronodex::migration
