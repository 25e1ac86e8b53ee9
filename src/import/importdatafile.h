#pragma once

#include <QChar>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "fileio/outputfile.h"
#include "tables/importtable.h"

namespace chronodex::import {

// The first and last punch of a data file and its number of lines, as the import window shows
// them before the import.
struct DataFilePreview {
    QString first;  // "dd/mm/yy @ hh:mm"; empty for an empty file
    QString last;
    int lines = 0;
};

// Reads punch data files into Import.DB (the work of the import window, without the window).
// Each line becomes a row unless its key is already there: then it is refused and written to
// the reject file, which is made anew at the first refused line of each file and so holds the
// refused lines of the last file that had any (written beside it and put in place when the file
// has been read, so a full disk leaves the reject file from before and fails the import).
// A line that is not 14 quoted fields, or whose key
// cannot be read, stops the import with a message naming the file and the line (a file whose
// first line is no punch data line is named as no punch data file); a line with another field
// that cannot be read is skipped. The
// rows are written in large batches, each in one transaction: every commit copies each index
// page that the batch touched, and a file's keys touch most of the primary index, so a million
// lines committed in small batches write the whole index over and over. A batch ends after
// 1,000,000 lines or five seconds of work: another writer (a poll storing each record it
// fetches) waits at most that long, far within the time it waits before giving up, and shorter
// batches cost more than they spare (one second's batches make a million lines 50% slower).
// A stop keeps the rows inserted before it, and the counts say how many; a killed import loses
// only its last batch, which a new import of the file adds again.
class ImportDataFile : public QObject {
    Q_OBJECT
public:
    explicit ImportDataFile(db::Database& db, QObject* parent = nullptr);
    ~ImportDataFile() override;

    // The separator of the date in the reject lines (the installation's date format's). One that
    // is a control character or no 8-bit character (a setting stored before such were refused)
    // would break the reject file's lines: "-" stands for it.
    void setDateSeparator(QChar separator);
    QChar dateSeparator() const { return m_dateSeparator; }
    // Where the reject file goes; "Reject.dat" in the current directory unless set.
    void setRejectFilePath(const QString& path) { m_rejectPath = path; }
    QString rejectFilePath() const { return m_rejectPath; }
    // At most so many lines and so many milliseconds of work per transaction.
    void setBatchSize(int lines) { m_batchSize = qMax(1, lines); }
    void setBatchTime(int msecs) { m_batchTime = qMax(1, msecs); }
    // Lines written to the store at once, inside a batch: on a server kDefaultBlockSize unless
    // set, on the embedded store one at a time unless set (the blocks' own tests set it).
    static constexpr int kDefaultBlockSize = 10'000;
    void setBlockSize(int lines) {
        m_blockSize = qMax(1, lines);
        m_blockSizeSet = true;
    }

    // Imports one file; the counts start again from 0. False when the import stopped: the file
    // could not be read or is the reject file, a line is no punch data line, a key field could
    // not be converted or the data engine failed;
    // lastError() tells why and the counts are those reached.
    bool ImportData(const QString& path);

    // Asks a running import (on another thread) to stop before its next line; the rows of the
    // lines before stay. The stop holds for the importer's life.
    void requestStop() { m_stop = true; }
    int imported() const { return m_imported; }
    int refused() const { return m_refused; }
    int skipped() const { return m_skipped; }  // lines skipped for a field outside the key
    int linesRead() const { return m_lines; }
    const QString& lastError() const { return m_lastError; }

    // The texts of the two result labels: "%d poinçons importés", "%d poinçons rejetés".
    QString importedText() const;
    QString refusedText() const;

    static DataFilePreview preview(const QString& path, QString* error = nullptr);

    // Whether two paths name one existing file: the same canonical path (a link, another
    // spelling) or the same file under two names (a hard link). The reject file must never be
    // a file being imported, which it would overwrite.
    static bool sameFile(const QString& a, const QString& b);

signals:
    // After each batch and at the end of a file.
    void countersChanged();

private:
    bool fail(const QString& message);
    bool commitBatch();
    // The queued lines go to the store as the sent block; finishBlock waits for the sent block,
    // counts its lines and puts the refused ones in the reject file, false with *error naming
    // the line that failed (the queued lines are then dropped); writeBlock does both, and waits
    // for the lines it sent too.
    void sendBlock();
    bool finishBlock(QString* error);
    bool writeBlock(QString* error);
    bool writeReject(const QByteArray& line);
    // Puts the reject file in place once the file's lines are read; false with m_rejectError.
    bool closeReject();

    db::Database& m_db;
    tables::ImportTable m_import;
    std::unique_ptr<db::Transaction> m_batch;
    // The lines queued for the next block, their texts one after the other, for the reject file.
    struct BlockLine {
        qsizetype from;
        qsizetype size;
        int number;
    };
    QList<BlockLine> m_blockLines;
    QByteArray m_blockText;
    // Those of the block the store is writing.
    QList<BlockLine> m_sentLines;
    QByteArray m_sentText;
    QString m_path;
    int m_inBatch = 0;
    int m_batchSize = 1000000;
    int m_batchTime = 5000;
    // On a server one COPY, whose few round trips are lost in its rows.
    int m_blockSize = kDefaultBlockSize;
    bool m_blockSizeSet = false;
    QElapsedTimer m_batchAge;
    QChar m_dateSeparator = QLatin1Char('-');
    QString m_rejectPath;
    std::unique_ptr<fileio::OutputFile> m_reject;
    QString m_rejectError;
    int m_imported = 0;
    int m_refused = 0;
    int m_skipped = 0;
    int m_lines = 0;
    bool m_sawDataLine = false;  // a line of the file so far was a punch data line
    // Counts of the committed batches, to fall back on when a batch is rolled back.
    int m_committedImported = 0;
    int m_committedRefused = 0;
    int m_committedSkipped = 0;
    QString m_lastError;
    std::atomic_bool m_stop{false};
};

}  // namespace chronodex::import
