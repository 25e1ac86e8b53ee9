#include "pagepainter.h"

#include <QPaintDevice>
#include <QPainter>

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

void PagePainter::paint(QPainter& painter, const Page& page, double ppm, QPointF origin) const {
    // Fonts sized so that a point prints as 1/72 inch at this scale on this device.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    QList<QFont> fonts;
    for (const FontSpec& spec : m_format.fonts) {
        QFont font = fontOf(spec);
        font.setPointSizeF(spec.pointSize * ppm * 25.4 / dpi);
        fonts.append(font);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, 0.2 * ppm));
    painter.setPen(pen);
    int currentFont = -1;
    for (const PageItem& item : page.items) {
        const QRectF r(origin.x() + item.rect.x() * ppm, origin.y() + item.rect.y() * ppm,
                       item.rect.width() * ppm, item.rect.height() * ppm);
        switch (item.kind) {
            case PageItem::Kind::Rule:
                painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
                break;
            case PageItem::Kind::CheckBox: {
                const double side = std::min(r.width(), r.height());
                const QRectF box(r.left(), r.top(), side, side);
                painter.drawRect(box);
                if (item.checked) {
                    const double m = side * 0.2;
                    painter.drawLine(box.topLeft() + QPointF(m, m), box.bottomRight() - QPointF(m, m));
                    painter.drawLine(box.topRight() + QPointF(-m, m), box.bottomLeft() + QPointF(m, -m));
                }
                break;
            }
            case PageItem::Kind::Text: {
                if (item.text.isEmpty())
                    break;
                if (item.font != currentFont && item.font < fonts.size()) {
                    painter.setFont(fonts[item.font]);
                    currentFont = item.font;
                }
                const int align = item.align == Align::Right    ? Qt::AlignRight
                                  : item.align == Align::Center ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
                painter.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                                 item.text);
                break;
            }
        }
    }
    painter.restore();
}

}  // namespace chronodex::reports
