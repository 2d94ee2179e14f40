#pragma once
// Reads 16-bit PCM from a WAV stream (a file or standard input) block by block.
#include <cstdint>
#include <cstdio>
#include <string>

namespace faac {

struct WavFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    uint64_t channelMask = 0; // from WAVE_FORMAT_EXTENSIBLE; 0 when not given
};

class WavInput
{
public:
    WavInput() = default;
    ~WavInput();
    WavInput(const WavInput &) = delete;
    WavInput &operator=(const WavInput &) = delete;

    // Opens a file, or standard input for "-". Returns false with error() set.
    bool open(const std::string &path);
    // Reads the header up to the start of the sample data. Returns false with
    // error() set when the stream is not a WAV stream this encoder can read.
    bool readHeader();
    const WavFormat &format() const { return FFormat; }
    // Reads up to maxFrames whole sample frames into out (interleaved little-endian
    // 16-bit). Returns the number of frames read; 0 at the end of the data; -1 on a
    // read error (error() set). A trailing partial frame is dropped.
    long readFrames(unsigned char *out, long maxFrames);
    const std::string &error() const { return FError; }

private:
    // Reads exactly n bytes unless the stream ends; returns the count read.
    size_t readFully(void *dst, size_t n);
    bool skip(uint64_t n);

    FILE *FFile = nullptr;
    bool FOwnsFile = false;
    std::string FName;
    WavFormat FFormat;
    // Bytes of sample data left when the header gave a real size; unlimited otherwise.
    uint64_t FDataLeft = 0;
    bool FDataLimited = false;
    bool FReadError = false;
    std::string FError;
};

} // namespace faac
