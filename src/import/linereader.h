#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace chronodex::import {

// Reads a device's lines in large blocks and hands each out without its line end, as a view
// that stays valid until the next call: a line costs no allocation. A line ends with LF, with
// CR LF (any CRs before an LF belong to the line end) or with a CR alone, as files saved by
// older systems end their lines. A line is at most `maxLine` bytes: a longer one (a file that
// holds no lines, such as /dev/zero or a binary file) ends the reading at once, holding no more
// than a block and twice the limit.
class LineReader {
public:
    static constexpr qsizetype kDefaultMaxLine = 64 * 1024;

    explicit LineReader(QIODevice& device, qsizetype blockSize = 1 << 20,
                        qsizetype maxLine = kDefaultMaxLine);

    // The next line; false at the end of the device, when it cannot be read (see failed()) or
    // when the next line is longer than allowed (see tooLong()).
    bool next(QByteArrayView* line);
    bool failed() const { return m_failed; }
    bool tooLong() const { return m_tooLong; }
    qsizetype maxLine() const { return m_maxLine; }

private:
    bool fill();
    bool refuseLine();

    QIODevice& m_device;
    qsizetype m_blockSize;
    qsizetype m_maxLine;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_tooLong = false;
};

}  // namespace chronodex::import
