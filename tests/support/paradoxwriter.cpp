#include "paradoxwriter.h"

extern "C" {
#include <paradox.h>
}

#include <QStringEncoder>
#include <cstring>

namespace chronodex::testing {

namespace {

void putSignFlipped(char* out, std::int64_t value, int size) {
    const std::uint64_t sign = std::uint64_t(1) << (size * 8 - 1);
    const std::uint64_t v = std::uint64_t(value) ^ sign;
    for (int i = 0; i < size; ++i)
        out[i] = char((v >> (8 * (size - 1 - i))) & 0xff);
}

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

QByteArray encodeText(const QString& text, int codePage) {
    const QByteArray name = codePage >= 1250 && codePage <= 1258
                                ? QStringLiteral("windows-%1").arg(codePage).toLatin1()
                                : QStringLiteral("IBM%1").arg(codePage).toLatin1();
    QStringEncoder encoder(name.constData());
    return encoder.encode(text);
}

}  // namespace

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
    if (blockKilobytes > 0)
        m_doc->px_head->px_maxtablesize = blockKilobytes;
    return true;
}

QByteArray ParadoxTableWriter::encode(const QList<db::Value>& values) const {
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
                    putSignFlipped(out, v.isDate() ? v.toDate().toJulianDay() - 1721425 : v.toInt(), 4);
                    break;
                case pxfTime:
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
    copy.resize(m_recordSize, '\0');
    if (PX_put_record(m_doc, copy.data()) < 0) {
        m_error = QStringLiteral("pxlib cannot write a record");
        return false;
    }
    return true;
}

bool ParadoxTableWriter::close() {
    if (!m_doc)
        return false;
    PX_close(m_doc);
    PX_delete(m_doc);
    m_doc = nullptr;
    return true;
}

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
