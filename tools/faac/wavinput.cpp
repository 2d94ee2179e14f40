/*
 * Reads a 16-bit PCM WAV stream from a file or standard input without seeking. open picks the
 * source, and readHeader checks the RIFF/WAVE header, decoding "fmt " into FFormat and skipping
 * other chunks until "data". readFrames then returns whole interleaved frames. readFully is the
 * single read path: a short count means the stream ended or failed, and FReadError tells which.
 * Calls go open, readHeader, readFrames.
 */
#include "wavinput.h"

#include <cerrno>
#include <cstring>

namespace faac {

namespace {

constexpr uint16_t WaveFormatPcm = 0x0001;
constexpr uint16_t WaveFormatExtensible = 0xFFFE;
// The tail shared by every WAVE_FORMAT_EXTENSIBLE sub-format GUID; the first two
// bytes carry the plain format tag.
constexpr unsigned char GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A fmt chunk larger than this is not read whole; only its known head matters.
constexpr uint32_t MaxFmtRead = 64;

// WAV header fields are stored low byte first.
uint16_t le16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

WavInput::~WavInput()
{
    if (FFile && FOwnsFile)
        std::fclose(FFile);
}

bool WavInput::open(const std::string &path)
{
    if (path == "-") {
        FFile = stdin;
        FOwnsFile = false;
        FName = "standard input";
        return true;
    }
    FName = path;
    FFile = std::fopen(path.c_str(), "rb");
    if (!FFile) {
        FError = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    FOwnsFile = true;
    return true;
}

// Returns the bytes read, stopping at the first fread that gives nothing. An error is recorded
// only if ferror says so, so the end of the stream alone is no error.
size_t WavInput::readFully(void *dst, size_t n)
{
    auto *p = static_cast<unsigned char *>(dst);
    size_t got = 0;
    while (got < n) {
        const size_t r = std::fread(p + got, 1, n - got, FFile);
        if (r == 0) {
            if (std::ferror(FFile))
                FReadError = true;
            break;
        }
        got += r;
    }
    return got;
}

// False if the stream ends or fails before n bytes; FReadError tells the two apart.
bool WavInput::skip(uint64_t n)
{
    // Standard input cannot seek, so unknown chunks are read and dropped.
    unsigned char buf[4096];
    while (n > 0) {
        const size_t want = n < sizeof buf ? static_cast<size_t>(n) : sizeof buf;
        if (readFully(buf, want) != want)
            return false;
        n -= want;
    }
    return true;
}

// On success the stream sits at the first sample byte. Chunks are taken in file order, and the
// data chunk ends the walk.
bool WavInput::readHeader()
{
    unsigned char riff[12];
    const size_t got = readFully(riff, sizeof riff);
    if (FReadError) {
        FError = "cannot read " + FName + ": " + std::strerror(errno);
        return false;
    }
    if (got < sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        FError = FName + " is not a WAV stream";
        return false;
    }
    // The RIFF size is ignored: a stream of unknown length carries 0xFFFFFFFF there.
    bool haveFmt = false;
    for (;;) {
        unsigned char head[8];
        if (readFully(head, sizeof head) != sizeof head) {
            FError = FReadError ? "cannot read " + FName + ": " + std::strerror(errno)
                                : FName + ": the WAV header ends before the sample data";
            return false;
        }
        const uint32_t size = le32(head + 4);
        // RIFF chunks are padded to even length: a 17-byte chunk takes 18 bytes.
        const uint64_t padded = static_cast<uint64_t>(size) + (size & 1u);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) {
                FError = FName + ": the WAV format chunk is too short";
                return false;
            }
            unsigned char fmt[MaxFmtRead] = {};
            // A 100-byte chunk has 64 bytes read and 36 skipped, so the stream always ends at the
            // next chunk.
            const uint32_t take = size < MaxFmtRead ? size : MaxFmtRead;
            if (readFully(fmt, take) != take || !skip(padded - take)) {
                FError = FName + ": the WAV header ends before the sample data";
                return false;
            }
            uint16_t tag = le16(fmt);
            if (tag == WaveFormatExtensible) {
                // 40 bytes: 16 basic, 2 extension size, 2 valid bits, the 4-byte mask at 20 and
                // the 16-byte GUID at 24.
                if (take < 40) {
                    FError = FName + ": the extensible WAV format chunk is too short";
                    return false;
                }
                FFormat.channelMask = le32(fmt + 20);
                // On a match, the GUID's first two bytes give the real tag; otherwise tag 0 fails
                // the PCM check.
                tag = std::memcmp(fmt + 26, GuidTail, sizeof GuidTail) == 0 ? le16(fmt + 24) : 0;
            }
            FFormat.channels = le16(fmt + 2);
            FFormat.sampleRate = static_cast<int>(le32(fmt + 4) & 0x7FFFFFFF);
            FFormat.bitsPerSample = le16(fmt + 14);
            if (tag != WaveFormatPcm) {
                FError = FName + ": only PCM WAV data can be encoded";
                return false;
            }
            if (FFormat.bitsPerSample != 16) {
                FError = FName + ": only 16-bit samples can be encoded (found " +
                         std::to_string(FFormat.bitsPerSample) + "-bit)";
                return false;
            }
            if (FFormat.channels < 1 || FFormat.channels > 8) {
                FError = FName + ": " + std::to_string(FFormat.channels) + " channels; 1 to 8 can be encoded";
                return false;
            }
            if (FFormat.sampleRate <= 0) {
                FError = FName + ": invalid sample rate";
                return false;
            }
            haveFmt = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFmt) {
                FError = FName + ": the WAV data chunk comes before its format chunk";
                return false;
            }
            // 0 and 0xFFFFFFFF mark a stream whose length was unknown when the header
            // was written: read to the end. Any other size bounds the data, but a
            // stream that ends sooner is still fine.
            FDataLimited = size != 0 && size != 0xFFFFFFFFu;
            FDataLeft = size;
            return true;
        } else if (!skip(padded)) {
            FError = FName + ": the WAV header ends before the sample data";
            return false;
        }
    }
}

long WavInput::readFrames(unsigned char *out, long maxFrames)
{
    // With a known size only whole frames are read: stereo with 10 bytes left reads 8; the next
    // call rounds 2 down to 0 and returns 0.
    const size_t frameBytes = static_cast<size_t>(FFormat.channels) * 2;
    size_t want = static_cast<size_t>(maxFrames) * frameBytes;
    if (FDataLimited && want > FDataLeft)
        want = static_cast<size_t>(FDataLeft) / frameBytes * frameBytes;
    if (want == 0)
        return 0;
    const size_t got = readFully(out, want);
    if (FReadError) {
        FError = "cannot read " + FName + ": " + std::strerror(errno);
        return -1;
    }
    if (FDataLimited)
        FDataLeft -= got;
    // Once limited with nothing left, each later call returns 0 without reading.
    if (got < want) { // the stream has ended
        FDataLeft = 0;
        FDataLimited = true;
    }
    // A trailing partial frame is dropped: 4097 stereo bytes give 1024 frames.
    return static_cast<long>(got / frameBytes);
}

} // namespace faac
