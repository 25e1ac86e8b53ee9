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

// Every table of the data folder, with the case of its name changed on some, as older
// installations have them.
inline QMap<QString, QList<QList<db::Value>>> writeSoundFolder(const QString& folder) {
    QMap<QString, QList<QList<db::Value>>> written;
    QDir().mkpath(folder);
    bool lower = false;
    for (const db::TableDef& t : db::Catalogue::tables()) {
        if (t.dbase)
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
