#pragma once
// A source file opened for decoding: delivers interleaved signed 16-bit PCM at
// the source's rate and channel count, or at another format when asked before
// the first read (later sources of a join follow the first one's format).
#include "audiolibrary.h"

#include <QString>
#include <memory>

class AudioEncoder;

class DecodeStream
{
public:
    // Opens a file; nullptr on failure with AudioLibrary::LastError() set
    // (aeFileOpen, aeFileForm, aeCodec, aeMemory, aeInit or aeUnknown).
    static std::unique_ptr<DecodeStream> Open(const QString &AFilename);
    ~DecodeStream();
    DecodeStream(const DecodeStream &) = delete;
    DecodeStream &operator=(const DecodeStream &) = delete;

    PcmFormat SourceFormat() const;
    // The format Read() delivers.
    PcmFormat Format() const;
    // Converts to another rate and channel count; only before the first Read().
    bool SetOutputFormat(const PcmFormat &AFormat);

    // Length in bytes of the PCM the stream delivers. Counted from the
    // container's packets where its stated duration is only an estimate, and
    // exact (equal to the final position) once the stream has ended.
    qint64 Length() const;
    // Bytes delivered so far.
    qint64 Position() const;
    // False once every byte has been delivered.
    bool IsActive() const;
    // Decodes up to AMax bytes (whole sample frames) into ABuffer; returns the
    // count, 0 at the end. The bytes also go to the attached encoder unless it
    // is paused.
    qint64 Read(char *ABuffer, qint64 AMax);
    double BytesToSeconds(qint64 ABytes) const;

    // The encoder this stream feeds (set by AudioEncoder::SetChannel).
    AudioEncoder *Encoder() const;
    void SetEncoder(AudioEncoder *AEncoder);

private:
    DecodeStream();
    struct Private;
    std::unique_ptr<Private> d;
};
