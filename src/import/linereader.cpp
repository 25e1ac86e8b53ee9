#include "linereader.h"

#include <cstring>

namespace chronodex::import {

LineReader::LineReader(QIODevice& device, qsizetype blockSize) : m_device(device), m_blockSize(blockSize) {}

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

bool LineReader::next(QByteArrayView* line) {
    for (;;) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        const void* found = m_pos < size ? std::memchr(data + m_pos, '\n', size_t(size - m_pos)) : nullptr;
        if (found || (m_atEnd && m_pos < size)) {
            const qsizetype end = found ? static_cast<const char*>(found) - data : size;
            qsizetype n = end - m_pos;
            while (n > 0 && data[m_pos + n - 1] == '\r')
                --n;
            *line = QByteArrayView(data + m_pos, n);
            m_pos = found ? end + 1 : size;
            return true;
        }
        if (m_atEnd || !fill())
            return false;
    }
}

}  // namespace chronodex::import
