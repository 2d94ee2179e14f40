/*
 * Encodes interleaved 16-bit PCM as WMA version 2 into an ASF file. Open checks the parameters by
 * opening the encoder, then sets up the muxer, the stream, a sample FIFO and a resampler that only
 * turns S16 interleaved into float planar. Then it opens the file and writes the header. Write
 * converts in chunks into the FIFO and encodes each full codec frame. Close encodes the remainder,
 * flushes the encoder, writes the trailer and closes the file. After a failure Write returns
 * aeUnknown, and after Close it returns aeHandle.
 */
#include "ffmpegwmawriter.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {
// The usual bitrates of the format; the encoder decides which it accepts.
const int kCandidateBitrates[] = {24000, 32000,  40000,  48000,  64000,  80000,
                                  96000, 128000, 160000, 192000, 256000, 320000};

// Frees the encoder context on destruction, also when opening fails after allocation, so the
// probes in GetRates leave nothing behind.
struct CodecCtx {
    AVCodecContext *ctx = nullptr;
    ~CodecCtx() { avcodec_free_context(&ctx); }
};

bool openCodec(CodecCtx &c, int rate, int channels, int bitrate)
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec || channels < 1 || channels > 2 || rate <= 0 || rate > 48000 || bitrate <= 0)
        return false;
    // A bitrate above plain 16-bit PCM makes no sense.
    if (static_cast<qint64>(bitrate) > static_cast<qint64>(rate) * channels * 16)
        return false;
    c.ctx = avcodec_alloc_context3(codec);
    if (!c.ctx)
        return false;
    // Planar float is what the resampler in Open produces and the FIFO stores.
    c.ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.ctx->sample_rate = rate;
    av_channel_layout_default(&c.ctx->ch_layout, channels);
    c.ctx->bit_rate = bitrate;
    c.ctx->time_base = AVRational{1, rate};
    return avcodec_open2(c.ctx, codec, nullptr) >= 0;
}
} // namespace

struct FfmpegWmaWriter::Private {
    PcmFormat format;
    CodecCtx codec;
    AVFormatContext *mux = nullptr;
    AVStream *stream = nullptr;
    SwrContext *swr = nullptr;
    AVAudioFifo *fifo = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // Samples sent so far, in the codec time base of 1/rate; padding counts too.
    qint64 pts = 0;
    bool headerWritten = false;
    bool closed = false;
    bool failed = false;

    // Closes the file if it is still open, as when Open fails after avio_open or Close is never
    // called, then frees the muxer.
    ~Private()
    {
        if (mux) {
            if (mux->pb)
                avio_closep(&mux->pb);
            avformat_free_context(mux);
        }
        swr_free(&swr);
        if (fifo)
            av_audio_fifo_free(fifo);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // Moves every ready packet to the muxer, rescaling timestamps from 1/rate to the stream's time
    // base, which writing the header may have changed. EAGAIN and EOF end normally.
    bool drainPackets()
    {
        while (true) {
            const int r = avcodec_receive_packet(codec.ctx, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            av_packet_rescale_ts(packet, codec.ctx->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(mux, packet) < 0)
                return false;
        }
    }

    // Each pass takes one codec frame from the FIFO, and with flushAll also the remainder. If
    // frame_size were 2048 and 5000 samples waited, two frames would go out and 904 samples would
    // stay; flushing sends those with 1144 samples of silence.
    bool encodeFrames(bool flushAll)
    {
        const int frameSize = codec.ctx->frame_size;
        while (av_audio_fifo_size(fifo) >= frameSize || (flushAll && av_audio_fifo_size(fifo) > 0)) {
            // Gives each frame a fresh buffer, since the encoder may still reference the previous
            // one.
            av_frame_unref(frame);
            frame->nb_samples = frameSize;
            frame->format = codec.ctx->sample_fmt;
            frame->sample_rate = codec.ctx->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &codec.ctx->ch_layout) < 0 ||
                av_frame_get_buffer(frame, 0) < 0)
                return false;
            const int have = qMin(av_audio_fifo_size(fifo), frameSize);
            if (av_audio_fifo_read(fifo, reinterpret_cast<void **>(frame->data), have) != have)
                return false;
            if (have < frameSize) // the last frame is padded with silence
                av_samples_set_silence(frame->data, have, frameSize - have, format.channels, codec.ctx->sample_fmt);
            frame->pts = pts;
            pts += frameSize;
            if (avcodec_send_frame(codec.ctx, frame) < 0 || !drainPackets())
                return false;
        }
        return true;
    }
};

FfmpegWmaWriter::FfmpegWmaWriter() : d(std::make_unique<Private>()) {}
FfmpegWmaWriter::~FfmpegWmaWriter() = default;

