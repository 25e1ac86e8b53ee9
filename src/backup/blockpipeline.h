#pragma once

#include "blockcodec.h"

#include <QByteArray>
#include <QThreadPool>

#include <deque>
#include <future>
#include <memory>

namespace chronodex::backup {

// Compresses the blocks of a file on several threads and hands them back in the order they
// were given, so that the archive's bytes do not depend on the number of threads.
// Used from one thread; the caller writes each block before it takes the next.
class BlockPipeline {
public:
    // threads <= 1 compresses on the calling thread, one block at a time.
    BlockPipeline(int zlibLevel, int threads);
    ~BlockPipeline();
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    // How many blocks may be under way at once (a few per thread keeps the threads busy
    // while the caller reads and writes).
    int depth() const { return m_depth; }
    int pending() const { return int(m_queue.size()); }

    void submit(QByteArray raw);
    // Waits for the oldest block that was submitted.
    ArchiveBlock takeNext();
    // Waits for the blocks under way and drops them (a stopped run).
    void discard();

private:
    int m_level;
    int m_depth;
    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<BlockCompressor> m_inline;
    std::deque<std::future<ArchiveBlock>> m_queue;
};

}  // namespace chronodex::backup
