#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

// Small helpers shared by the archive tests: files with fixed dates, and archives made by hand.
namespace ArchiveTest {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& when = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.flush();
    if (when.isValid()) {
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
}

inline QByteArray int32(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// Bytes of an archive put together item by item.
class RawArchive {
public:
    RawArchive& header(const QByteArray& title, qint32 total, qint32 count) {
        return text(title).i32(total).i32(count);
    }
    RawArchive& i32(qint32 value) {
        m_bytes += int32(value);
        return *this;
    }
    RawArchive& text(const QByteArray& text) {
        m_bytes += int32(qint32(text.size())) + text;
        return *this;
    }
    RawArchive& entry(const QByteArray& name, qint32 date) { return text(name).i32(date); }
    RawArchive& segment() { return raw(QByteArray("EC2\0", 4)); }
    RawArchive& stored(const QByteArray& data) { return i32(-qint32(data.size())).raw(data); }
    RawArchive& compressed(const QByteArray& data, int level = 9) {
        QByteArray out(int(compressBound(uLong(data.size()))), '\0');
        uLongf size = uLongf(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
        out.truncate(int(size));
        return i32(qint32(out.size())).raw(out);
    }
    RawArchive& raw(const QByteArray& bytes) {
        m_bytes += bytes;
        return *this;
    }
    RawArchive& end() { return i32(0); }

    QByteArray bytes() const { return m_bytes; }
    void save(const QString& path) const {
        // A new file rather than a truncated one: ext4 flushes a truncated file when it closes.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(m_bytes);
    }

private:
    QByteArray m_bytes;
};

// A fixed local date that the packed DOS form holds exactly (even seconds).
inline QDateTime fixedDate(int day = 15) {
    return QDateTime(QDate(2024, 3, day), QTime(13, 45, 30), Qt::LocalTime);
}

// One entry of a single volume as the test sees it: its name and the lengths of its blocks.
struct ParsedEntry {
    QByteArray name;
    QList<qint32> blocks;
};

// Walks one volume of an archive; `header` false for a volume after the first. Ends at the end
// mark (endMark true), at a volume record, or where the bytes run out.
inline QList<ParsedEntry> parseVolume(const QByteArray& bytes, bool header, bool& endMark,
                                      QByteArray* volumeRecord = nullptr) {
    QList<ParsedEntry> entries;
    endMark = false;
    int at = 0;
    const auto i32 = [&](qint32& v) {
        if (at + 4 > bytes.size())
            return false;
        v = qFromLittleEndian<qint32>(bytes.constData() + at);
        at += 4;
        return true;
    };
    const auto segment = [&](ParsedEntry& entry) {
        if (bytes.mid(at, 4) != QByteArray("EC2\0", 4))
            return false;
        at += 4;
        qint32 length = 0;
        while (i32(length) && length != 0) {
            entry.blocks.append(length);
            at += qAbs(length);
        }
        return length == 0;
    };
    qint32 v = 0;
    if (header) {
        if (!i32(v))
            return entries;
        at += v + 8;
    } else {
        ParsedEntry continued{"(continued)", {}};
        if (!segment(continued))
            return entries;
        entries.append(continued);
    }
    while (i32(v)) {
        if (v == 0) {
            endMark = true;
            break;
        }
        ParsedEntry entry{bytes.mid(at, v), {}};
        at += v;
        if (entry.name.startsWith("NEXT:DISK")) {
            if (volumeRecord)
                *volumeRecord = entry.name;
            break;
        }
        at += 4;
        if (!segment(entry))
            break;
        entries.append(entry);
    }
    return entries;
}

}  // namespace ArchiveTest
