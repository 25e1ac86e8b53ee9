// chronodex-pxread FILE: reads one Paradox table and writes it on standard output as the frames
// of src/migration/readerframes.h. The migration runs it as a child process, so that a damaged
// file that makes pxlib hang or abort costs that table only.
//
// pxlib reads the header (fields, code page); the list of data blocks is walked here, before
// pxlib sees the file, because pxlib follows a looping list for ever.

extern "C" {
#include <paradox.h>
}

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

int fail(ReadFailure why, std::uint64_t first = 0, std::uint64_t second = 0) {
    std::string payload;
    payload.push_back(char(why));
    putU32(payload, std::uint32_t(std::min<std::uint64_t>(first, 0xffffffffu)));
    putU32(payload, std::uint32_t(std::min<std::uint64_t>(second, 0xffffffffu)));
    payload += g_pxlibMessage;
    send(Failure, payload);
    std::fflush(stdout);
    return 1;
}

// The reader must not outlive the migration that started it, nor run without end on a file
// that leads it astray: it dies with its parent, and its processor time is bounded (far above
// the few seconds a table of a million records takes).
void boundThisProcess() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the line above: then this process has a new parent.
    if (const char* parent = std::getenv("CHRONODEX_PXREAD_PARENT"))
        if (std::strtol(parent, nullptr, 10) != long(getppid()))
            std::_Exit(1);
    // A closed output pipe ends the reader at its next write, whatever its parent ignored.
    signal(SIGPIPE, SIG_DFL);
    const rlimit cpu{120, 130};
    setrlimit(RLIMIT_CPU, &cpu);
    // A damaged header can make pxlib ask for any amount of memory: 1 GB is far more than a
    // table needs (records are passed on a block at a time), and an allocation past it fails
    // here instead of pressing the whole machine.
    // (Not under the address sanitizer, whose shadow memory alone is far larger.)
#ifndef __SANITIZE_ADDRESS__
    const rlimit memory{1ul << 30, 1ul << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
}

std::uint32_t le16(const std::vector<unsigned char>& b, std::size_t at) {
    return at + 2 <= b.size() ? getU16(b.data() + at) : 0;
}

std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
    return at + 4 <= b.size() ? getU32(b.data() + at) : 0;
}

// The header's own figures, read from its bytes (offsets of the Paradox file format).
struct RawHeader {
    std::vector<unsigned char> bytes;
    std::uint32_t recordSize = 0;
    std::uint32_t headerSize = 0;
    unsigned fileType = 0;
    std::uint64_t blockSize = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t firstBlock = 0;
    std::uint32_t fieldCount = 0;
    unsigned versionId = 0;
    bool encrypted = false;
};

bool readRawHeader(int fd, RawHeader* h) {
    unsigned char fixed[0x58];
    if (pread(fd, fixed, sizeof fixed, 0) != ssize_t(sizeof fixed))
        return false;
    h->bytes.assign(fixed, fixed + sizeof fixed);
    h->recordSize = le16(h->bytes, 0x00);
    h->headerSize = le16(h->bytes, 0x02);
    h->fileType = fixed[0x04];
    h->blockSize = std::uint64_t(fixed[0x05]) * 0x400;
    h->recordCount = le32(h->bytes, 0x06);
    h->firstBlock = le16(h->bytes, 0x0E);
    h->fieldCount = le16(h->bytes, 0x21);
    h->versionId = fixed[0x39];
    if (h->headerSize < sizeof fixed || h->recordSize == 0 || h->blockSize == 0 || h->blockSize > 32 * 0x400)
        return false;
    h->bytes.resize(h->headerSize);
    const ssize_t got = pread(fd, h->bytes.data(), h->headerSize, 0);
    if (got < ssize_t(sizeof fixed))
        return false;
    h->bytes.resize(std::size_t(got));
    std::uint32_t encryption = le32(h->bytes, 0x25);
    if (encryption == 0xFF00FF00u)
        encryption = le32(h->bytes, 0x5C);
    h->encrypted = encryption != 0;
    return true;
}

// The language driver that tables of version 4 and later name after their field names and
// numbers ("ascii", "intl850", "ANSIINTL", ...); empty when there is none or it cannot be found.
std::string languageDriver(const RawHeader& h) {
    if (h.versionId < 5 || (h.fileType != 0 && h.fileType != 2))
        return {};
    const std::size_t nameLength = h.versionId >= 12 ? 261 : 79;
    std::size_t at = 0x78 + std::size_t(h.fieldCount) * 2 + 4 + std::size_t(h.fieldCount) * 4 + nameLength;
    for (std::uint32_t i = 0; i < h.fieldCount; ++i) {
        while (at < h.bytes.size() && h.bytes[at] != 0)
            ++at;
        ++at;
    }
    at += std::size_t(h.fieldCount) * 2;
    std::string name;
    while (at < h.bytes.size() && h.bytes[at] != 0 && name.size() < 64) {
        const unsigned char c = h.bytes[at++];
        if (c < 0x20 || c > 0x7e)
            return {};
        name.push_back(char(c));
    }
    return at < h.bytes.size() ? name : std::string();
}

