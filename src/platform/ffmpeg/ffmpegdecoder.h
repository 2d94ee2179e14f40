#pragma once
// Decodes a source file with FFmpeg to interleaved signed 16-bit PCM at the
// source's rate and channel count, or converted (swresample) to another
// format asked for before the first read. Counts the source's samples from
// its packets where the container's duration is only an estimate.
#include "platform/decoderbackend.h"

#include <QString>

#include <memory>

class FfmpegDecoder : public DecoderBackend
{
public:
    // nullptr with AError set (aeFileOpen, aeFileForm, aeCodec, aeMemory or aeUnknown).
    static std::unique_ptr<FfmpegDecoder> Open(const QString &AFilename, int &AError);
    ~FfmpegDecoder() override;

    PcmFormat SourceFormat() const override;
    PcmFormat Format() const override;
    bool SetOutputFormat(const PcmFormat &AFormat) override;
    qint64 Length() const override;
    qint64 Position() const override;
    bool IsActive() const override;
    qint64 Read(char *ABuffer, qint64 AMax) override;

private:
    FfmpegDecoder();
    struct Private;
    std::unique_ptr<Private> d;
};
