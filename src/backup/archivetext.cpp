/*
 * Converts texts to and from archive bytes: one byte per character where Windows-1252 has them
 * all, UTF-8 for the whole text otherwise. decode() tries UTF-8 first when a high byte occurs.
 * Both directions use the same table for 0x80 to 0x9F.
 */
#include "archivetext.h"

#include <QStringDecoder>

#include <array>

namespace chronodex::backup {

namespace ArchiveText {
namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the five bytes that Windows-1252 leaves undefined.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the Windows-1252 byte, or -1 if there is none: U+20AC is entry 0 and gives 0x80, while
// U+0085 gives -1.
int byteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(kHighControls.size()); ++i) {
        if (kHighControls[i] == c && c != 0)
            return 0x80 + i;
    }
    return -1;
}

}  // namespace

QByteArray encode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const int b = byteOf(ch.unicode());
        // One such character switches the whole text and drops the bytes gathered so far, as a mix
        // of encodings could not be decoded.
        if (b < 0)
            return text.toUtf8();
        out.append(char(b));
    }
    return out;
}

QString decode(const QByteArray& bytes) {
    bool multiByte = false;
    for (const char c : bytes) {
        if (uchar(c) >= 0x80) {
            multiByte = true;
            break;
        }
    }
    if (multiByte) {
        // Stateless makes a sequence cut off at the end an error. Bytes C3 A9 decode here to é; a
        // lone E9 fails and becomes é through the loop below.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b >= 0x80 && b < 0xA0)
            out.append(QChar(kHighControls[b - 0x80] ? kHighControls[b - 0x80] : char16_t(b)));
        else
            out.append(QChar(b));
    }
    return out;
}

}  // namespace ArchiveText

}  // namespace chronodex::backup