struct Block {
    std::uint64_t recordsAt = 0;
    std::uint32_t records = 0;
};

}  // namespace

const char* const kUsage =
    "Usage: chronodex-pxread FILE\n"
    "Reads one Paradox table and writes its header and records on standard output in the frames\n"
    "that the migration of chronodex-cli and chronodex reads. The migration runs it as a child\n"
    "process, one table per run; it is not meant to be run by hand.\n";

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("chronodex-pxread %s\n", CHRONODEX_VERSION);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    boundThisProcess();
    const char* path = argv[1];
    // Not blocking: a pipe under a table's name must not hold the reader at the opening.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(ReadFailure::CannotOpen, std::uint64_t(errno));
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return fail(ReadFailure::CannotOpen, std::uint64_t(errno));
    if (!S_ISREG(info.st_mode))
        return fail(ReadFailure::NotRegularFile, info.st_mode & S_IFMT);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const std::uint64_t fileSize = std::uint64_t(info.st_size);

    RawHeader raw;
    if (!readRawHeader(fd, &raw) || (raw.fileType != 0 && raw.fileType != 2))
        return fail(ReadFailure::NotParadox);
    if (raw.encrypted)
        return fail(ReadFailure::Encrypted);

    // The data blocks in the order of their list, each visited once. A table is cut short
    // only when records that the list promises lie past the end of the file: the unused rest
    // of the last block may be missing.
    std::vector<Block> blocks;
    std::vector<bool> visited(0x10000, false);
    std::uint64_t recordsInBlocks = 0;
    for (std::uint32_t number = raw.firstBlock; number != 0;) {
        if (visited[number])
            return fail(ReadFailure::BlockLoop, number);
        visited[number] = true;
        const std::uint64_t at = raw.headerSize + std::uint64_t(number - 1) * raw.blockSize;
        unsigned char head[6];
        if (at + sizeof head > fileSize)
            return fail(ReadFailure::Truncated, at + sizeof head, fileSize);
        if (pread(fd, head, sizeof head, off_t(at)) != ssize_t(sizeof head))
            return fail(ReadFailure::CannotOpen, std::uint64_t(errno));
        const std::uint32_t next = getU16(head);
        // Bytes used past the first record (a block holds less than 32 KB); an empty block
        // says minus one record.
        const std::int64_t used = std::int16_t(getU16(head + 4));
        const std::int64_t records = used < 0 ? 0 : used / raw.recordSize + 1;
        if ((used >= 0 && used % raw.recordSize != 0) ||
            (used < 0 && -used != std::int64_t(raw.recordSize)) ||
            6 + std::uint64_t(records) * raw.recordSize > raw.blockSize)
            return fail(ReadFailure::BadBlock, number);
        const std::uint64_t end = at + 6 + std::uint64_t(records) * raw.recordSize;
        if (end > fileSize)
            return fail(ReadFailure::Truncated, end, fileSize);
        if (records > 0)
            blocks.push_back({at + 6, std::uint32_t(records)});
        recordsInBlocks += std::uint64_t(records);
        number = next;
    }

    std::FILE* file = fdopen(fd, "rb");
    pxdoc_t* doc = PX_new2(&keepMessage, nullptr, nullptr, nullptr);
    if (!file || !doc || PX_open_fp(doc, file) < 0)
        return fail(ReadFailure::NotParadox);
    const pxhead_t* head = doc->px_head;
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        return fail(ReadFailure::NotParadox);

    std::string header;
    putU16(header, std::uint32_t(head->px_doscodepage));
    putU32(header, raw.recordCount);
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
    const std::string driver = languageDriver(raw);
    header.push_back(char(driver.size()));
    header += driver;
    if (layoutSize != head->px_recordsize || std::uint32_t(head->px_recordsize) != raw.recordSize)
        return fail(ReadFailure::BadLayout, std::uint32_t(layoutSize), std::uint32_t(head->px_recordsize));
    if (!send(Header, header))
        return 1;

    // A header that lies about its record count makes the whole table untrustworthy.
    if (recordsInBlocks != raw.recordCount)
        return fail(ReadFailure::CountMismatch, raw.recordCount, recordsInBlocks);

    const std::size_t frameSize = 256u << 10;
    std::string batch;
    batch.reserve(frameSize + raw.blockSize);
    std::uint64_t recno = 0;
    for (const Block& b : blocks) {
        const std::size_t bytes = std::size_t(b.records) * raw.recordSize;
        const std::size_t at = batch.size();
        batch.resize(at + bytes);
        if (pread(fd, batch.data() + at, bytes, off_t(b.recordsAt)) != ssize_t(bytes))
            return fail(ReadFailure::RecordUnreadable, recno + 1, raw.recordCount);
        recno += b.records;
        if (batch.size() >= frameSize) {
            if (!send(Records, batch))
                return 1;
            batch.clear();
        }
    }
    if (!batch.empty() && !send(Records, batch))
        return 1;
    std::string end;
    putU32(end, std::uint32_t(recno));
    send(End, end);
    std::fflush(stdout);
    PX_close(doc);
    PX_delete(doc);
    return 0;
}
