/*
 * Shows a report while it is still being laid out. The job fills the page store; the store's
 * signal brings up the first page, and the job's signals move the progress bar and settle the
 * final state. Navigation goes through showPage and zoom through applyZoom, while updateControls
 * derives the buttons and the page label from the store and the current page. Printing and PDF
 * read the stored pages; they and the added outputs wait until the store is complete. Stopping
 * shuts the store and cancels the job, and the destructor does the same before it waits for the
 * job.
 */
#include "reportpreview.h"

#include "hostwindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "pageview.h"
#include "reportprinting.h"
#include "reports/pdfoutput.h"
#include "ui/frenchtranslations.h"
#include "ui/prompts.h"

namespace chronodex::reports {

namespace {

QToolButton* navButton(QWidget* parent, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

ReportPreview::ReportPreview(std::unique_ptr<PageStore> store, std::unique_ptr<ReportJob> job,
                             QWidget* parent, core::ReportLanguage language)
    : QWidget(parent), m_store(std::move(store)), m_job(std::move(job)), m_language(language) {
    auto* bar = new QHBoxLayout;
    m_bar = bar;
    m_first = navButton(this, QStringLiteral("|<"), text("Première page (Début)", "First page (Home)"));
    m_prior =
        navButton(this, QStringLiteral("<"), text("Page précédente (Page préc.)", "Previous page (Page Up)"));
    m_next =
        navButton(this, QStringLiteral(">"), text("Page suivante (Page suiv.)", "Next page (Page Down)"));
    m_last = navButton(this, QStringLiteral(">|"), text("Dernière page (Fin)", "Last page (End)"));
    m_pageLabel = new QLabel(this);
    m_zoomBox = new QComboBox(this);
    // The entries stand in the order of the Zoom enum, because the connection below casts the
    // index straight to Zoom: index 2 is Percent50.
    m_zoomBox->addItems({text("Largeur de page", "Page width"), text("Page entière", "Whole page"),
                         text("50 %", "50%"), text("75 %", "75%"), text("100 %", "100%"),
                         text("150 %", "150%"), text("200 %", "200%")});
    m_print = new QPushButton(text("&Imprimer...", "&Print..."), this);
    m_pdf = new QPushButton(text("&Enregistrer en PDF...", "&Save as PDF..."), this);
    auto* close = new QPushButton(text("&Fermer", "&Close"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_first, m_prior, m_pageLabel, m_next, m_last})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(text("Zoom :", "Zoom:"), this));
    bar->addWidget(m_zoomBox);
    bar->addSpacing(16);
    bar->addWidget(m_print);
    bar->addWidget(m_pdf);
    bar->addStretch();
    m_progress = new QProgressBar(this);
    m_progress->setFormat(text("Mise en page : %v / %m lignes", "Layout: %v / %m rows"));
    m_progress->setMaximumWidth(320);
    m_stop = new QPushButton(text("&Arrêter", "&Stop"), this);
    m_notice = new QLabel(this);
    bar->addWidget(m_notice);
    bar->addWidget(m_progress);
    bar->addWidget(m_stop);
    bar->addWidget(close);

    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    // The view is made without a parent; setWidget hands it to the scroll area, which then owns
    // it.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    setFocusPolicy(Qt::StrongFocus);

    // Connected after the widgets exist: filling the zoom box already changed its index, and
    // setZoom would have used m_scroll and m_view before they were set.
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this, [this](int i) { setZoom(Zoom(i)); });
    connect(m_print, &QPushButton::clicked, this, &ReportPreview::printClicked);
    connect(m_pdf, &QPushButton::clicked, this, &ReportPreview::pdfClicked);
    connect(m_stop, &QPushButton::clicked, this, &ReportPreview::stopLayout);
    connect(close, &QPushButton::clicked, this, [this] { closeHostWindow(this); });
    connect(m_store.get(), &PageStore::pagesAdded, this, &ReportPreview::onPagesAdded);
    connect(m_job.get(), &ReportJob::progress, this, &ReportPreview::onProgress);
    connect(m_job.get(), &ReportJob::finished, this, &ReportPreview::onFinished);
    updateControls();
    // Started last, with the signals connected and the controls set, so that no page, progress or
    // end of the job is missed.
    m_job->start();
}

ReportPreview::~ReportPreview() {
    // The job fills the store, so it must have ended before the members go. m_job is declared
    // after m_store and is therefore destroyed first.
    stopLayout();
    m_job->wait();
}

int ReportPreview::pageCount() const {
    return m_store->count();
}

bool ReportPreview::layoutRunning() const {
    return m_job->isRunning();
}

QString ReportPreview::pageText() const {
    const int count = pageCount();
    if (count == 0)
        return text("Mise en page...", "Laying out...");
    // Pages are counted from 1 for the reader, and "+" marks a count that may still grow: on the
    // first of 3 pages stored so far the French text is "Page 1 de 3+".
    return text("Page %1 de %2%3", "Page %1 of %2%3")
        .arg(m_current + 1)
        .arg(count)
        .arg(m_store->complete() ? QString() : QStringLiteral("+"));
}

void ReportPreview::showPage(int index) {
    const int count = pageCount();
    if (count == 0)
        return;
    // Callers may pass an index outside the report: "previous" on the first page gives -1, which
    // becomes 0, and "next" on the last page stays there.
    index = std::clamp(index, 0, count - 1);
    // The same index is not loaded again, which keeps the scroll position. A page number of 0 in
    // the view forces the load even so.
    if (index != m_current || m_view->page().number == 0) {
        m_current = index;
        m_view->setPage(m_store->pageFormat(), m_store->page(index));
        applyZoom();
        m_scroll->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreview::setZoom(Zoom zoom) {
    m_zoom = zoom;
    // Setting the box emits its signal and enters setZoom a second time; the index then matches,
    // so the nesting ends there. m_zoom is set beforehand, so both calls work with the new value.
    if (m_zoomBox->currentIndex() != int(zoom))
        m_zoomBox->setCurrentIndex(int(zoom));
    applyZoom();
}

void ReportPreview::applyZoom() {
    const PageSetup s = m_store->pageFormat().setup;
    // An inch is 25.4 mm: at 96 dpi this gives about 3.78 pixels per millimetre, the scale of 100
    // %.
    const double screenPerMm = logicalDpiX() / 25.4;
    // The room without scroll bars: the viewport's own size depends on whether a scroll bar
    // shows, which depends on the scale about to be chosen. A fit taken from it left the first
    // page a scroll bar too wide until the next page was shown.
    const QSize room = m_scroll->maximumViewportSize() - QSize(24 + 4, 24 + 4);
    const int scrollBar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    double scale = screenPerMm;
    switch (m_zoom) {
        case Zoom::PageWidth:
            // With a room of 700 by 500 pixels and a page of 200 by 250 mm the scale is 3.5; the
            // page would be 875 pixels high and scrolls, so a 20 pixel bar brings the scale down
            // to 3.4.
            scale = room.width() / s.width();
            if (scale * s.height() > room.height())  // the page scrolls: leave room for the bar
                scale = (room.width() - scrollBar) / s.width();
            scale = std::max(1.0, scale);
            break;
        case Zoom::WholePage:
            // The smaller of the two ratios lets both sides fit. The floor of 0.5 keeps the scale
            // positive in a tiny window, where the page may then need scrolling.
            scale = std::max(0.5, std::min(room.width() / s.width(), room.height() / s.height()));
            break;
        case Zoom::Percent50:
            scale = screenPerMm * 0.5;
            break;
        case Zoom::Percent75:
            scale = screenPerMm * 0.75;
            break;
        case Zoom::Percent100:
            // The starting value of `scale` is already the one for 100 %.
            break;
        case Zoom::Percent150:
            scale = screenPerMm * 1.5;
            break;
        case Zoom::Percent200:
            scale = screenPerMm * 2;
            break;
    }
    m_view->setScale(scale);
}

void ReportPreview::stopLayout() {
    // The store is shut before the job is told to cancel. Nothing here waits for the job:
    // onFinished shows the outcome once it ends. The destructor calls this too, so it can run
    // after the layout is over.
    m_store->refuseMore();
    m_job->cancel();
}

void ReportPreview::onPagesAdded(int count) {
    // m_current is -1 until a page has been shown, so the first one appears as soon as it arrives.
    // Later pages refresh the controls and leave the reader on the current page.
    if (m_current < 0 && count > 0)
        showPage(0);
    else
        updateControls();
}

void ReportPreview::onProgress(qint64 done, qint64 total) {
    // QProgressBar counts in int, so larger row counts are cut to INT_MAX instead of overflowing.
    // The maximum goes first because the bar ignores a value beyond its range.
    m_progress->setMaximum(int(std::min<qint64>(total, INT_MAX)));
    m_progress->setValue(int(std::min<qint64>(done, INT_MAX)));
}

void ReportPreview::onFinished() {
    const LayoutResult& r = m_job->result();
    // An error takes precedence over the notice, and a stop that came after the store was complete
    // shows none, since no page is lacking.
    if (r.error)
        ui::showError(this, r.error.message);
    else if (r.cancelled && !m_store->complete())
        m_notice->setText(text("Rapport arrêté : les pages suivantes n'ont pas été préparées.",
                               "Report stopped: the pages after this one were not prepared."));
    // Covers pages that were stored without one being shown yet; with an empty store showPage
    // returns at once.
    if (m_current < 0)
        showPage(0);
    // Set, and the controls refreshed, before the signal goes out, so a listener that asks
    // layoutDone() gets true.
    m_done = true;
    updateControls();
    emit layoutEnded();
}

void ReportPreview::updateControls() {
    const int count = pageCount();
    // The bar and the stop button go as soon as the store is complete, even if the job still
    // counts as running.
    const bool running = layoutRunning() && !m_store->complete();
    m_first->setEnabled(m_current > 0);
    m_prior->setEnabled(m_current > 0);
    // With nothing shown and no pages, m_current + 1 is 0 and not below 0, so this button is off
    // as well.
    m_next->setEnabled(m_current + 1 < count);
    m_last->setEnabled(m_current + 1 < count);
    m_pageLabel->setText(pageText());
    // While the store is incomplete, as after an early stop, no output is offered.
    m_print->setEnabled(m_store->complete());
    m_pdf->setEnabled(m_store->complete());
    for (QPushButton* output : std::as_const(m_outputs))
        output->setEnabled(m_store->complete());
    m_progress->setVisible(running);
    m_stop->setVisible(running);
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            showPage(m_current + 1);
            return;
        case Qt::Key_PageUp:
            showPage(m_current - 1);
            return;
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) {
                showPage(0);
                return;
            }
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) {
                showPage(pageCount() - 1);
                return;
            }
            break;
        case Qt::Key_Escape:
            closeHostWindow(this);
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only these two zooms depend on the window's size; the percentages keep their scale.
    if (m_zoom == Zoom::PageWidth || m_zoom == Zoom::WholePage)
        applyZoom();
}

bool ReportPreview::saveAsPdf(const QString& fileName, QString* reason) {
    PdfOutput pdf(fileName);
    pdf.begin(m_store->pageFormat());
    // Stops at the first page that fails. end() is called in either case, and failed() is asked
    // again after it, so a failure while closing the file counts too.
    for (int i = 0, n = pageCount(); i < n && !pdf.failed(); ++i)
        pdf.addPage(m_store->page(i));
    pdf.end();
    if (pdf.failed() && reason)
        *reason = pdf.reason();
    return !pdf.failed();
}

QPushButton* ReportPreview::addOutput(const QString& text, const QString& tip, std::function<void()> write) {
    // Inside this method `text` is the button's caption and hides the member function of that
    // name.
    auto* button = new QPushButton(text, this);
    button->setToolTip(tip);
    // Placed directly after the PDF button, so of several outputs the one added last stands
    // closest to it.
    m_bar->insertWidget(m_bar->indexOf(m_pdf) + 1, button);
    connect(button, &QPushButton::clicked, this, [write = std::move(write)] { write(); });
    m_outputs.append(button);
    // Gives the new button its state at once: disabled while pages are still being laid out,
    // enabled if the store is already complete.
    updateControls();
    return button;
}

void ReportPreview::printClicked() {
    printStoredPages(*m_store, this, m_language);
}

namespace {

// Where the save dialog opens: the folder of the last report saved in this run, else the
// user's documents.
QString& lastPdfFolder() {
    // One value for all previews of the program, returned by reference so that pdfClicked can
    // assign to it.
    static QString folder;
    return folder;
}

QString pdfFolder() {
    // A remembered folder that no longer exists is passed over; without a documents folder either,
    // the home folder is used.
    if (!lastPdfFolder().isEmpty() && QDir(lastPdfFolder()).exists())
        return lastPdfFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

void ReportPreview::pdfClicked() {
    QString file;
    {
        // The block ends the life of `english` with the file dialog, before the messages further
        // down are shown.
        const ui::QtTextsInEnglish english(m_language == core::ReportLanguage::English);
        const QString name = m_pdfName.isEmpty() ? PdfOutput::suggestedFileName({}, {}, {}) : m_pdfName;
        file = QFileDialog::getSaveFileName(
            this, text("Enregistrer le rapport en PDF", "Save the report as PDF"),
            QDir(pdfFolder()).filePath(name), text("Documents PDF (*.pdf)", "PDF documents (*.pdf)"));
    }
    // The dialog returns an empty name when it is cancelled.
    if (file.isEmpty())
        return;
    QString reason;
    if (!saveAsPdf(file, &reason)) {
        ui::showError(this, text("Le fichier %1 ne peut être écrit : %2", "The file %1 cannot be written: %2")
                                .arg(file, reason));
        return;
    }
    // Remembered after a successful save, so a folder that could not be written is not proposed
    // next time.
    lastPdfFolder() = QFileInfo(file).absolutePath();
    ui::prompts().information(
        this, text("Enregistrer en PDF", "Save as PDF"),
        text("Le rapport est enregistré dans le fichier\n%1", "The report was saved in the file\n%1")
            .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
}

}  // namespace chronodex::reports
