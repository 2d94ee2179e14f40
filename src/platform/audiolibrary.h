#pragma once
// Our audio layer on FFmpeg: decoding every source format to interleaved signed
// 16-bit PCM, feeding encoders, writing WAV and WMA. This header holds what the
// parts share: the PCM format, the error codes callers map to messages, and the
// one-time initialisation.
#include <QString>
#include <QtGlobal>

struct PcmFormat {
    int rate = 0;
    int channels = 0;

    int BlockAlign() const { return channels * 2; }
    qint64 BytesPerSecond() const { return static_cast<qint64>(rate) * channels * 2; }
    bool IsValid() const { return rate > 0 && channels > 0; }
    bool operator==(const PcmFormat &) const = default;
};

// Error codes of failed calls. The numbers are fixed: the join turns them into
// messages and other parts store them.
enum AudioError : int {
    aeOK = 0,
    aeMemory = 1,    // out of memory
    aeFileOpen = 2,  // the file could not be opened
    aeHandle = 5,    // not a valid handle (a writer that is already closed)
    aeFormat = 6,    // the sample format is not supported
    aeInit = 8,      // the library was not initialised
    aeNoLength = 20, // a stream from memory without its length (not raised by this layer)
    aeNo3D = 21,     // no 3D support for the stream (not raised by this layer)
    aeNoSound = 37,  // only decoding streams on the "no sound" device (not raised by this layer)
    aeFileForm = 41, // the file's format is not recognised
    aeSpeaker = 42,  // channel count not supported
    aeCodec = 44,    // no codec for the file
    aeUnknown = -1,
};

class AudioLibrary
{
public:
    // Prepares the decoders; true when ready. Safe to call more than once.
    static bool Init();
    static bool IsInitialised();
    // The error code of the last failed call in this thread (aeOK when none).
    static int LastError();
    static void SetLastError(int ACode);
};
