/*
 * Shows one laid-out page at a zoom given in pixels per millimetre. A new page or scale first
 * fixes the widget's size, then asks for a repaint, and painting reads the same stored format and
 * scale, so the size and the drawing agree.
 */
#include "pageview.h"

#include <QPainter>

#include "reports/pagepainter.h"

namespace chronodex::reports {

namespace {
constexpr int kDesk = 12;  // pixels of desk around the paper
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    resizeToPage();
}

void PageView::setPage(const PageFormat& format, const Page& page) {
    m_format = format;
    m_page = page;
    resizeToPage();
    update();
}

void PageView::setScale(double pixelsPerMm) {
    m_scale = pixelsPerMm;
    resizeToPage();
    update();
}

void PageView::resizeToPage() {
    const PageSetup& s = m_format.setup;
    // A width of 210 mm at 3 pixels per mm gives 630 + 24 = 654 pixels.
    setFixedSize(int(s.width() * m_scale) + 2 * kDesk, int(s.height() * m_scale) + 2 * kDesk);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PageSetup& s = m_format.setup;
    const QRectF paper(kDesk, kDesk, s.width() * m_scale, s.height() * m_scale);
    // The shadow goes first; the paper then covers all but a 3-pixel strip at the right and
    // bottom.
    painter.fillRect(paper.translated(3, 3), QColor(70, 70, 70));
    painter.fillRect(paper, Qt::white);
    PagePainter(m_format).paint(painter, m_page, m_scale, paper.topLeft());
}

}  // namespace chronodex::reports
