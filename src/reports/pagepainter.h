#pragma once

#include <QFont>
#include <QList>

#include "pagemodel.h"

class QPainter;

namespace chronodex::reports {

// Paints pages of the page model on any device (screen, printer, PDF) at a given scale; the
// one place where the model becomes ink, so that preview, paper and PDF agree.
class PagePainter {
public:
    explicit PagePainter(const PageFormat& format);

    // `pixelsPerMm` device pixels per millimetre; the paper's top left at `origin`.
    void paint(QPainter& painter, const Page& page, double pixelsPerMm, QPointF origin = {}) const;

    // The font of a spec at its printed size (for checks of the glyphs a report uses).
    static QFont fontOf(const FontSpec& spec);

private:
    PageFormat m_format;
};

}  // namespace chronodex::reports
