#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace chronodex::reports {

// A font of the report items. Reports name Arial; Liberation Sans has its metrics.
struct FontSpec {
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

enum class Align : quint8 { Left, Center, Right };

// One positioned item of a laid-out page; positions in millimetres from the paper's top left.
struct PageItem {
    enum class Kind : quint8 { Text, CheckBox, Rule };
    Kind kind = Kind::Text;
    Align align = Align::Left;
    bool checked = false;
    quint8 font = 0;  // index into the page model's fonts
    QRectF rect;
    QString text;
};

struct Page {
    int number = 0;
    QList<PageItem> items;

    // The texts in reading order: one line per row of items (top to bottom, then left to right),
    // items of a row joined by a tab, check boxes as "[x]" or "[ ]", rules as a line of dashes.
    QStringList readingLines() const;
    // The texts of the text items alone, in reading order.
    QStringList texts() const;
};

// Paper and margins in millimetres; letter paper unless a report says otherwise.
struct PageSetup {
    bool landscape = false;
    double paperWidth = 215.9;
    double paperHeight = 279.4;
    double marginLeft = 6.35;
    double marginTop = 6.35;
    double marginRight = 6.35;
    double marginBottom = 6.35;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
    double printableWidth() const { return width() - marginLeft - marginRight; }
    double printableHeight() const { return height() - marginTop - marginBottom; }
};

// What every page of one report shares.
struct PageFormat {
    PageSetup setup;
    QList<FontSpec> fonts;
};

// Pages are kept as compact bytes where many are held at once (the preview of a long report).
QByteArray encodePage(const Page& page);
Page decodePage(const QByteArray& bytes);

}  // namespace chronodex::reports
