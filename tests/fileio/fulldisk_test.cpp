// Every writer of an output file on a disk that fills while it writes: the file from before
// stays exactly as it was, no temporary file is left, and the error names the operation, the
// file and the reason. On a small file system mounted for the test (as root); elsewhere a limit
// on the size of this process's files fails the writes the same way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <optional>

#include "../backup/faultyfilesystem.h"
#include "db/catalogue.h"
#include "db/dbasefile.h"
#include "export/exporttextfile.h"
#include "fileio/outputfile.h"
#include "fileio/systemerror.h"
#include "maintenance/keyviolfile.h"
#include "migration/migrationreport.h"

using namespace chronodex;

namespace {

// Writes about `bytes` into the file; returns the error, empty when it succeeded.
using Writer = std::function<QString(const QString& path, int bytes)>;

QString withOutputFile(const QString& path, int bytes) {
    fileio::OutputFile out(path);
    if (!out.open() || out.write(QByteArray(bytes, 'x')) < 0 || !out.commit())
        return out.errorString();
    return {};
}

QString withExportFile(const QString& path, int bytes) {
    QStringList lines;
    for (int n = 0; n < bytes / 40; ++n)
        lines << QStringLiteral("%1,heures,38.50,département").arg(n, 8, 10, QLatin1Char('0'));
    const exporting::ExportResult r = exporting::writeExportFile(path, lines);
    return r.ok() ? QString() : r.error + QStringLiteral(" ") + r.detail;
}

QString withMigrationReport(const QString& path, int bytes) {
    migration::MigrationReport report;
    for (int n = 0; n < bytes / 40; ++n)
        report.add({QStringLiteral("Card.DB"), n + 1, QStringLiteral("Nom"), QStringLiteral("trop long"),
                    QStringLiteral("tronqué")});
    QString error;
    return report.write(path, &error) ? QString() : error;
}

QString withKeyviolFile(const QString& path, int bytes) {
    const db::TableDef* table = db::Catalogue::find(u"Codes.DB");
    if (!table)
        table = &db::Catalogue::tables().first();
    QList<db::Row> rows;
    for (int n = 0; n < bytes / 20; ++n) {
        db::Row row;
        for (int f = 0; f < table->fields.size(); ++f)
            row.values.append(db::Value());
        rows.append(row);
    }
    return maintenance::writeKeyviolFile(path, *table, rows);
}

// The payroll package's dBase table, appended to as the Sage export does.
QString withDbaseTable(const QString& path, int bytes) {
    QList<db::PayrollHandoverRow> rows;
    for (int n = 0; n < bytes / 40; ++n)
        rows.append({1, double(n % 999999), QDate(2026, 12, 7), 1, 7.5, 0});
    const db::DbError e = db::DbaseFile::append(path, rows);
    return e ? e.message : QString();
}

// The bytes of an empty dBase table, the file from before of the dBase case.
QByteArray emptyDbaseTable() {
    QTemporaryDir dir;
    const QString file = dir.filePath("poin01.dbf");
    if (db::DbaseFile::create(file))
        return {};
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct WriterCase {
    const char* name;
    Writer write;
    int bytes;                         // beyond the room left
    QByteArray (*before)() = nullptr;  // the file from before; a line of text when null
    const char* fileName = "sortie.txt";
};

// Each writer twice: once far beyond the room (a write fails), once a little beyond it, so that
// only the last flush of the buffered bytes fails.
const WriterCase kWriters[] = {
    {"OutputFileFarBeyond", withOutputFile, 3 << 20},
    {"OutputFileAtTheLastFlush", withOutputFile, 40 << 10},
    {"ExportTextFileFarBeyond", withExportFile, 3 << 20},
    {"ExportTextFileAtTheLastFlush", withExportFile, 40 << 10},
    {"MigrationReportFarBeyond", withMigrationReport, 3 << 20},
    {"MigrationReportAtTheLastFlush", withMigrationReport, 40 << 10},
    {"KeyviolFileFarBeyond", withKeyviolFile, 3 << 20},
    {"KeyviolFileAtTheLastFlush", withKeyviolFile, 40 << 10},
    {"DbaseTableFarBeyond", withDbaseTable, 3 << 20, emptyDbaseTable, "poin01.dbf"},
    {"DbaseTableAtTheLastFlush", withDbaseTable, 40 << 10, emptyDbaseTable, "poin01.dbf"},
};

class OnAFullDisk : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override {
        if (m_disk.available()) {
            m_folder = m_disk.path();
            // Leaves about 16 KB of the 1 MB free.
            QFile filler(QDir(m_folder).filePath("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            filler.write(QByteArray((1 << 20) - (16 << 10), 'f'));
            filler.close();
        } else {
            ASSERT_TRUE(m_plain.isValid());
            m_folder = m_plain.path();
        }
        m_before = GetParam().before ? GetParam().before() : QByteArray("le fichier d'avant\r\n");
        ASSERT_FALSE(m_before.isEmpty());
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(m_before), m_before.size());
    }
    QString path() const { return QDir(m_folder).filePath(GetParam().fileName); }

    ArchiveTest::SmallDisk m_disk;
    QTemporaryDir m_plain;
    QString m_folder;
    QByteArray m_before;
};

TEST_P(OnAFullDisk, FailsNamingTheFileAndKeepsTheFileFromBefore) {
    const WriterCase c = GetParam();
    QString error;
    {
        std::optional<ArchiveTest::FileSizeLimit> limit;
        if (!m_disk.available())
            limit.emplace(16 << 10);
        error = c.write(path(), c.bytes);
    }
    const QString reason = fileio::systemErrorText(m_disk.available() ? ENOSPC : EFBIG);
    EXPECT_TRUE(error.contains(path()) && error.endsWith(" : " + reason)) << error.toStdString();
    EXPECT_FALSE(error.contains("ouverture")) << error.toStdString();
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), m_before);
    QStringList expected{c.fileName};
    if (m_disk.available())
        expected.prepend("filler");
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), expected) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Writers, OnAFullDisk, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
