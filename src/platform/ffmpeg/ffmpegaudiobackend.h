/*
 * Declares the FFmpeg audio backend, whose constructor limits FFmpeg logging to fatal messages and
 * whose methods hand decoding and WMA writing to FfmpegDecoder and FfmpegWmaWriter.
 */
#pragma once
// The audio backend on FFmpeg: the module's one object.
#include "platform/audiobackend.h"

class FfmpegAudioBackend : public AudioBackend
{
public:
    FfmpegAudioBackend();
    std::unique_ptr<DecoderBackend> OpenDecoder(const QString &AFilename, int &AError) override;
    std::unique_ptr<WmaWriterBackend> OpenWmaWriter(int ARate, int AChannels, int ABitrate, const QString &AFilename,
                                                    int &AError) override;
    QList<int> WmaRates(int ARate, int AChannels) override;
};
