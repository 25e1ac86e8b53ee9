#pragma once

#include <QDir>
#include <QFile>
#include <QMap>

#include "db/catalogue.h"
#include "paradoxwriter.h"

// The Paradox folders the migration's tests read, written by our own writer from the tables'
// field lists.
namespace chronodex::testing {

// Four rows per table: the highest values each field holds (full-length texts with accents),
// the lowest, blanks everywhere but the key, and zeros (midnight, false, 0) with texts that a
// CSV file must quote. Key fields take values of their own per row, so no key repeats.
inline QList<QList<db::Value>> soundRows(const db::TableDef& table) {
    QList<QList<db::Value>> rows;
    for (int r = 0; r < 4; ++r) {
        QList<db::Value> row;
        for (int f = 0; f < table.fields.size(); ++f) {
            const db::FieldDef& def = table.fields[f];
            const bool key = table.primary.fields.contains(f);
            db::Value v;
            switch (def.type) {
                case db::FieldType::Alpha: {
                    const QString texts[] = {QStringLiteral("Éléonore Côté-Gagné àâçèêëîïôœùûüÿ€"),
                                             QStringLiteral("a"), QString(),
                                             QStringLiteral("Œuvre, \"dite\" «x»")};
                    v = key ? QStringLiteral("K%1").arg(r).left(def.size) : texts[r].left(def.size);
                    if (texts[r].isEmpty() && !key)
                        v = db::Value();
                    break;
                }
                case db::FieldType::Long: {
                    const db::Value values[] = {std::int64_t(2147483647), std::int64_t(-2147483647), {}, 0};
                    v = key ? db::Value(100 + r) : values[r];
                    break;
                }
                case db::FieldType::Short: {
                    const db::Value values[] = {32767, -32767, {}, 0};
                    v = key ? db::Value(100 + r) : values[r];
                    break;
                }
                case db::FieldType::Number: {
                    const db::Value values[] = {1234567.890625, -0.000123, {}, 0.0};
                    v = values[r];
                    break;
                }
                case db::FieldType::Date: {
                    const db::Value values[] = {QDate(9999, 12, 31), QDate(1, 1, 1), {}, QDate(1999, 12, 31)};
                    v = key ? db::Value(QDate(2024, 2, 28).addDays(r)) : values[r];
                    break;
                }
                case db::FieldType::Time: {
                    // 23:59:59.999 and midnight, which a blank must not be taken for.
                    const db::Value values[] = {86399999.0 / 86400000.0, 0.0, {}, 0.5};
                    v = key ? db::Value((8 * 60 + r) / 1440.0) : values[r];
                    break;
                }
                case db::FieldType::Logical: {
                    const db::Value values[] = {true, false, {}, false};
                    v = values[r];
                    break;
                }
            }
            row.append(v);
        }
        rows.append(row);
    }
    return rows;
}

// Every table of an older installation's data folder, with the case of its name changed on
// some, as those installations have them (the tables that later versions brought are not there).
inline QMap<QString, QList<QList<db::Value>>> writeSoundFolder(const QString& folder) {
    QMap<QString, QList<QList<db::Value>>> written;
    QDir().mkpath(folder);
    bool lower = false;
    for (const db::TableDef& t : db::Catalogue::tables()) {
        if (t.dbase || t.sinceVersion > 0)
            continue;
        const QString name = (lower = !lower) ? t.fileName.toLower() : t.fileName;
        const QList<QList<db::Value>> rows = soundRows(t);
        const QString error = writeParadoxTable(QDir(folder).filePath(name), t, rows);
        if (!error.isEmpty())
            return {};
        written.insert(t.fileName, rows);
    }
    return written;
}

inline bool resizeFile(const QString& file, qint64 size) {
    QFile f(file);
    return f.resize(size);
}

// Sets the record count of a Paradox header (bytes 6 to 9, little-endian).
inline bool setHeaderRecordCount(const QString& file, quint32 count) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(6))
        return false;
    const char bytes[] = {char(count & 0xff), char((count >> 8) & 0xff), char((count >> 16) & 0xff),
                          char((count >> 24) & 0xff)};
    return f.write(bytes, 4) == 4;
}

}  // namespace chronodex::testing

