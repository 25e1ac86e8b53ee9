/*
 * Compresses and inflates single blocks, each object keeping one zlib stream that it resets before
 * every block. compress() falls back to the raw bytes when deflating gains too little, and the
 * sign of the length records which form follows. inflate() accepts just a complete stream of at
 * most one block. The stream is mutable state without a lock, so an object must serve one thread
 * at a time.
 */
#include "blockcodec.h"

#include "archiveformat.h"

#include <zlib.h>

namespace chronodex::backup {

struct BlockCompressor::State {
    z_stream stream{};
    bool ready = false;
};

BlockCompressor::BlockCompressor(int zlibLevel) : m_level(zlibLevel), m_state(std::make_unique<State>()) {
    // If this fails, ready stays false: compress() then marks its blocks as failed and the
    // destructor skips deflateEnd().
    m_state->ready = deflateInit2(&m_state->stream, zlibLevel, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

BlockCompressor::~BlockCompressor() {
    if (m_state->ready)
        deflateEnd(&m_state->stream);
}

ArchiveBlock BlockCompressor::compress(const QByteArray& raw) {
    ArchiveBlock block;
    block.rawSize = int(raw.size());
    if (!m_state->ready || deflateReset(&m_state->stream) != Z_OK) {
        block.failed = true;
        return block;
    }
    // The buffer is exactly one block long, so running out of room is itself the test for data not
    // worth compressing.
    QByteArray out(ArchiveFormat::kBlockSize, Qt::Uninitialized);
    z_stream& s = m_state->stream;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    if (rc == Z_STREAM_END) {
        out.truncate(int(s.total_out));
        block.length = qint32(out.size());
        block.bytes = out;
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
        // The output filled up before the stream ended. A full block that does not shrink is
        // stored with length -16384.
        block.length = -qint32(raw.size());
        block.bytes = raw;
    } else {
        block.failed = true;
    }
    return block;
}

struct BlockInflater::State {
    z_stream stream{};
    bool ready = false;
};

BlockInflater::BlockInflater() : m_state(std::make_unique<State>()) {
    m_state->ready = inflateInit(&m_state->stream) == Z_OK;
}

BlockInflater::~BlockInflater() {
    if (m_state->ready)
        inflateEnd(&m_state->stream);
}

// The content of `out` counts just when the result is Ok; otherwise it may be left at full block
// size with partial data.
BlockInflater::Result BlockInflater::inflate(const QByteArray& compressed, QByteArray& out) {
    if (!m_state->ready || inflateReset(&m_state->stream) != Z_OK)
        return Result::Failed;
    out.resize(ArchiveFormat::kBlockSize);
    z_stream& s = m_state->stream;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    s.avail_in = uInt(compressed.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    int rc = ::inflate(&s, Z_NO_FLUSH);
    if (rc == Z_OK && s.avail_out == 0) {
        // The output is full: the stream may still end here, or it holds more than a block.
        char probe = 0;
        // One spare byte separates the cases: a stream of exactly 16384 bytes ends without
        // touching it, while a 16385th byte fills it and makes the block Invalid.
        s.next_out = reinterpret_cast<Bytef*>(&probe);
        s.avail_out = 1;
        rc = ::inflate(&s, Z_NO_FLUSH);
        if (s.avail_out == 0)
            return Result::Invalid;
    }
    if (rc == Z_MEM_ERROR)
        return Result::Failed;
    // Z_OK here means that the input ran out before the stream ended, so a cut block is Invalid
    // like a corrupt one.
    if (rc != Z_STREAM_END)
        return Result::Invalid;
    out.truncate(int(s.total_out));
    return Result::Ok;
}

}  // namespace chronodex::backup
