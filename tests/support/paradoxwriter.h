#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include "db/catalogue.h"
#include "db/value.h"

struct px_doc;

namespace chronodex::testing {

// A Paradox field as the writer lays it out: pxlib's type number and its length in bytes.
struct ParadoxColumn {
    QString name;
    int type = 0;
    int length = 0;
};

// The fields of a table of the catalogue as an older installation stored them.
QList<ParadoxColumn> paradoxColumns(const db::TableDef& table);

// Writes Paradox tables with pxlib's writer, for the migration's tests and benchmark. The record
// bytes are laid out here, from the file format: a blank value is all zero bytes, integers are
// big-endian with the sign bit flipped, doubles likewise (every bit inverted when negative),
// dates count days from 1 January of year 1 (day 1), times milliseconds from midnight, and
// logicals are 0x80 (false) or 0x81 (true).
class ParadoxTableWriter {
public:
    ParadoxTableWriter() = default;
    ~ParadoxTableWriter();
    ParadoxTableWriter(const ParadoxTableWriter&) = delete;
    ParadoxTableWriter& operator=(const ParadoxTableWriter&) = delete;

    // `blockKilobytes`: the data block size (pxlib picks 2 to 16 KB by record size; a table
    // of a million records needs larger blocks, as their count is a 16-bit figure).
    bool create(const QString& file, const QList<ParadoxColumn>& columns, int codePage = 1252,
                int keyFields = 0, int blockKilobytes = 0);
    // pxlib writes the header again after every record (about a millisecond each here), too
    // slow for a million records: with this set before create(), pxlib writes the header and
    // the data blocks are laid out here, as pxlib lays them out.
    void setWriteBlocksDirectly(bool direct) { m_direct = direct; }
    // Values in field order; a text is written in the table's code page, cut to the field.
    bool append(const QList<db::Value>& values);
    // The raw record, for values that no Value can give (a logical byte of another meaning).
    bool appendRaw(const QByteArray& record);
    bool close();
    QString error() const { return m_error; }
    QByteArray encode(const QList<db::Value>& values) const;

private:
    bool flushBlock();

    px_doc* m_doc = nullptr;
    bool m_direct = false;
    QFile m_file;
    int m_headerSize = 0;
    int m_blockSize = 0;
    int m_recordsPerBlock = 0;
    int m_blocks = 0;
    quint32 m_records = 0;
    QByteArray m_block;
    int m_inBlock = 0;
    QList<ParadoxColumn> m_columns;
    int m_recordSize = 0;
    int m_codePage = 1252;
    QString m_error;
};

// Writes a whole table at once; the error is empty on success.
QString writeParadoxTable(const QString& file, const db::TableDef& table, const QList<QList<db::Value>>& rows,
                          int codePage = 1252);

}  // namespace chronodex::testing
