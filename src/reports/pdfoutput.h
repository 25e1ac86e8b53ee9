#pragma once

#include <QDate>
#include <QString>
#include <memory>

#include "fileio/outputfile.h"
#include "pagesink.h"

class QPainter;
class QPdfWriter;

namespace chronodex::reports {

// Writes the pages into a PDF file as they come. The file appears only when the report is
// complete; a file that cannot be written is an error that names it.
class PdfOutput : public PageSink {
public:
    explicit PdfOutput(QString fileName);
    ~PdfOutput() override;

    // The file name proposed when a report is saved: its title and, for a report over a
    // period, the period's dates, year first so that the files sort by date ("Heures
    // originales 2026-12-07 au 2026-12-20.pdf"). Characters a file name cannot hold become "-".
    static QString suggestedFileName(const QString& title, const QDate& first, const QDate& last);

    void begin(const PageFormat& format) override;
    bool addPage(Page page) override;
    void end() override;
    bool failed() const { return m_failed; }
    // Why the file could not be written (the operation, the file and the reason), when it failed.
    const QString& reason() const { return m_reason; }
    const QString& fileName() const { return m_fileName; }

private:
    void fail(const QString& reason);

    QString m_fileName;
    bool m_failed = false;
    QString m_reason;
    std::unique_ptr<fileio::OutputFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<class PagePainter> m_painterOfPages;
    int m_pages = 0;
};

}  // namespace chronodex::reports
