#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "paradoxvalue.h"

namespace chronodex::migration {

// What a table's header says.
struct ParadoxTableHeader {
    int codePage = 0;
    qint64 recordCount = 0;
    int recordSize = 0;
    QList<ParadoxField> fields;
    QByteArray languageDriver;  // as the header names it ("ascii", "ANSIINTL"), or empty
};

// Reads one Paradox table through the reading program (chronodex-pxread) in a child process:
// a file that makes pxlib hang, abort or crash fails that table and nothing else. The records
// come as raw bytes, in file order, while the child reads them.
class ParadoxTableReader {
public:
    // Return false to stop the reading (the child is ended).
    using HeaderSink = std::function<bool(const ParadoxTableHeader&)>;
    using RecordSink = std::function<bool(const char* records, int count)>;

    // The reading program: CHRONODEX_PXREAD when set, else beside the running program, else the
    // one of this build, else on the PATH.
    static QString defaultProgram();

    void setProgram(const QString& program) { m_program = program; }
    // How long the child may stay silent before it is taken as hung.
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }

    // Reads `file`; false with error() on any failure, including a stop asked by a sink.
    bool read(const QString& file, const HeaderSink& onHeader, const RecordSink& onRecords);
    QString error() const { return m_error; }
    qint64 recordsRead() const { return m_records; }

private:
    bool fail(const QString& message);

    QString m_program = defaultProgram();
    int m_silenceLimitMs = 20000;
    QString m_error;
    qint64 m_records = 0;
};

}  // namespace chronodex::migration
