#include "ffmpegaudiobackend.h"

#include "ffmpegdecoder.h"
#include "ffmpegwmawriter.h"

extern "C" {
#include <libavutil/log.h>
}

FfmpegAudioBackend::FfmpegAudioBackend()
{
    // FFmpeg registers its formats itself. Its messages about damaged input would
    // only clutter the console: every failure reaches the user as an error code.
    av_log_set_level(AV_LOG_FATAL);
}

std::unique_ptr<DecoderBackend> FfmpegAudioBackend::OpenDecoder(const QString &AFilename, int &AError)
{
    return FfmpegDecoder::Open(AFilename, AError);
}

std::unique_ptr<WmaWriterBackend> FfmpegAudioBackend::OpenWmaWriter(int ARate, int AChannels, int ABitrate,
                                                                    const QString &AFilename, int &AError)
{
    return FfmpegWmaWriter::Open(ARate, AChannels, ABitrate, AFilename, AError);
}

QList<int> FfmpegAudioBackend::WmaRates(int ARate, int AChannels)
{
    return FfmpegWmaWriter::GetRates(ARate, AChannels);
}

extern "C" Q_DECL_EXPORT AudioBackend *NimbalAudioBackend()
{
    static FfmpegAudioBackend backend;
    return &backend;
}