namespace chronodex::testing {

// Where a Paradox table's data blocks lie, from its header.
struct ParadoxLayout {
    qint64 headerSize = 0;
    qint64 blockSize = 0;
    qint64 recordSize = 0;
    int blocks = 0;
    qint64 blockAt(int number) const { return headerSize + qint64(number - 1) * blockSize; }
};

inline int little16(const QByteArray& b, qint64 at) {
    return int(quint8(b[at])) | (int(quint8(b[at + 1])) << 8);
}

inline void putLittle16(QByteArray& b, qint64 at, int value) {
    b[at] = char(value & 0xff);
    b[at + 1] = char((value >> 8) & 0xff);
}

inline ParadoxLayout paradoxLayout(const QByteArray& file) {
    return {little16(file, 2), qint64(quint8(file[5])) * 0x400, little16(file, 0), little16(file, 0x0C)};
}

inline QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Lays the data blocks out in the file in the reverse order of their list (as a table that grew
// and shrank has them), the list and the header following, so that the records keep their order.
inline bool reverseBlocks(const QString& file) {
    QByteArray bytes = readAll(file);
    const ParadoxLayout l = paradoxLayout(bytes);
    const int n = l.blocks;
    if (n < 2 || bytes.size() < l.blockAt(n + 1))
        return false;
    QByteArray out = bytes.left(l.headerSize);
    for (int p = 1; p <= n; ++p) {
        QByteArray block = bytes.mid(l.blockAt(n + 1 - p), l.blockSize);
        putLittle16(block, 0, p - 1);               // the next in the list lies before
        putLittle16(block, 2, p == n ? 0 : p + 1);  // the previous one after
        out += block;
    }
    out += bytes.mid(l.blockAt(n + 1));
    putLittle16(out, 0x0E, n);
    putLittle16(out, 0x10, 1);
    return writeAll(file, out);
}

// Points the list of data blocks from block `from` to block `to`.
inline bool linkBlock(const QString& file, int from, int to) {
    QByteArray bytes = readAll(file);
    const ParadoxLayout l = paradoxLayout(bytes);
    putLittle16(bytes, l.blockAt(from), to);
    return writeAll(file, bytes);
}

// The end of the last record of the last block: what a file needs to hold every record.
inline qint64 endOfRecords(const QString& file) {
    const QByteArray bytes = readAll(file);
    const ParadoxLayout l = paradoxLayout(bytes);
    const qint64 at = l.blockAt(l.blocks);
    return at + 6 + little16(bytes, at + 4) + l.recordSize;
}

}  // namespace chronodex::testing

namespace chronodex::testing {

// Sets the code page of a Paradox header of version 4 or later (bytes 0x6A and 0x6B).
inline bool setHeaderCodePage(const QString& file, int codePage) {
    QByteArray bytes = readAll(file);
    putLittle16(bytes, 0x6A, codePage);
    return writeAll(file, bytes);
}

// Names another language driver in a version 7 header: after the field descriptions, the
// pointers, the table name (261 bytes), the field names and numbers. The new name must not be
// longer than the one it replaces.
inline bool setLanguageDriver(const QString& file, const QByteArray& driver) {
    QByteArray bytes = readAll(file);
    const int fields = little16(bytes, 0x21);
    qsizetype at = 0x78 + fields * 2 + 4 + fields * 4 + 261;
    for (int i = 0; i < fields; ++i)
        at = bytes.indexOf('\0', at) + 1;
    at += fields * 2;
    const qsizetype end = bytes.indexOf('\0', at);
    if (at <= 0 || end < at || driver.size() > end - at)
        return false;
    bytes.replace(at, end - at, driver + QByteArray(end - at - driver.size(), '\0'));
    return writeAll(file, bytes);
}

}  // namespace chronodex::testing
