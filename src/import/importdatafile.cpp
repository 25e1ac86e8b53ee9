#include "importdatafile.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>
#include <utility>

#include "datafileline.h"
#include "db/enginemessages.h"
#include "db/inputfile.h"
#include "linereader.h"

namespace chronodex::import {

namespace {
// A punch data line is about 70 bytes; no line of a punch data file comes near this. A longer one
// means a file that is no punch data file (a device, a binary file): it stops the import at once,
// without reading on.
constexpr qsizetype kMaxDataLine = 1024;
}  // namespace

ImportDataFile::ImportDataFile(db::Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_import(db),
      m_rejectPath(QDir::current().filePath(QStringLiteral("Reject.dat"))) {}

ImportDataFile::~ImportDataFile() = default;

void ImportDataFile::setDateSeparator(QChar separator) {
    const char16_t c = separator.unicode();
    const bool printable = (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff);
    m_dateSeparator = printable ? separator : QLatin1Char('-');
}

QString ImportDataFile::importedText() const {
    return QStringLiteral("%1 poinçons importés").arg(m_imported);
}

QString ImportDataFile::refusedText() const {
    return QStringLiteral("%1 poinçons rejetés").arg(m_refused);
}

bool ImportDataFile::sameFile(const QString& a, const QString& b) {
    const QFileInfo first(a), second(b);
    if (!first.exists() || !second.exists())
        return false;
    if (first.canonicalFilePath() == second.canonicalFilePath())
        return true;
    // Two hard links, or two mounts of one folder, are one file under two canonical paths.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()), error);
}

bool ImportDataFile::fail(const QString& message) {
    // Keep what was inserted before the stop (the block's lines before it are written first);
    // if even that fails, nothing of the batch stays.
    QString text = message;
    QString blockError;
    if (!writeBlock(&blockError))
        text += QStringLiteral(" (%1)").arg(blockError);
    if (m_batch && !commitBatch())
        text += QStringLiteral(" (les dernières lignes n'ont pas pu être gardées non plus : %1)")
                    .arg(m_lastError);
    m_batch.reset();
    if (!closeReject())
        text += QStringLiteral(" (%1)").arg(m_rejectError);
    m_lastError = text;
    emit countersChanged();
    return false;
}

bool ImportDataFile::commitBatch() {
    if (!m_batch)
        return true;
    const db::DbError e = m_batch->commit();
    m_batch.reset();
    m_inBatch = 0;
    if (e) {
        m_imported = m_committedImported;
        m_refused = m_committedRefused;
        m_skipped = m_committedSkipped;
        m_lastError = e.message;
        return false;
    }
    m_committedImported = m_imported;
    m_committedRefused = m_refused;
    m_committedSkipped = m_skipped;
    emit countersChanged();
    return true;
}

void ImportDataFile::sendBlock() {
    m_import.sendQueued();
    m_sentLines = std::exchange(m_blockLines, {});
    m_sentText = std::exchange(m_blockText, {});
}

bool ImportDataFile::finishBlock(QString* error) {
    QList<bool> written;
    qsizetype done = 0;
    const db::DbError e = m_import.finishSent(&written, &done);
    // The refusals are known only now: they go to the reject file in the order of the lines.
    DataFileLine::Fields fields;
    bool ok = true;
    for (qsizetype i = 0; i < done; ++i) {
        if (written[i]) {
            ++m_imported;
            continue;
        }
        ++m_refused;
        // After a reject file that cannot be written the counts still say what the store holds.
        const BlockLine& line = m_sentLines[i];
        (void)DataFileLine::cut(QByteArrayView(m_sentText).sliced(line.from, line.size), &fields);
        if (ok && !writeReject(DataFileLine::rejectLine(fields, m_dateSeparator))) {
            *error = m_rejectError;
            ok = false;
        }
    }
    if (ok && e) {
        *error = QStringLiteral("%1, ligne %2 : %3")
                     .arg(m_path, QString::number(m_sentLines.value(done).number), e.message);
        ok = false;
    }
    m_sentLines.clear();
    m_sentText.clear();
    if (!ok) {
        // The lines read after the one that failed are never written.
        m_import.dropQueued();
        m_blockLines.clear();
        m_blockText.clear();
    }
    return ok;
}

bool ImportDataFile::writeBlock(QString* error) {
    if (!finishBlock(error))
        return false;
    sendBlock();
    return finishBlock(error);
}

bool ImportDataFile::writeReject(const QByteArray& line) {
    if (!m_reject) {
        m_reject = std::make_unique<fileio::OutputFile>(m_rejectPath);
        if (!m_reject->open()) {
            m_rejectError = m_reject->errorString();
            m_reject.reset();
            return false;
        }
    }
    if (m_reject->write(line + "\r\n") == line.size() + 2)
        return true;
    m_rejectError = m_reject->errorString();
    m_reject.reset();  // dropped: the reject file from before stays as it was
    return false;
}

bool ImportDataFile::closeReject() {
    if (!m_reject)
        return true;
    const bool placed = m_reject->commit();
    if (!placed)
        m_rejectError = m_reject->errorString();
    m_reject.reset();
    return placed;
}

bool ImportDataFile::ImportData(const QString& path) {
    m_imported = m_refused = m_skipped = m_lines = 0;
    m_committedImported = m_committedRefused = m_committedSkipped = 0;
    m_sawDataLine = false;
    m_lastError.clear();
    m_path = path;
    m_blockLines.clear();
    m_blockText.clear();
    m_sentLines.clear();
    m_sentText.clear();
    if (sameFile(path, m_rejectPath))
        return fail(
            QStringLiteral("Le fichier des rejets %1 est le fichier à importer %2 : refusé, il serait écrasé")
                .arg(m_rejectPath, path));
    QFile file;
    if (db::DbError e = db::openInputFile(path, &file))
        return fail(e.message);
    if (db::DbError e = m_import.open())
        return fail(e.message);

    LineReader lines(file, 1 << 20, kMaxDataLine);
    QByteArrayView line;
    DataFileLine::Fields fields;
    tables::ImportRow row;
    // On the embedded store a line written at once costs no more than one of a block.
    const bool inBlocks = m_import.queueingPays() || m_blockSizeSet;
    QString error;
    while (lines.next(&line)) {
        if (m_stop)
            return fail(QStringLiteral("%1 : import arrêté à la demande avant la ligne %2")
                            .arg(path, QString::number(m_lines + 1)));
        ++m_lines;
        if (line.isEmpty())
            continue;
        if (!m_batch) {
            m_batch = std::make_unique<db::Transaction>(m_db);
            if (m_batch->beginError()) {
                const QString message = m_batch->beginError().message;
                m_batch.reset();
                return fail(message);
            }
            m_batchAge.start();
        }
        // A line that cannot be cut leaves nothing of use in `fields` (the previous line's
        // texts, at best): it stops the import like a key that cannot be read.
        if (!DataFileLine::cut(line, &fields)) {
            const QString problem = DataFileLine::cutProblem(line);
            if (!m_sawDataLine)
                return fail(
                    QStringLiteral("%1 n'est pas un fichier de poinçons : la ligne %2 n'est pas faite de "
                                   "14 champs entre guillemets séparés par des virgules (%3)")
                        .arg(path, QString::number(m_lines), problem));
            return fail(QStringLiteral("%1, ligne %2 : ligne de poinçons incomplète (%3)")
                            .arg(path, QString::number(m_lines), problem));
        }
        m_sawDataLine = true;
        switch (DataFileLine::convert(fields, &row, &error)) {
            case DataFileLine::Outcome::NotALine:
            case DataFileLine::Outcome::BadKey:
                return fail(QStringLiteral("%1, ligne %2 : %3").arg(path).arg(m_lines).arg(error));
            case DataFileLine::Outcome::BadNonKey:
                ++m_skipped;
                break;
            case DataFileLine::Outcome::Row: {
                // A line already stored (or earlier in the block) is refused by the store's unique
                // key, which saves looking for it first.
                if (!inBlocks) {
                    const db::DbError e = m_import.insert(row);
                    if (e.code == db::DbError::Code::KeyViolation) {
                        if (!writeReject(DataFileLine::rejectLine(fields, m_dateSeparator)))
                            return fail(m_rejectError);
                        ++m_refused;
                        break;
                    }
                    if (e)
                        return fail(QStringLiteral("%1, ligne %2 : %3")
                                        .arg(path, QString::number(m_lines), e.message));
                    ++m_imported;
                    break;
                }
                if (const db::DbError e = m_import.queue(row))
                    return fail(
                        QStringLiteral("%1, ligne %2 : %3").arg(path, QString::number(m_lines), e.message));
                m_blockLines.append({m_blockText.size(), line.size(), m_lines});
                m_blockText.append(line);
                // The block goes out once the one before is written: the store writes it while
                // the next lines are read.
                if (m_import.queued() >= m_blockSize) {
                    QString blockError;
                    if (!finishBlock(&blockError))
                        return fail(blockError);
                    sendBlock();
                }
                break;
            }
        }
        // The clock is read every 1,024 lines: reading it costs as much as cutting a line.
        ++m_inBatch;
        const bool full =
            m_inBatch >= m_batchSize || (m_inBatch % 1024 == 0 && m_batchAge.hasExpired(m_batchTime));
        if (full) {
            QString blockError;
            if (!writeBlock(&blockError))
                return fail(blockError);
            if (!commitBatch())
                return fail(m_lastError);
        }
    }
    if (lines.tooLong())
        return fail(db::messages::lineTooLong(path, m_lines + 1, kMaxDataLine));
    if (lines.failed())
        return fail(QStringLiteral("Impossible de lire %1 : %2").arg(path, file.errorString()));
    QString blockError;
    if (!writeBlock(&blockError))
        return fail(blockError);
    if (!commitBatch())
        return fail(m_lastError);
    if (!closeReject())
        return fail(m_rejectError);
    emit countersChanged();
    return true;
}

DataFilePreview ImportDataFile::preview(const QString& path, QString* error) {
    DataFilePreview p;
    QFile file;
    if (db::DbError e = db::openInputFile(path, &file)) {
        if (error)
            *error = e.message;
        return p;
    }
    LineReader lines(file, 1 << 20, kMaxDataLine);
    QByteArrayView line;
    DataFileLine::Fields fields;
    QByteArray lastLine;
    qint64 lineNumber = 0;
    while (lines.next(&line)) {
        ++lineNumber;
        if (line.isEmpty())
            continue;
        ++p.lines;
        if (p.lines == 1 && DataFileLine::cut(line, &fields))
            p.first = DataFileLine::previewText(fields);
        lastLine = line.toByteArray();
    }
    if (lines.tooLong() && error)
        *error = db::messages::lineTooLong(path, lineNumber + 1, kMaxDataLine);
    if (!lastLine.isEmpty() && DataFileLine::cut(lastLine, &fields))
        p.last = DataFileLine::previewText(fields);
    return p;
}

}  // namespace chronodex::import
