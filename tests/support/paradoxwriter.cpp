/*
 * Writes Paradox tables for the tests, turning each row into a fixed-length record of big-endian,
 * sign-adjusted fields. create() has pxlib lay down the header; records then go through pxlib or,
 * in direct mode, into a block buffer that this code writes to the file itself. Both ways share
 * encode() and the record size that create() adds up from the columns. Direct mode needs an
 * explicit close(), which writes the last partial block and puts the final counts into the header.
 */
#include "paradoxwriter.h"

extern "C" {
#include <paradox.h>
}

#include <QStringEncoder>
#include <cstring>

namespace chronodex::testing {

namespace {

// Flipping the sign bit makes the stored bytes sort in numeric order when compared as unsigned. In
// two bytes, 1 becomes 80 01 and -1 becomes 7F FF. The loop writes the high byte first and drops
// whatever lies above `size` bytes.
void putSignFlipped(char* out, std::int64_t value, int size) {
    const std::uint64_t sign = std::uint64_t(1) << (size * 8 - 1);
    const std::uint64_t v = std::uint64_t(value) ^ sign;
    for (int i = 0; i < size; ++i)
        out[i] = char((v >> (8 * (size - 1 - i))) & 0xff);
}

// Keeps byte order equal to numeric order for doubles too. A positive value only gains the top
// bit, so 1.0 starts BF F0; a negative one has all its bits inverted, so -1.0 starts 40 0F and
// larger magnitudes sort lower.
void putDouble(char* out, double value) {
    std::uint64_t v;
    std::memcpy(&v, &value, sizeof v);
    if (v & (std::uint64_t(1) << 63))
        v = ~v;
    else
        v |= std::uint64_t(1) << 63;
    for (int i = 0; i < 8; ++i)
        out[i] = char((v >> (8 * (7 - i))) & 0xff);
}

// Code page 1252 becomes "windows-1252" and 850 becomes "IBM850"; the name must be one that
// QStringEncoder can resolve on the machine.
QByteArray encodeText(const QString& text, int codePage) {
    // The East Asian code pages under the names their converters know them by.
    const QByteArray name = codePage == 936   ? QByteArray("GBK")
                            : codePage == 949 ? QByteArray("windows-949")
                            : codePage == 950 ? QByteArray("Big5")
                            : codePage >= 1250 && codePage <= 1258
                                ? QStringLiteral("windows-%1").arg(codePage).toLatin1()
                                : QStringLiteral("IBM%1").arg(codePage).toLatin1();
    QStringEncoder encoder(name.constData());
    return encoder.encode(text);
}

}  // namespace

// Only Alpha takes its length from the table definition. The other lengths must equal the bytes
// encode() writes for that type, since they also set where the next field starts. Columns keep the
// order of table.fields, so rows must follow it.
QList<ParadoxColumn> paradoxColumns(const db::TableDef& table) {
    QList<ParadoxColumn> columns;
    for (const db::FieldDef& f : table.fields) {
        switch (f.type) {
            case db::FieldType::Alpha:
                columns.append({f.name, pxfAlpha, f.size});
                break;
            case db::FieldType::Long:
                columns.append({f.name, pxfLong, 4});
                break;
            case db::FieldType::Short:
                columns.append({f.name, pxfShort, 2});
                break;
            case db::FieldType::Number:
                columns.append({f.name, pxfNumber, 8});
                break;
            case db::FieldType::Date:
                columns.append({f.name, pxfDate, 4});
                break;
            case db::FieldType::Time:
                columns.append({f.name, pxfTime, 4});
                break;
            case db::FieldType::Logical:
                columns.append({f.name, pxfLogical, 1});
                break;
        }
    }
    return columns;
}

ParadoxTableWriter::~ParadoxTableWriter() {
    if (m_doc)
        close();
}

bool ParadoxTableWriter::create(const QString& file, const QList<ParadoxColumn>& columns, int codePage,
                                int keyFields, int blockKilobytes) {
    m_columns = columns;
    m_codePage = codePage;
    m_recordSize = 0;
    m_doc = PX_new();
    auto* fields =
        static_cast<pxfield_t*>(m_doc->malloc(m_doc, columns.size() * sizeof(pxfield_t), "fields"));
    for (int i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(m_doc, columns[i].name.toLatin1().constData());
        fields[i].px_ftype = char(columns[i].type);
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = 0;
        m_recordSize += columns[i].length;
    }
    // The file type is fixed here, before the number of key fields is set below: any key field at
    // all makes it a keyed table.
    if (PX_create_file(m_doc, fields, int(columns.size()), file.toLocal8Bit().constData(),
                       keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0) {
        m_error = QStringLiteral("pxlib cannot create %1").arg(file);
        PX_delete(m_doc);
        m_doc = nullptr;
        return false;
    }
    if (keyFields > 0)
        PX_set_value(m_doc, "numprimkeys", float(keyFields));
    if (codePage != 1252)
        PX_set_value(m_doc, "codepage", float(codePage));
    // Counted in kilobytes, as the factor 0x400 below shows; zero or less keeps the size pxlib
    // chose.
    if (blockKilobytes > 0)
        m_doc->px_head->px_maxtablesize = blockKilobytes;
    // pxlib's part ends with the header. Its sizes are read before PX_delete frees the document,
    // and the file is then reopened and cut to the header, so that block 1 starts at m_headerSize.
    if (m_direct) {
        m_headerSize = m_doc->px_head->px_headersize;
        m_blockSize = m_doc->px_head->px_maxtablesize * 0x400;
        // Six bytes go to the block's own header: with 2048-byte blocks and 100-byte records,
        // (2048 - 6) / 100 gives 20 records.
        m_recordsPerBlock = (m_blockSize - 6) / m_recordSize;
        m_blocks = 0;
        m_records = 0;
        m_inBlock = 0;
        m_block = QByteArray(m_blockSize, '\0');
        PX_close(m_doc);
        PX_delete(m_doc);
        m_doc = nullptr;
        m_file.setFileName(file);
        if (!m_file.open(QIODevice::ReadWrite) || !m_file.resize(m_headerSize) ||
            !m_file.seek(m_headerSize)) {
            m_error = QStringLiteral("cannot write %1").arg(file);
            return false;
        }
    }
    return true;
}

namespace {

// Block and file headers are little-endian, unlike the record fields: 300 is stored as 2C 01.
void putLittle16(char* out, int value) {
    out[0] = char(value & 0xff);
    out[1] = char((value >> 8) & 0xff);
}

}  // namespace

// A data block: the next and the previous block's numbers (0 for none), the bytes used past
// the first record, then the records.
bool ParadoxTableWriter::flushBlock() {
    // When the last record exactly filled a block, close() finds nothing pending and adds no empty
    // block.
    if (m_inBlock == 0)
        return true;
    ++m_blocks;
    putLittle16(m_block.data(), 0);  // the next block, set when one follows
    putLittle16(m_block.data() + 2, m_blocks - 1);
    putLittle16(m_block.data() + 4, (m_inBlock - 1) * m_recordSize);
    if (m_blocks > 1) {
        char next[2];
        putLittle16(next, m_blocks);
        // Block numbers start at 1, so when block 3 is written, block 2 lies one block size past
        // the header. After its link is patched, the seek ends where the new block belongs.
        const qint64 previous = m_headerSize + qint64(m_blocks - 2) * m_blockSize;
        if (!m_file.seek(previous) || m_file.write(next, 2) != 2 || !m_file.seek(previous + m_blockSize))
            return false;
    }
    if (m_file.write(m_block) != m_block.size())
        return false;
    m_block.fill('\0');
    m_inBlock = 0;
    return true;
}

QByteArray ParadoxTableWriter::encode(const QList<db::Value>& values) const {
    // Blank or absent values keep these zero bytes, which differ from a stored zero (80 00 in a
    // Short) and from false (80).
    QByteArray record(m_recordSize, '\0');
    char* out = record.data();
    for (int i = 0; i < m_columns.size(); ++i) {
        const ParadoxColumn& c = m_columns[i];
        const db::Value& v = i < values.size() ? values[i] : db::Value();
        if (!v.isBlank()) {
            switch (c.type) {
                case pxfAlpha: {
                    const QByteArray text = encodeText(v.toText(), m_codePage).left(c.length);
                    std::memcpy(out, text.constData(), std::size_t(text.size()));
                    break;
                }
                case pxfShort:
                    putSignFlipped(out, v.toInt(), 2);
                    break;
                case pxfLong:
                    putSignFlipped(out, v.toInt(), 4);
                    break;
                case pxfNumber:
                    putDouble(out, v.toDouble());
                    break;
                case pxfDate:
                    // Days are counted so that 1 January of year 1 is 1; an integer value is taken
                    // as such a count already.
                    putSignFlipped(out, v.isDate() ? v.toDate().toJulianDay() - 1721425 : v.toInt(), 4);
                    break;
                case pxfTime:
                    // An integer is milliseconds since midnight, anything else a fraction of a
                    // day: 0.5 gives 43200000.
                    putSignFlipped(out, v.isInteger() ? v.toInt() : std::llround(v.toDouble() * 86400000.0),
                                   4);
                    break;
                case pxfLogical:
                    out[0] = char(v.toBool() ? 0x81 : 0x80);
                    break;
            }
        }
        out += c.length;
    }
    return record;
}

bool ParadoxTableWriter::append(const QList<db::Value>& values) {
    return appendRaw(encode(values));
}

bool ParadoxTableWriter::appendRaw(const QByteArray& record) {
    QByteArray copy = record;
    // Short records are padded with zeros and long ones cut, so the copy below moves exactly one
    // record.
    copy.resize(m_recordSize, '\0');
    if (m_direct) {
        std::memcpy(m_block.data() + 6 + m_inBlock * m_recordSize, copy.constData(),
                    std::size_t(m_recordSize));
        ++m_records;
        // Flushing as soon as the block fills leaves room for the next record.
        if (++m_inBlock == m_recordsPerBlock && !flushBlock()) {
            m_error = QStringLiteral("cannot write a data block");
            return false;
        }
        return true;
    }
    if (PX_put_record(m_doc, copy.data()) < 0) {
        m_error = QStringLiteral("pxlib cannot write a record");
        return false;
    }
    return true;
}

bool ParadoxTableWriter::close() {
    if (m_direct && m_file.isOpen()) {
        if (!flushBlock())
            return false;
        // The header's block size, record count, next free block, block count, first and last
        // blocks, and the highest block in use.
        char header[0x12];
        // Only bytes 5 to 0x11 of this buffer are written, so the first five bytes from pxlib stay
        // as they are.
        std::memset(header, 0, sizeof header);
        header[5] = char(m_blockSize / 0x400);
        for (int i = 0; i < 4; ++i)
            header[6 + i] = char((m_records >> (8 * i)) & 0xff);
        putLittle16(header + 0x0A, m_blocks);
        putLittle16(header + 0x0C, m_blocks);
        putLittle16(header + 0x0E, m_blocks > 0 ? 1 : 0);
        putLittle16(header + 0x10, m_blocks);
        char maxBlocks[2];
        putLittle16(maxBlocks, m_blocks);
        const bool ok = m_file.seek(5) && m_file.write(header + 5, 0x12 - 5) == 0x12 - 5 &&
                        m_file.seek(0x3A) && m_file.write(maxBlocks, 2) == 2;
        m_file.close();
        return ok;
    }
    if (!m_doc)
        return false;
    PX_close(m_doc);
    PX_delete(m_doc);
    m_doc = nullptr;
    return true;
}

// Returns an empty string on success, otherwise the writer's error. The key length comes from the
// table's primary index.
QString writeParadoxTable(const QString& file, const db::TableDef& table, const QList<QList<db::Value>>& rows,
                          int codePage) {
    ParadoxTableWriter writer;
    if (!writer.create(file, paradoxColumns(table), codePage, int(table.primary.fields.size())))
        return writer.error();
    for (const QList<db::Value>& row : rows)
        if (!writer.append(row))
            return writer.error();
    writer.close();
    return {};
}

}  // namespace chronodex::testing
