#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>

#include "pagemodel.h"

class QPainter;

namespace chronodex::reports {

// Paints pages of the page model on any device (screen, printer, PDF) at a given scale; the
// one place where the model becomes ink, so that preview, paper and PDF agree. Texts are drawn
// as glyph runs kept per font and text: a report repeats the same times, numbers and names on
// thousands of pages, and shaping each again would cost more than all the rest.
class PagePainter {
public:
    explicit PagePainter(const PageFormat& format);

    // `pixelsPerMm` device pixels per millimetre; the paper's top left at `origin`.
    void paint(QPainter& painter, const Page& page, double pixelsPerMm, QPointF origin = {}) const;

    // The font of a spec at its printed size (for checks of the glyphs a report uses).
    static QFont fontOf(const FontSpec& spec);

private:
    struct FontCache {
        QRawFont raw;
        double ascent = 0;
        double descent = 0;
        QHash<QString, QGlyphRun> runs;
    };
    void prepareFonts(double pixelsPerMm) const;
    const QGlyphRun& glyphRun(int font, const QString& text) const;

    PageFormat m_format;
    mutable double m_preparedScale = 0;
    mutable QList<FontCache> m_fonts;
};

}  // namespace chronodex::reports
