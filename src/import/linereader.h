#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

namespace chronodex::import {

// Reads a device's lines in large blocks and hands each out without its line end, as a view
// that stays valid until the next call: a line costs no allocation. A line ends with LF, with
// CR LF (any CRs before an LF belong to the line end) or with a CR alone, as files saved by
// older systems end their lines.
class LineReader {
public:
    explicit LineReader(QIODevice& device, qsizetype blockSize = 1 << 20);

    // The next line; false at the end of the device or when it cannot be read (see failed()).
    bool next(QByteArrayView* line);
    bool failed() const { return m_failed; }

private:
    bool fill();

    QIODevice& m_device;
    qsizetype m_blockSize;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

}  // namespace chronodex::import
