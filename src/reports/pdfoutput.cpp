/*
 * Paints the pages of a report into a PDF as the layout delivers them. The start of the report
 * stacks three objects, the output file, the PDF writer on it and the painter on the writer; pages
 * are then painted one by one, and the end closes the painter and commits the file. The first
 * failure sets a flag that makes further pages be refused and the end do nothing.
 */
#include "pdfoutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "pagepainter.h"

namespace chronodex::reports {

QString PdfOutput::suggestedFileName(const QString& title, const QDate& first, const QDate& last) {
    QString name = title.simplified();
    for (QChar& c : name)
        if (QStringView(u"/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('-');
    if (name.isEmpty())
        name = QStringLiteral("Rapport");
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // A one-day period shows its date once; if either date is invalid, the name carries no dates.
    if (first.isValid() && last.isValid())
        name += first == last ? QStringLiteral(" %1").arg(first.toString(iso))
                              : QStringLiteral(" %1 au %2").arg(first.toString(iso), last.toString(iso));
    return name + QStringLiteral(".pdf");
}

namespace {
constexpr int kResolution = 600;
}

PdfOutput::PdfOutput(QString fileName) : m_fileName(std::move(fileName)) {}

PdfOutput::~PdfOutput() {
    // A report stopped midway arrives here with the painter still active. It is ended while the
    // writer and the file under it still exist, and nothing is committed.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PdfOutput::begin(const PageFormat& format) {
    PageSink::begin(format);
#if defined(__GLIBC__)
    // The PDF writer reads each page's content back in large blocks; served from the heap
    // instead of fresh mappings, they cost no page faults (a third of the writing time).
    static const bool heapForLargeBlocks = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1;
    Q_UNUSED(heapForLargeBlocks);
#endif
    m_file = std::make_unique<fileio::OutputFile>(m_fileName);
    if (!m_file->open()) {
        fail(m_file->errorString());
        return;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(kResolution);
    m_writer->setCreator(QStringLiteral("Chronodex"));
    const PageSetup& s = format.setup;
    // Zero margins, because the page model already counts its positions from the paper's corner.
    m_writer->setPageLayout(QPageLayout(QPageSize(QSizeF(s.paperWidth, s.paperHeight), QPageSize::Millimeter),
                                        s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get()))
        fail(QStringLiteral("impossible de produire le PDF dans ce fichier"));
}

bool PdfOutput::addPage(Page page) {
    if (m_failed)
        return false;
    // Beginning to paint opens the first page, so a new one is asked for from the second page on.
    if (m_pages++ > 0 && !m_writer->newPage()) {
        fail(m_file->errorString());
        return false;
    }
    // Kept for the whole report, so that its cached glyph runs serve all the pages.
    if (!m_painterOfPages)
        m_painterOfPages = std::make_unique<PagePainter>(format());
    // 600 dots per inch over 25.4 mm is about 23.6 dots per millimetre.
    m_painterOfPages->paint(*m_painter, page, kResolution / 25.4);
    return true;
}

void PdfOutput::end() {
    if (m_failed)
        return;
    // Ending the painter makes the writer put out the rest of the PDF, so it comes before the
    // check for write errors and the commit.
    m_painter->end();
    if (m_file->failed() || !m_file->commit())
        fail(m_file->errorString());
}

void PdfOutput::fail(const QString& reason) {
    m_failed = true;
    m_reason = reason;
}

}  // namespace chronodex::reports
