/*
 * Turns pages measured in millimetres into strokes and glyphs in device pixels. Painting first
 * fits the fonts to the scale, then walks the items once, gathering strokes into one path and
 * glyphs into one batch per font, and draws the path before the batches. Laid-out texts are kept
 * from page to page in mutable caches, so a const painter still changes state and belongs to one
 * thread at a time.
 */
#include "pagepainter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace chronodex::reports {

PagePainter::PagePainter(const PageFormat& format) : m_format(format) {}

QFont PagePainter::fontOf(const FontSpec& spec) {
    QFont font(spec.family);
    font.setPointSizeF(spec.pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Ascents, advances and kept runs are in pixels of one scale, so a new scale rebuilds the fonts
// and drops their runs. At 600 dots per inch (23.62 pixels per mm) an 8 point font gets 8 * 25.4 /
// 72 * 23.62, about 66.7 pixels.
void PagePainter::prepareFonts(double ppm) const {
    if (ppm == m_preparedScale && m_fonts.size() == m_format.fonts.size())
        return;
    m_preparedScale = ppm;
    m_fonts.clear();
    for (const FontSpec& spec : m_format.fonts) {
        FontCache cache;
        cache.raw = QRawFont::fromFont(fontOf(spec));
        // A point is 1/72 inch on paper, whatever the device.
        cache.raw.setPixelSize(spec.pointSize * 25.4 / 72.0 * ppm);
        cache.ascent = cache.raw.ascent();
        cache.descent = cache.raw.descent();
        m_fonts.append(std::move(cache));
    }
}

// The reference points into the font's hash: use it before asking for another run, since an insert
// or the clearing below can invalidate it.
const QGlyphRun& PagePainter::glyphRun(int font, const QString& text) const {
    FontCache& cache = m_fonts[font];
    auto found = cache.runs.find(text);
    if (found != cache.runs.end())
        return *found;
    if (cache.runs.size() > 50000)
        cache.runs.clear();  // memory stays bounded on reports of unique texts
    const QList<quint32> glyphs = cache.raw.glyphIndexesForString(text);
    const QList<QPointF> advances = cache.raw.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    QPointF pen;
    // A glyph starts where the advances before it end: advances 30, 20 and 25 give positions 0, 30
    // and 50 and leave the pen at 75, the width.
    for (const QPointF& advance : advances) {
        positions.append(pen);
        pen += advance;
    }
    QGlyphRun run;
    run.setRawFont(cache.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // The baseline is at y = 0. paint reads the text's width back from this rectangle to align it.
    run.setBoundingRect(QRectF(0, -cache.ascent, pen.x(), cache.ascent + cache.descent));
    return *cache.runs.insert(text, run);
}

void PagePainter::paint(QPainter& painter, const Page& page, double ppm, QPointF origin) const {
    prepareFonts(ppm);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    // Lines are 0.2 mm wide but at least one pixel: at 3.78 pixels per mm, 0.76 is raised to 1.
    pen.setWidthF(std::max(1.0, 0.2 * ppm));
    painter.setPen(pen);
    struct Batch {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    QList<Batch> batches(m_fonts.size());
    QPainterPath lines;  // rules and boxes, drawn at once like the texts
    for (const PageItem& item : page.items) {
        const QRectF r(origin.x() + item.rect.x() * ppm, origin.y() + item.rect.y() * ppm,
                       item.rect.width() * ppm, item.rect.height() * ppm);
        switch (item.kind) {
            case PageItem::Kind::Rule:
                lines.moveTo(r.left(), r.top());
                lines.lineTo(r.right(), r.top());
                break;
            case PageItem::Kind::CheckBox: {
                // The box is a square of the shorter side at the top left: a 6 by 4 mm item gives
                // 4 by 4.
                const double side = std::min(r.width(), r.height());
                const QRectF box(r.left(), r.top(), side, side);
                lines.addRect(box);
                if (item.checked) {
                    const double m = side * 0.2;
                    lines.moveTo(box.topLeft() + QPointF(m, m));
                    lines.lineTo(box.bottomRight() - QPointF(m, m));
                    lines.moveTo(box.topRight() + QPointF(-m, m));
                    lines.lineTo(box.bottomLeft() + QPointF(m, -m));
                }
                break;
            }
            case PageItem::Kind::Text: {
                // This break leaves the switch, so the item is skipped and the page goes on.
                if (item.text.isEmpty() || item.font >= m_fonts.size())
                    break;
                const FontCache& font = m_fonts[item.font];
                const QGlyphRun& run = glyphRun(item.font, item.text);
                const double width = run.boundingRect().width();
                // Nothing is clipped: a text wider than its rectangle runs out on the side away
                // from its alignment, or on both when centred.
                const double x = item.align == Align::Right    ? r.right() - width
                                 : item.align == Align::Center ? r.left() + (r.width() - width) / 2
                                                               : r.left();
                // Centres the text's height on the rectangle by its baseline: height 60, ascent 30
                // and descent 10 put it 40 below the top, leaving 10 above and below.
                const QPointF at(x, r.top() + (r.height() + font.ascent - font.descent) / 2);
                Batch& batch = batches[item.font];
                batch.glyphs += run.glyphIndexes();
                for (const QPointF& p : run.positions())
                    batch.positions.append(at + p);
                break;
            }
        }
    }
    // The caller's painter may carry a brush, which would fill the check boxes.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lines);
    // One run per font and page: a device such as the PDF writer pays per run, not per glyph.
    for (int f = 0; f < batches.size(); ++f) {
        if (batches[f].glyphs.isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(m_fonts[f].raw);
        run.setGlyphIndexes(batches[f].glyphs);
        run.setPositions(batches[f].positions);
        painter.drawGlyphRun(QPointF(), run);
    }
    painter.restore();
}

}  // namespace chronodex::reports
