// chronodex-pxread FILE: reads one Paradox table with pxlib and writes it on standard output as
// the frames of src/migration/readerframes.h. The migration runs it as a child process, so that
// a damaged file that makes pxlib hang or abort costs that table only.

extern "C" {
#include <paradox.h>
}

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "migration/readerframes.h"

namespace {

using namespace chronodex::migration::frames;

std::string g_pxlibMessage;

void keepMessage(pxdoc_t*, int, const char* message, void*) {
    if (message && g_pxlibMessage.empty())
        g_pxlibMessage = message;
}

bool send(Kind kind, const std::string& payload) {
    const std::string bytes = frame(kind, payload);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

int fail(ReadFailure why, std::uint32_t first = 0, std::uint32_t second = 0) {
    std::string payload;
    payload.push_back(char(why));
    putU32(payload, first);
    putU32(payload, second);
    payload += g_pxlibMessage;
    send(Failure, payload);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: chronodex-pxread FILE\n", stderr);
        return 2;
    }
    // A damaged header can make pxlib ask for any amount of memory: 1 GB is far more than a
    // table needs (records are passed on a block at a time), and an allocation past it fails
    // here instead of pressing the whole machine.
    // (Not under the address sanitizer, whose shadow memory alone is far larger.)
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{1ul << 30, 1ul << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const char* path = argv[1];
    struct stat info {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file || stat(path, &info) != 0)
        return fail(ReadFailure::CannotOpen);

    pxdoc_t* doc = PX_new2(&keepMessage, nullptr, nullptr, nullptr);
    if (!doc || PX_open_fp(doc, file) < 0)
        return fail(ReadFailure::NotParadox);
    const pxhead_t* head = doc->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        return fail(ReadFailure::NotParadox);
    if (head->px_encryption != 0)
        return fail(ReadFailure::Encrypted);

    const std::uint64_t blockSize = std::uint64_t(head->px_maxtablesize) * 0x400;
    const std::uint64_t expected = std::uint64_t(head->px_headersize) + head->px_fileblocks * blockSize;
    if (std::uint64_t(info.st_size) < expected)
        return fail(ReadFailure::Truncated, std::uint32_t(expected), std::uint32_t(info.st_size));

    std::string header;
    putU16(header, std::uint32_t(head->px_doscodepage));
    putU32(header, std::uint32_t(head->px_numrecords));
    putU16(header, std::uint32_t(head->px_recordsize));
    putU16(header, std::uint32_t(head->px_numfields));
    int layoutSize = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        const std::string name = f.px_fname ? f.px_fname : "";
        header.push_back(char(f.px_ftype));
        putU16(header, std::uint32_t(f.px_flen));
        header.push_back(char(std::min<std::size_t>(name.size(), 255)));
        header += name.substr(0, 255);
        layoutSize += f.px_flen;
    }
    if (layoutSize != head->px_recordsize || head->px_recordsize <= 0)
        return fail(ReadFailure::BadLayout, std::uint32_t(layoutSize), std::uint32_t(head->px_recordsize));
    if (!send(Header, header))
        return 1;

    // The blocks' own counts, as pxlib gathered them on opening, must add up to the header's:
    // a header that lies about its record count makes the whole table untrustworthy.
    const int count = head->px_numrecords;
    std::uint64_t recordsInBlocks = 0;
    const auto* blocks = static_cast<const pxpindex_t*>(doc->px_indexdata);
    for (int i = 0; blocks && i < doc->px_indexdatalen; ++i)
        if (blocks[i].level == 1 && blocks[i].numrecords > 0)
            recordsInBlocks += std::uint64_t(blocks[i].numrecords);
    if (count < 0 || recordsInBlocks != std::uint64_t(count))
        return fail(ReadFailure::CountMismatch, std::uint32_t(count), std::uint32_t(recordsInBlocks));

    // pxlib finds each record by walking its list of blocks, then seeks to it: a block is read
    // here at once from the first record pxlib finds in it, a million records in seconds.
    const std::size_t recordSize = std::size_t(head->px_recordsize);
    const std::size_t frameSize = 256u << 10;
    std::string batch;
    batch.reserve(frameSize + blockSize);
    std::vector<char> record(recordSize);
    std::vector<bool> seen(head->px_fileblocks + 2, false);
    int recno = 0;
    while (recno < count) {
        int deleted = 0;
        pxdatablockinfo_t block{};
        if (!PX_get_record2(doc, recno, record.data(), &deleted, &block))
            return fail(ReadFailure::RecordUnreadable, std::uint32_t(recno + 1), std::uint32_t(count));
        const int left = block.numrecords - block.recno;
        const bool blockSound = block.number > 0 && std::size_t(block.number) < seen.size() &&
                                !seen[std::size_t(block.number)] && block.recno == 0 && left > 0 &&
                                std::uint64_t(block.numrecords) * recordSize <= blockSize - 6 &&
                                recno + left <= count;
        if (!blockSound)
            return fail(ReadFailure::RecordUnreadable, std::uint32_t(recno + 1), std::uint32_t(count));
        seen[std::size_t(block.number)] = true;
        const std::size_t bytes = std::size_t(left) * recordSize;
        const std::size_t at = batch.size();
        batch.resize(at + bytes);
        if (std::fseek(file, block.recordpos, SEEK_SET) != 0 ||
            std::fread(batch.data() + at, 1, bytes, file) != bytes)
            return fail(ReadFailure::RecordUnreadable, std::uint32_t(recno + 1), std::uint32_t(count));
        recno += left;
        if (batch.size() >= frameSize) {
            if (!send(Records, batch))
                return 1;
            batch.clear();
        }
    }
    if (!batch.empty() && !send(Records, batch))
        return 1;
    std::string end;
    putU32(end, std::uint32_t(count));
    send(End, end);
    std::fflush(stdout);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}
