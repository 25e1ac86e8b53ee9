#include "dbasefile.h"

#include "enginemessages.h"

#include <shapefil.h>

#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "decimalrounding.h"
#include "fileio/filereplace.h"
#include "fileio/outputfile.h"

namespace chronodex::db {

namespace {

struct FieldLayout {
    const char* name;
    char type;  // 'N' or 'D'
    int width;
    int decimals;
};

constexpr FieldLayout kFields[] = {{"SUCCU01", 'N', 6, 0}, {"NOEMP01", 'N', 6, 0}, {"DATEP01", 'D', 8, 0},
                                   {"JOURP01", 'N', 2, 0}, {"NBHRS01", 'N', 6, 2}, {"HRFDS01", 'N', 6, 0}};

DbError fileError(const QString& what, const QString& file) {
    return {DbError::Code::StoreFailure, messages::dbaseFileError(what, file)};
}

DbError rangeError(const char* field, double value, double low, double high) {
    return {DbError::Code::ValueDoesNotFit,
            messages::dbaseValueOutside(QLatin1String(field), QString::number(value, 'f', 2),
                                        QString::number(low), QString::number(high))};
}

// shapelib's default file calls seek and write the disk once per record, which makes a large
// hand-over take seconds. These keep the file in memory while shapelib works on it and write it
// back whole when it is closed: under a temporary name renamed over the original, so that a
// failure leaves the former file intact. Numbers are read without regard to the locale.
struct MemoryFile {
    QString path;
    QByteArray data;
    qint64 position = 0;
    bool writable = false;
    bool changed = false;
};

// Why the last write-back failed (the operation, the file and the reason); empty when it did not.
thread_local QString t_writeBackError;

MemoryFile* memoryFile(SAFile file) {
    return reinterpret_cast<MemoryFile*>(file);
}

SAFile memoryOpen(const char* filename, const char* access) {
    auto f = std::make_unique<MemoryFile>();
    f->path = QFile::decodeName(filename);
    const QByteArray mode(access);
    f->writable = mode.contains('w') || mode.contains('+') || mode.contains('a');
    if (mode.startsWith('w')) {
        f->changed = true;
    } else {
        QFile in(f->path);
        if (!in.open(QIODevice::ReadOnly))
            return nullptr;
        f->data = in.readAll();
    }
    return reinterpret_cast<SAFile>(f.release());
}

SAOffset memoryRead(void* p, SAOffset size, SAOffset count, SAFile file) {
    MemoryFile* f = memoryFile(file);
    if (size == 0)
        return 0;
    const qint64 available = std::max<qint64>(0, f->data.size() - f->position);
    const SAOffset whole = std::min<SAOffset>(count, SAOffset(available) / size);
    std::memcpy(p, f->data.constData() + f->position, whole * size);
    f->position += qint64(whole * size);
    return whole;
}

SAOffset memoryWrite(void* p, SAOffset size, SAOffset count, SAFile file) {
    MemoryFile* f = memoryFile(file);
    const qint64 bytes = qint64(size * count);
    if (f->position + bytes > f->data.size())
        f->data.resize(f->position + bytes);
    std::memcpy(f->data.data() + f->position, p, size_t(bytes));
    f->position += bytes;
    f->changed = true;
    return count;
}

SAOffset memorySeek(SAFile file, SAOffset offset, int whence) {
    MemoryFile* f = memoryFile(file);
    const qint64 base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->data.size() : 0;
    f->position = base + qint64(offset);
    return 0;
}

SAOffset memoryTell(SAFile file) {
    return SAOffset(memoryFile(file)->position);
}

int memoryFlush(SAFile) {
    return 0;
}

int memoryClose(SAFile file) {
    std::unique_ptr<MemoryFile> f(memoryFile(file));
    if (!f->writable || !f->changed)
        return 0;
    fileio::OutputFile out(f->path);
    if (!out.open() || out.write(f->data) != f->data.size() || !out.commit()) {
        t_writeBackError = out.errorString();
        return -1;
    }
    return 0;
}

int memoryRemove(const char* filename) {
    return QFile::remove(QFile::decodeName(filename)) ? 0 : -1;
}

void memoryError(const char*) {}

double memoryAtof(const char* text) {
    return QByteArray(text).trimmed().toDouble();
}

SAHooks memoryHooks() {
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.FOpen = memoryOpen;
    hooks.FRead = memoryRead;
    hooks.FWrite = memoryWrite;
    hooks.FSeek = memorySeek;
    hooks.FTell = memoryTell;
    hooks.FFlush = memoryFlush;
    hooks.FClose = memoryClose;
    hooks.Remove = memoryRemove;
    hooks.Error = memoryError;
    hooks.Atof = memoryAtof;
    return hooks;
}

}  // namespace

namespace {

constexpr int kHoursWidth = 6;

// NBHRS01 as the file holds it: two decimals, rounded as every payroll file rounds (0.125 is
// 0.13 here as in the text files), right-aligned in the field's width.
QByteArray hoursField(double hours) {
    return decimalText(roundDecimal(hours, 2), 2).rightJustified(kHoursWidth, ' ');
}

}  // namespace

DbError DbaseFile::checkRow(const PayrollHandoverRow& r) {
    // Written so that a value that is no number (NaN) fails too: the field would hold no digits.
    if (!(r.NOEMP01 >= 0 && r.NOEMP01 <= 999999))
        return rangeError("NOEMP01", r.NOEMP01, 0, 999999);
    if (r.SUCCU01 < 0 || r.SUCCU01 > 999999)
        return rangeError("SUCCU01", r.SUCCU01, 0, 999999);
    if (r.JOURP01 < 0 || r.JOURP01 > 99)
        return rangeError("JOURP01", r.JOURP01, 0, 99);
    // The rounded value must fit: 999.996 would be written 1000.00.
    if (!std::isfinite(r.NBHRS01) || hoursField(r.NBHRS01).size() > kHoursWidth)
        return rangeError("NBHRS01", r.NBHRS01, -99.99, 999.99);
    if (r.HRFDS01 < -99999 || r.HRFDS01 > 999999)
        return rangeError("HRFDS01", r.HRFDS01, -99999, 999999);
    return {};
}

DbError DbaseFile::create(const QString& file) {
    DBFHandle h = DBFCreate(QFile::encodeName(file).constData());
    if (!h)
        return fileError(messages::dbaseCreate(), file);
    for (const FieldLayout& f : kFields) {
        if (DBFAddNativeFieldType(h, f.name, f.type, f.width, f.decimals) < 0) {
            DBFClose(h);
            return fileError(messages::dbaseDefineFields(), file);
        }
    }
    DBFClose(h);
    return {};
}

DbError DbaseFile::empty(const QString& file) {
    DBFHandle h = DBFOpen(QFile::encodeName(file).constData(), "rb");
    if (!h)
        return fileError(messages::dbaseOpen(), file);
    // shapelib names what it creates "<base>.dbf", so the temporary name keeps that form.
    const QString temporary = file.left(file.size() - 4) + QStringLiteral("~new.dbf");
    QFile::remove(temporary);
    DBFHandle clone = DBFCloneEmpty(h, QFile::encodeName(temporary).constData());
    DBFClose(h);
    if (!clone)
        return fileError(messages::dbaseEmpty(), file);
    DBFClose(clone);
    int error = 0;
    if (!fileio::replaceFile(temporary, file, &error)) {
        QFile::remove(temporary);
        return fileError(messages::dbaseReplace(), file);
    }
    return {};
}

DbError DbaseFile::append(const QString& file, const QList<PayrollHandoverRow>& rows) {
    for (const PayrollHandoverRow& r : rows)
        if (DbError e = checkRow(r))
            return e;
    SAHooks hooks = memoryHooks();
    DBFHandle h = DBFOpenLL(QFile::encodeName(file).constData(), "rb+", &hooks);
    if (!h)
        return fileError(messages::dbaseOpen(), file);
    t_writeBackError.clear();
    bool ok = true;
    for (const PayrollHandoverRow& r : rows) {
        const int n = DBFGetRecordCount(h);
        // shapelib has no date call; the eight digits are written as they stand in the file.
        const QByteArray date = r.DATEP01.isValid()
                                    ? r.DATEP01.toString(QStringLiteral("yyyyMMdd")).toLatin1()
                                    : QByteArray(8, ' ');
        ok = ok && DBFWriteIntegerAttribute(h, n, 0, r.SUCCU01);
        ok = ok && DBFWriteDoubleAttribute(h, n, 1, r.NOEMP01);
        QByteArray dateBytes = date;
        ok = ok && DBFWriteAttributeDirectly(h, n, 2, dateBytes.data());
        ok = ok && DBFWriteIntegerAttribute(h, n, 3, r.JOURP01);
        QByteArray hours = hoursField(r.NBHRS01);
        ok = ok && DBFWriteAttributeDirectly(h, n, 4, hours.data());
        ok = ok && DBFWriteIntegerAttribute(h, n, 5, r.HRFDS01);
    }
    DBFClose(h);
    if (!t_writeBackError.isEmpty())
        return {DbError::Code::StoreFailure, t_writeBackError};
    return ok ? DbError() : fileError(messages::dbaseWrite(), file);
}

DbError DbaseFile::read(const QString& file, QList<PayrollHandoverRow>* rows) {
    SAHooks hooks = memoryHooks();
    DBFHandle h = DBFOpenLL(QFile::encodeName(file).constData(), "rb", &hooks);
    if (!h)
        return fileError(messages::dbaseOpen(), file);
    rows->clear();
    const int n = DBFGetRecordCount(h);
    for (int i = 0; i < n; ++i) {
        if (DBFIsRecordDeleted(h, i))
            continue;
        PayrollHandoverRow r;
        r.SUCCU01 = DBFReadIntegerAttribute(h, i, 0);
        r.NOEMP01 = DBFReadDoubleAttribute(h, i, 1);
        // The returned buffer is shared by every read: copy before the next call.
        const QByteArray date(DBFReadStringAttribute(h, i, 2));
        r.DATEP01 = QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyyMMdd"));
        r.JOURP01 = DBFReadIntegerAttribute(h, i, 3);
        r.NBHRS01 = DBFReadDoubleAttribute(h, i, 4);
        r.HRFDS01 = DBFReadIntegerAttribute(h, i, 5);
        rows->append(r);
    }
    DBFClose(h);
    return {};
}

}  // namespace chronodex::db
