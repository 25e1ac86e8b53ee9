#include "linereader.h"

#include <cstring>

namespace chronodex::import {

LineReader::LineReader(QIODevice& device, qsizetype blockSize, qsizetype maxLine)
    : m_device(device), m_blockSize(blockSize), m_maxLine(maxLine) {}

bool LineReader::fill() {
    // Keep the unread tail at the front, then append a block.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + m_blockSize);
    const qint64 got = m_device.read(m_buffer.data() + kept, m_blockSize);
    m_buffer.resize(kept + qMax<qint64>(got, 0));
    if (got < 0)
        m_failed = true;
    else if (got == 0)
        m_atEnd = true;
    return got >= 0;
}

bool LineReader::refuseLine() {
    m_tooLong = true;
    m_buffer.clear();
    m_pos = 0;
    return false;
}

bool LineReader::next(QByteArrayView* line) {
    if (m_tooLong)
        return false;
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        const qsizetype rest = size - m_pos;
        // Lines end with LF nearly always: find it first, then look for a CR before it.
        const void* lf = rest > 0 ? std::memchr(data + m_pos, '\n', size_t(rest)) : nullptr;
        const qsizetype lfAt = lf ? static_cast<const char*>(lf) - data : size;
        const void* cr = lfAt > m_pos ? std::memchr(data + m_pos, '\r', size_t(lfAt - m_pos)) : nullptr;
        if (cr) {
            const qsizetype crAt = static_cast<const char*>(cr) - data;
            // CRs up to an LF end the line together with it; otherwise the first CR ends it.
            qsizetype after = crAt;
            while (after < size && data[after] == '\r')
                ++after;
            if (crAt - m_pos > m_maxLine)
                return refuseLine();
            if (after == size && !m_atEnd) {
                // The run of CRs reaches the end of what is read: an LF may follow.
                if (after - crAt > m_maxLine)
                    return refuseLine();  // CRs without end hold no line either
                if (!fill())
                    return false;
                continue;
            }
            *line = QByteArrayView(data + m_pos, crAt - m_pos);
            m_pos = after < size && data[after] == '\n' ? after + 1 : crAt + 1;
            return true;
        }
        if (lfAt - m_pos > m_maxLine)
            return refuseLine();
        if (lf || (m_atEnd && rest > 0)) {
            *line = QByteArrayView(data + m_pos, lfAt - m_pos);
            m_pos = lf ? lfAt + 1 : size;
            return true;
        }
        if (m_atEnd || !fill())
            return false;
    }
}

}  // namespace chronodex::import
