#pragma once
// Writes Windows Media Audio (WMA version 2 in an ASF file) from 16-bit PCM
// with FFmpeg's wmav2 encoder and asf muxer: constant bitrate, up to two
// channels and 48 kHz; the last frame is padded with silence.
#include "platform/wmawriterbackend.h"

#include <QList>
#include <QString>

#include <memory>

class FfmpegWmaWriter : public WmaWriterBackend
{
public:
    // nullptr with AError set (aeFormat, aeFileOpen, aeMemory or aeUnknown).
    static std::unique_ptr<FfmpegWmaWriter> Open(int ARate, int AChannels, int ABitrate, const QString &AFilename,
                                                 int &AError);
    // The bitrates (bit/s) the encoder accepts for a rate and channel count, ascending.
    static QList<int> GetRates(int ARate, int AChannels);
    ~FfmpegWmaWriter() override;

    PcmFormat Format() const override;
    int Write(const char *AData, qint64 ASize) override;
    int Close() override;

private:
    FfmpegWmaWriter();
    struct Private;
    std::unique_ptr<Private> d;
};
