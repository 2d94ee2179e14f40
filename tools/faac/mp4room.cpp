/*
 * Rewrites the movie atom at the end of an MP4 file in place. finishMp4 scans the top-level atoms
 * and, when the last is a "moov" with a 32-bit size, loads it and patches each "mp4a" channel
 * count through setChannelCount. It then copies the children without "udta" and appends a "udta"
 * holding a zero-filled "free" atom. The result goes back at the same offset, and the file is
 * truncated to its end. A top-level layout or movie atom it cannot parse leaves the file
 * unchanged.
 */
#include "mp4room.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace faac {

namespace {

// A movie atom this large is not ours to rewrite in memory.
constexpr uint64_t MaxMoovSize = 512ull << 20;

uint32_t be32(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void putBe32(std::vector<unsigned char> &v, uint32_t x)
{
    v.push_back(static_cast<unsigned char>(x >> 24));
    v.push_back(static_cast<unsigned char>(x >> 16));
    v.push_back(static_cast<unsigned char>(x >> 8));
    v.push_back(static_cast<unsigned char>(x));
}

// The size counts the 8-byte header itself.
void putAtomHeader(std::vector<unsigned char> &v, uint32_t size, const char *type)
{
    putBe32(v, size);
    v.insert(v.end(), type, type + 4);
}

// Offset of the first child atom of the given type in [begin, end), or 0.
size_t findChild(const std::vector<unsigned char> &buf, size_t begin, size_t end, const char *type)
{
    // 0 can mean "not found" because a child never starts at offset 0: the enclosing moov header
    // is there. A size below 8 (including the 64-bit marker 1) or past end stops the search.
    while (begin + 8 <= end) {
        const uint32_t size = be32(buf.data() + begin);
        if (size < 8 || size > end - begin)
            return 0;
        if (std::memcmp(buf.data() + begin + 4, type, 4) == 0)
            return begin;
        begin += size;
    }
    return 0;
}

// Sets the channel count of every "mp4a" entry of each track's sample table.
void setChannelCount(std::vector<unsigned char> &moov, int channels)
{
    // Starts after the moov header; each pass resumes after the previous trak, so the traks are
    // visited in order.
    size_t trakEnd = 8;
    for (size_t trak; (trak = findChild(moov, trakEnd, moov.size(), "trak")) != 0;) {
        trakEnd = trak + be32(moov.data() + trak);
        size_t atom = trak;
        // Descends trak, mdia, minf, stbl, stsd, each search bounded by its parent's body; a
        // missing level skips the track.
        for (const char *type : {"mdia", "minf", "stbl", "stsd"}) {
            atom = findChild(moov, atom + 8, atom + be32(moov.data() + atom), type);
            if (!atom)
                break;
        }
        if (!atom)
            continue;
        // stsd: version and flags, entry count, then the sample entries.
        const size_t stsdEnd = atom + be32(moov.data() + atom);
        // Entries start 16 bytes in (8 header, 4 version and flags, 4 count); 28 bytes reach past
        // the channel count and sample size.
        for (size_t entry = atom + 16; entry + 28 <= stsdEnd;) {
            const uint32_t size = be32(moov.data() + entry);
            if (size < 28 || size > stsdEnd - entry)
                break;
            if (std::memcmp(moov.data() + entry + 4, "mp4a", 4) == 0) {
                // size, type, 6 reserved, data reference index, version,
                // revision, vendor: the channel count follows at 24.
                moov[entry + 24] = static_cast<unsigned char>(channels >> 8);
                moov[entry + 25] = static_cast<unsigned char>(channels);
            }
            entry += size;
        }
    }
}

// Closes the stream on early returns; finishMp4 closes it itself at the end to check the result
// and clears f.
struct File {
    FILE *f = nullptr;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

} // namespace

bool finishMp4(const std::string &path, int channels, uint32_t freeSize, std::string &error)
{
    auto fail = [&](const char *what) {
        error = std::string(what) + " \"" + path + "\": " + std::strerror(errno);
        return false;
    };
    File file;
    file.f = std::fopen(path.c_str(), "r+b");
    if (!file.f)
        return fail("cannot open");
    if (fseeko(file.f, 0, SEEK_END) != 0)
        return fail("cannot seek in");
    const off_t fileSize = ftello(file.f);
    if (fileSize < 0)
        return fail("cannot seek in");

    // Find the last top-level atom.
    off_t pos = 0;
    off_t lastPos = -1;
    uint64_t lastSize = 0;
    char lastType[4] = {};
    while (pos + 8 <= fileSize) {
        unsigned char head[16];
        if (fseeko(file.f, pos, SEEK_SET) != 0 || std::fread(head, 1, 8, file.f) != 8)
            return fail("cannot read");
        uint64_t size = be32(head);
        // Size 1 means a 64-bit size follows the type; size 0 means the atom runs to the end of
        // the file.
        if (size == 1) {
            if (std::fread(head + 8, 1, 8, file.f) != 8)
                return fail("cannot read");
            size = (static_cast<uint64_t>(be32(head + 8)) << 32) | be32(head + 12);
        } else if (size == 0) {
            size = static_cast<uint64_t>(fileSize - pos);
        }
        // Success is reported and the file stays as muxed.
        if (size < 8 || size > static_cast<uint64_t>(fileSize - pos))
            return true; // not a layout we rewrite
        lastPos = pos;
        lastSize = size;
        std::memcpy(lastType, head + 4, 4);
        pos += static_cast<off_t>(size);
    }
    if (lastPos < 0 || std::memcmp(lastType, "moov", 4) != 0 || lastSize > MaxMoovSize)
        return true;

    std::vector<unsigned char> moov(static_cast<size_t>(lastSize));
    if (fseeko(file.f, lastPos, SEEK_SET) != 0 || std::fread(moov.data(), 1, moov.size(), file.f) != moov.size())
        return fail("cannot read");
    // Differs when the size came from the 64-bit field or from a size of 0.
    if (be32(moov.data()) != lastSize)
        return true; // a 64-bit movie atom size: not ours

    setChannelCount(moov, channels);

    std::vector<unsigned char> out;
    out.reserve(moov.size() + freeSize + 8);
    putAtomHeader(out, 0, "moov"); // size set below
    size_t child = 8;
    // A malformed child abandons the rewrite before anything is written.
    while (child + 8 <= moov.size()) {
        const uint32_t size = be32(moov.data() + child);
        if (size < 8 || size > moov.size() - child)
            return true; // malformed children: leave the file alone
        if (std::memcmp(moov.data() + child + 4, "udta", 4) != 0)
            out.insert(out.end(), moov.begin() + static_cast<std::ptrdiff_t>(child),
                       moov.begin() + static_cast<std::ptrdiff_t>(child + size));
        child += size;
    }
    // With freeSize 2048: a 2056-byte udta holding a 2048-byte free atom, whose header is followed
    // by 2040 zeros. freeSize must be at least 8.
    putAtomHeader(out, 8 + freeSize, "udta");
    putAtomHeader(out, freeSize, "free");
    out.resize(out.size() + freeSize - 8, 0);
    if (out.size() > 0xFFFFFFFFu)
        return true;
    const auto total = static_cast<uint32_t>(out.size());
    out[0] = static_cast<unsigned char>(total >> 24);
    out[1] = static_cast<unsigned char>(total >> 16);
    out[2] = static_cast<unsigned char>(total >> 8);
    out[3] = static_cast<unsigned char>(total);

    // The buffered bytes must reach the file before ftruncate works on the descriptor.
    if (fseeko(file.f, lastPos, SEEK_SET) != 0 || std::fwrite(out.data(), 1, out.size(), file.f) != out.size() ||
        std::fflush(file.f) != 0)
        return fail("cannot write");
    // Drops whatever lay past the new movie atom, e.g. a larger old udta, so the file ends where
    // moov ends.
    if (ftruncate(fileno(file.f), lastPos + static_cast<off_t>(out.size())) != 0)
        return fail("cannot write");
    const int rc = std::fclose(file.f);
    file.f = nullptr;
    if (rc != 0)
        return fail("cannot write");
    return true;
}

} // namespace faac
