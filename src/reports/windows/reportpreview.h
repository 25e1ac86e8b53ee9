#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/languagerecords.h"
#include "reports/pagestore.h"
#include "reports/reportjob.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace chronodex::reports {

class PageView;

// The preview of a report: its pages as they are laid out (the first one shows as soon as it is
// ready), page navigation, zoom, printing and saving as PDF. While the layout runs a progress
// bar and a stop button show; closing the window stops it.
class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class Zoom { PageWidth, WholePage, Percent50, Percent75, Percent100, Percent150, Percent200 };

    // Takes the page store and the job that fills it; starts the job. Its buttons, tips and the
    // dialogs it opens speak `language`.
    ReportPreview(std::unique_ptr<PageStore> store, std::unique_ptr<ReportJob> job, QWidget* parent = nullptr,
                  core::ReportLanguage language = core::ReportLanguage::French);
    core::ReportLanguage language() const { return m_language; }
    // A text of the preview in its language.
    QString text(const char* french, const char* english) const {
        return core::engineText(m_language, french, english);
    }
    ~ReportPreview() override;

    int currentPage() const { return m_current; }  // 0-based
    int pageCount() const;
    bool layoutRunning() const;
    // The layout has ended and the window shows its outcome.
    bool layoutDone() const { return m_done; }
    PageView* pageView() const { return m_view; }
    PageStore& store() { return *m_store; }
    ReportJob& job() { return *m_job; }
    QString pageText() const;

    void showPage(int index);
    void setZoom(Zoom zoom);
    void stopLayout();
    // Writes every page into a PDF file; false (and why) when it cannot be written.
    bool saveAsPdf(const QString& fileName, QString* reason);
    // The file name "Enregistrer en PDF" proposes (PdfOutput::suggestedFileName).
    void setPdfName(const QString& fileName) { m_pdfName = fileName; }
    const QString& pdfName() const { return m_pdfName; }
    // A further output beside printing and PDF, offered once every page is laid out: the
    // Acomba export prints its report to its text file this way. Returns the button.
    QPushButton* addOutput(const QString& text, const QString& tip, std::function<void()> write);

signals:
    void layoutEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onPagesAdded(int count);
    void onProgress(qint64 done, qint64 total);
    void onFinished();
    void updateControls();
    void applyZoom();
    void printClicked();
    void pdfClicked();

    std::unique_ptr<PageStore> m_store;
    std::unique_ptr<ReportJob> m_job;
    core::ReportLanguage m_language;
    int m_current = -1;
    bool m_done = false;
    Zoom m_zoom = Zoom::PageWidth;

    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    QLabel* m_pageLabel;
    QComboBox* m_zoomBox;
    QPushButton* m_print;
    QPushButton* m_pdf;
    QList<QPushButton*> m_outputs;
    QString m_pdfName;
    QHBoxLayout* m_bar;
    QProgressBar* m_progress;
    QPushButton* m_stop;
    QLabel* m_notice;
    QScrollArea* m_scroll;
    PageView* m_view;
};

}  // namespace chronodex::reports