// Probes each candidate with a throwaway encoder; the result is ascending because the list is.
QList<int> FfmpegWmaWriter::GetRates(int ARate, int AChannels)
{
    QList<int> rates;
    for (int bitrate : kCandidateBitrates) {
        CodecCtx c;
        if (openCodec(c, ARate, AChannels, bitrate))
            rates << bitrate;
    }
    return rates;
}

std::unique_ptr<FfmpegWmaWriter> FfmpegWmaWriter::Open(int ARate, int AChannels, int ABitrate, const QString &AFilename,
                                                       int &AError)
{
    std::unique_ptr<FfmpegWmaWriter> w(new FfmpegWmaWriter);
    Private &p = *w->d;
    p.format = PcmFormat{ARate, AChannels};
    if (!openCodec(p.codec, ARate, AChannels, ABitrate)) {
        AError = aeFormat;
        return nullptr;
    }
    const QByteArray path = QFile::encodeName(AFilename);
    // The asf muxer is named explicitly rather than guessed from the file name's extension.
    if (avformat_alloc_output_context2(&p.mux, nullptr, "asf", path.constData()) < 0 || !p.mux) {
        AError = aeUnknown;
        return nullptr;
    }
    p.stream = avformat_new_stream(p.mux, nullptr);
    p.frame = av_frame_alloc();
    p.packet = av_packet_alloc();
    // The initial capacity is four codec frames; av_audio_fifo_write grows the FIFO as needed.
    p.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, AChannels, p.codec.ctx->frame_size * 4);
    if (!p.stream || !p.frame || !p.packet || !p.fifo ||
        avcodec_parameters_from_context(p.stream->codecpar, p.codec.ctx) < 0) {
        AError = aeMemory;
        return nullptr;
    }
    p.stream->time_base = AVRational{1, ARate};
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, AChannels);
    // Same layout and rate on both sides, so only the sample format changes.
    const int r =
        swr_alloc_set_opts2(&p.swr, &layout, AV_SAMPLE_FMT_FLTP, ARate, &layout, AV_SAMPLE_FMT_S16, ARate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (r < 0 || swr_init(p.swr) < 0) {
        AError = aeMemory;
        return nullptr;
    }
    // The file is created only after every earlier step has succeeded.
    if (avio_open(&p.mux->pb, path.constData(), AVIO_FLAG_WRITE) < 0) {
        AError = aeFileOpen;
        return nullptr;
    }
    if (avformat_write_header(p.mux, nullptr) < 0) {
        AError = aeUnknown;
        return nullptr;
    }
    p.headerWritten = true;
    AError = aeOK;
    return w;
}

PcmFormat FfmpegWmaWriter::Format() const
{
    return d->format;
}

int FfmpegWmaWriter::Write(const char *AData, qint64 ASize)
{
    Private &p = *d;
    if (p.closed)
        return aeHandle;
    if (p.failed)
        return aeUnknown;
    const int align = p.format.BlockAlign();
    // Bytes beyond whole frames are ignored: 10 bytes with a 4-byte block give 2 frames.
    int samples = static_cast<int>(ASize / align);
    const auto *in = reinterpret_cast<const uint8_t *>(AData);
    while (samples > 0) {
        // Chunks limit each temporary buffer to 65536 frames.
        const int chunk = qMin(samples, 65536);
        // Two plane pointers cover the two channels that openCodec allows at most.
        uint8_t *planes[2] = {nullptr, nullptr};
        if (av_samples_alloc(planes, nullptr, p.format.channels, chunk, AV_SAMPLE_FMT_FLTP, 0) < 0) {
            p.failed = true;
            return aeMemory;
        }
        const int got = swr_convert(p.swr, planes, chunk, &in, chunk);
        const bool ok = got >= 0 && av_audio_fifo_write(p.fifo, reinterpret_cast<void **>(planes), got) == got;
        // av_samples_alloc puts all planes in one buffer that starts at planes[0], so one free
        // releases them all.
        av_freep(&planes[0]);
        if (!ok || !p.encodeFrames(false)) {
            p.failed = true;
            return aeUnknown;
        }
        in += static_cast<qint64>(chunk) * align;
        samples -= chunk;
    }
    return aeOK;
}

int FfmpegWmaWriter::Close()
{
    Private &p = *d;
    if (p.closed)
        return aeHandle;
    // Marked closed first, so a second Close returns aeHandle even when this one fails.
    p.closed = true;
    bool ok = !p.failed && p.encodeFrames(true);
    ok = ok && avcodec_send_frame(p.codec.ctx, nullptr) >= 0 && p.drainPackets();
    ok = ok && av_write_trailer(p.mux) >= 0;
    // The file is closed even after an earlier failure, and a failing close also makes the result
    // an error.
    if (p.mux->pb)
        ok = (avio_closep(&p.mux->pb) >= 0) && ok;
    return ok ? aeOK : aeUnknown;
}
