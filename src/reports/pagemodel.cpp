/*
 * Turns a laid-out page into text in reading order and into compact bytes and back. Both text
 * views sort the items by position first, since their stored order need not follow the layout. The
 * encoder and decoder mirror each other field by field, so a change to one needs the same change
 * in the other.
 */
#include "pagemodel.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace chronodex::reports {

namespace {

// Items whose tops lie within this distance read as one line.
constexpr double kLineTolerance = 0.8;

// The pointers refer to the page's own items and hold only while that list is unchanged. Items at
// the same position keep their stored order, as the sort is stable.
QList<const PageItem*> inReadingOrder(const Page& page) {
    QList<const PageItem*> items;
    items.reserve(page.items.size());
    for (const PageItem& item : page.items)
        items.append(&item);
    std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > kLineTolerance)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return items;
}

QString itemText(const PageItem& item) {
    switch (item.kind) {
        case PageItem::Kind::CheckBox:
            return item.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
        case PageItem::Kind::Rule:
            return QStringLiteral("----------");
        case PageItem::Kind::Text:
            break;
    }
    return item.text;
}

}  // namespace

QStringList Page::readingLines() const {
    QStringList lines;
    QStringList line;
    double lineTop = 0;
    bool open = false;
    for (const PageItem* item : inReadingOrder(*this)) {
        const QString text = itemText(*item);
        if (text.isEmpty())
            continue;
        // Measured from the line's first item, so small steps do not add up: after tops of 10.0
        // and 10.6, one at 11.2 starts a new line.
        if (open && std::abs(item->rect.top() - lineTop) > kLineTolerance) {
            lines.append(line.join(QLatin1Char('\t')));
            line.clear();
            open = false;
        }
        if (!open)
            lineTop = item->rect.top();
        open = true;
        line.append(text);
    }
    // The loop stores a line only when the next one begins, so the last is added here.
    if (open)
        lines.append(line.join(QLatin1Char('\t')));
    return lines;
}

QStringList Page::texts() const {
    QStringList out;
    for (const PageItem* item : inReadingOrder(*this))
        if (item->kind == PageItem::Kind::Text && !item->text.isEmpty())
            out.append(item->text);
    return out;
}

QByteArray encodePage(const Page& page) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(page.number) << qint32(page.items.size());
    for (const PageItem& item : page.items) {
        out << quint8(item.kind) << quint8(item.align) << item.checked << item.font;
        // Coordinates are narrowed to float to save space, so a decoded page can differ from the
        // original by a tiny rounding.
        out << float(item.rect.x()) << float(item.rect.y()) << float(item.rect.width())
            << float(item.rect.height()) << item.text;
    }
    return qCompress(bytes, 1);
}

Page decodePage(const QByteArray& compressed) {
    // Data that cannot be uncompressed gives an empty array; both numbers then read as 0 and the
    // result is page 0 without items.
    const QByteArray bytes = qUncompress(compressed);
    QDataStream in(bytes);
    Page page;
    qint32 number = 0, count = 0;
    in >> number >> count;
    page.number = number;
    page.items.resize(std::max(0, count));
    for (PageItem& item : page.items) {
        quint8 kind = 0, align = 0;
        float x = 0, y = 0, w = 0, h = 0;
        in >> kind >> align >> item.checked >> item.font >> x >> y >> w >> h >> item.text;
        item.kind = PageItem::Kind(kind);
        item.align = Align(align);
        item.rect = QRectF(x, y, w, h);
    }
    return page;
}

}  // namespace chronodex::reports
