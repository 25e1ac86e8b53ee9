#pragma once

#include <QByteArray>

#include <memory>

namespace chronodex::backup {

// One block of a file's data in its archive form: the 4-byte length that precedes it
// (> 0: a complete zlib stream, < 0: the bytes as they are) and the bytes that follow.
struct ArchiveBlock {
    qint32 length = 0;
    QByteArray bytes;
    int rawSize = 0;
    bool failed = false;  // zlib refused to compress; the run reports a compression error
};

// Compresses blocks one by one, each as a stream of its own (window 15, memory level 8, default
// strategy, one call with finish). The zlib state is reset between blocks instead of made anew,
// which gives the same bytes without the cost of a fresh allocation per block.
class BlockCompressor {
public:
    explicit BlockCompressor(int zlibLevel);
    ~BlockCompressor();
    BlockCompressor(const BlockCompressor&) = delete;
    BlockCompressor& operator=(const BlockCompressor&) = delete;

    int level() const { return m_level; }
    // A block whose compressed form does not fit in the block size is stored as it is.
    ArchiveBlock compress(const QByteArray& raw);

private:
    struct State;
    int m_level;
    std::unique_ptr<State> m_state;
};

// Inflates one compressed block into at most the block size.
class BlockInflater {
public:
    enum class Result { Ok, Invalid, Failed };

    BlockInflater();
    ~BlockInflater();
    BlockInflater(const BlockInflater&) = delete;
    BlockInflater& operator=(const BlockInflater&) = delete;

    // Invalid: not one complete zlib stream, or it would inflate beyond the block size.
    // Failed: zlib itself could not work (memory).
    Result inflate(const QByteArray& compressed, QByteArray& out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace chronodex::backup
