/*
 * Opens a file with libavformat, picks its best audio stream and decodes it packet by packet,
 * converting each frame with swresample into interleaved 16-bit PCM that collects in a pending
 * buffer for Read to hand out. Open fills the source format, makes the output format equal to it,
 * and works out the length from a packet count or the stated durations. SetOutputFormat may change
 * the output only until the first Read, and it recomputes the length. Read calls decodeMore until
 * enough bytes are pending. decodeMore moves through three stages: reading packets, then flushing
 * the decoder (drained), then flushing the resampler (finished).
 */
#include "ffmpegdecoder.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// The file exists and is readable when this is asked, so most failures mean
// its content is not something we can read.
int mapOpenError(int averr)
{
    // Errors about the path itself still count as an open failure; any code not listed here falls
    // through to aeFileForm.
    if (averr == AVERROR(ENOENT) || averr == AVERROR(EACCES) || averr == AVERROR(EISDIR) || averr == AVERROR(EPERM))
        return aeFileOpen;
    if (averr == AVERROR(ENOMEM))
        return aeMemory;
    if (averr == AVERROR_DECODER_NOT_FOUND)
        return aeCodec;
    return aeFileForm;
}

// The FFmpeg free functions take the address of a pointer, so each deleter passes the address of
// its own copy; the unique_ptr lets go of its pointer anyway.
struct FormatCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct SwrCloser {
    void operator()(SwrContext *c) const { swr_free(&c); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using SwrPtr = std::unique_ptr<SwrContext, SwrCloser>;

// Containers whose stated duration is exact (sample counts in the header).
bool durationIsExact(const AVFormatContext *fmt)
{
    // Compared with the demuxer's short name; for any other container, Open counts frames from the
    // packets.
    static const char *const exact[] = {"wav", "w64", "flac", "aiff", "caf", "wv", "ape"};
    for (const char *name : exact)
        if (std::strcmp(fmt->iformat->name, name) == 0)
            return true;
    return false;
}

FormatPtr openFormat(const QString &filename, int *error)
{
    AVFormatContext *raw = nullptr;
    const QByteArray path = QFile::encodeName(filename);
    // On failure avformat_open_input frees the context itself, so raw needs no cleanup on that
    // path.
    const int r = avformat_open_input(&raw, path.constData(), nullptr, nullptr);
    if (r < 0) {
        *error = mapOpenError(r);
        return nullptr;
    }
    return FormatPtr(raw);
}

} // namespace

struct FfmpegDecoder::Private {
    FormatPtr format;
    CodecPtr codec;
    SwrPtr swr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int streamIndex = -1;

    PcmFormat source;
    PcmFormat output;
    // The layout, rate and sample format the resampler was set up for.
    AVChannelLayout swrInLayout{};
    int swrInRate = 0;
    // -1 matches no sample format, and swr starts out null, so the first frame always sets up the
    // resampler.
    int swrInFormat = -1;

    QByteArray pending; // decoded, not yet delivered
    // Bytes at the front of pending that Read has already handed out; append compacts them away.
    qsizetype pendingPos = 0;
    qint64 position = 0;
    qint64 sourceFrames = 0; // length of the source in sample frames (source rate)
    qint64 length = 0;       // in output bytes
    // Set by the first Read; from then on SetOutputFormat refuses any change.
    bool started = false;
    bool drained = false;  // decoder flushed
    bool finished = false; // decoder and resampler flushed

    // Only the raw FFmpeg objects are freed here; format, codec and swr are released by their
    // deleters.
    ~Private()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_channel_layout_uninit(&swrInLayout);
    }

    qint64 available() const { return pending.size() - pendingPos; }

    void computeLength()
    {
        // Rounded to the nearest frame: 441000 source frames at 44100 Hz resampled to 48000 Hz
        // give 480000 frames, then times BlockAlign bytes.
        const qint64 frames =
            source.rate > 0 ? av_rescale_rnd(sourceFrames, output.rate, source.rate, AV_ROUND_NEAR_INF) : 0;
        length = frames * output.BlockAlign();
    }

    // Counts the sample frames of the stream from its packets, honouring the
    // samples a decoder is told to skip at the start and drop at the end.
    qint64 countFrames(const QString &filename)
    {
        int error = 0;
        FormatPtr scan = openFormat(filename, &error);
        if (!scan || avformat_find_stream_info(scan.get(), nullptr) < 0)
            return 0;
        // Assumes the second open lists the streams in the same order; this only guards against
        // there being fewer of them.
        if (streamIndex >= static_cast<int>(scan->nb_streams))
            return 0;
        const AVStream *st = scan->streams[streamIndex];
        AVPacket *pkt = av_packet_alloc();
        if (!pkt)
            return 0;
        qint64 total = 0;
        qint64 skipped = 0;
        while (av_read_frame(scan.get(), pkt) >= 0) {
            if (pkt->stream_index == streamIndex && pkt->duration > 0) {
                // Packet duration in stream time base becomes source-rate frames: with a time base
                // of 1/1000, a duration of 26 at 44100 Hz is 1146.6, which rounds to 1147.
                total += av_rescale_q(pkt->duration, st->time_base, AVRational{1, source.rate});
                size_t size = 0;
                const uint8_t *skip = av_packet_get_side_data(pkt, AV_PKT_DATA_SKIP_SAMPLES, &size);
                // The side data holds two 32-bit little-endian counts, samples to skip at the
                // start and then samples to drop at the end, and both are subtracted.
                if (skip && size >= 8)
                    skipped += qFromLittleEndian<quint32>(skip) + qFromLittleEndian<quint32>(skip + 4);
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
        return qMax<qint64>(0, total - skipped);
    }

    // Builds a converter from the frame's layout, rate and sample format to S16 at the output
    // rate, using the default layout for output.channels. swr and the recorded input parameters
    // are replaced only on full success.
    bool setupResampler(const AVChannelLayout &inLayout, int inRate, int inFormat)
    {
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, output.channels);
        SwrContext *s = nullptr;
        int r = swr_alloc_set_opts2(&s, &outLayout, AV_SAMPLE_FMT_S16, output.rate,
                                    const_cast<AVChannelLayout *>(&inLayout), static_cast<AVSampleFormat>(inFormat),
                                    inRate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (r < 0 || !s)
            return false;
        SwrPtr ctx(s);
        // Mono into stereo: the same signal at full level on both sides.
        if (inLayout.nb_channels == 1 && output.channels == 2) {
            const double matrix[2] = {1.0, 1.0};
            // With one input channel the stride is 1, so there is one coefficient per output row:
            // left, then right.
            swr_set_matrix(ctx.get(), matrix, 1);
        }
        if (swr_init(ctx.get()) < 0)
            return false;
        swr = std::move(ctx);
        av_channel_layout_uninit(&swrInLayout);
        av_channel_layout_copy(&swrInLayout, &inLayout);
        swrInRate = inRate;
        swrInFormat = inFormat;
        return true;
    }

    // A null input with zero samples flushes what the resampler still holds. The buffer first
    // grows to swr_get_out_samples' upper bound, then shrinks to the frames actually produced.
    void append(const uint8_t *const *in, int inSamples)
    {
        if (!swr)
            return;
        const int outMax = swr_get_out_samples(swr.get(), inSamples);
        // Nothing can come out, for example when flushing an empty resampler.
        if (outMax <= 0)
            return;
        // Compacts once at least half of pending is consumed: with 8192 bytes and pendingPos 4096,
        // the first 4096 are removed. Without this, pending would hold the whole decoded file.
        if (pendingPos > 0 && pendingPos >= pending.size() / 2) {
            pending.remove(0, pendingPos);
            pendingPos = 0;
        }
        const qsizetype old = pending.size();
        pending.resize(old + static_cast<qsizetype>(outMax) * output.BlockAlign());
        uint8_t *out = reinterpret_cast<uint8_t *>(pending.data() + old);
        const int got = swr_convert(swr.get(), &out, outMax, const_cast<const uint8_t **>(in), inSamples);
        // A negative result from swr_convert counts as zero frames, so a failed conversion adds
        // nothing.
        pending.resize(old + static_cast<qsizetype>(qMax(got, 0)) * output.BlockAlign());
    }

    void convertFrame(const AVFrame *f)
    {
        AVChannelLayout layout{};
        // An unspecified or empty layout is replaced by the default layout for the channel count,
        // taking source.channels when the frame reports none.
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&layout,
                                      f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : source.channels);
        else
            av_channel_layout_copy(&layout, &f->ch_layout);
        // The resampler is reused only when the layout, rate and sample format all match the ones
        // it was set up for.
        const bool same = swr && av_channel_layout_compare(&layout, &swrInLayout) == 0 && f->sample_rate == swrInRate &&
                          f->format == swrInFormat;
        if (!same) {
            // The source changed its format mid-way (chained streams): keep what the
            // old setup still holds, then go on with a new one.
            if (swr)
                append(nullptr, 0);
            if (!setupResampler(layout, f->sample_rate, f->format)) {
                av_channel_layout_uninit(&layout);
                // With swr null, append ignores the following frames until a later frame manages
                // to set up a new resampler.
                swr.reset();
                return;
            }
        }
        av_channel_layout_uninit(&layout);
        append(f->extended_data, f->nb_samples);
    }

    // Pulls every frame the decoder has ready. EAGAIN or any other error ends the loop, and only
    // AVERROR_EOF marks the decoder as drained.
    void receiveFrames()
    {
        while (true) {
            const int r = avcodec_receive_frame(codec.get(), frame);
            if (r == AVERROR_EOF) {
                drained = true;
                return;
            }
            if (r < 0)
                return;
            convertFrame(frame);
            av_frame_unref(frame);
        }
    }

    // Decodes until at least one more block is pending or the end is reached.
    void decodeMore()
    {
        // Each call takes a single step, and Read keeps calling until enough bytes are pending or
        // finished is set.
        if (finished)
            return;
        if (drained) {
            append(nullptr, 0); // what the resampler still holds
            finished = true;
            return;
        }
        const int r = av_read_frame(format.get(), packet);
        if (r < 0) {
            // At end of file or a read error, a null packet switches the decoder to draining.
            // drained is set even when receiveFrames did not see EOF.
            avcodec_send_packet(codec.get(), nullptr);
            receiveFrames();
            drained = true;
            return;
        }
        if (packet->stream_index == streamIndex) {
            // A damaged packet is skipped; the rest of the file still plays.
            if (avcodec_send_packet(codec.get(), packet) == AVERROR(EAGAIN)) {
                receiveFrames();
                avcodec_send_packet(codec.get(), packet);
            }
            receiveFrames();
        }
        // Runs for packets of every stream, so none stays referenced.
        av_packet_unref(packet);
    }
};

FfmpegDecoder::FfmpegDecoder() : d(std::make_unique<Private>()) {}

FfmpegDecoder::~FfmpegDecoder() = default;

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::Open(const QString &AFilename, int &AError)
{
    std::unique_ptr<FfmpegDecoder> s(new FfmpegDecoder);
    Private &p = *s->d;
    int error = aeUnknown;
    p.format = openFormat(AFilename, &error);
    if (!p.format) {
        AError = error;
        return nullptr;
    }
    if (avformat_find_stream_info(p.format.get(), nullptr) < 0) {
        AError = aeFileForm;
        return nullptr;
    }
    const AVCodec *decoder = nullptr;
    // Returns the stream index or an error code, and sets decoder to the codec for that stream.
    p.streamIndex = av_find_best_stream(p.format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (p.streamIndex < 0) {
        AError = p.streamIndex == AVERROR_DECODER_NOT_FOUND ? aeCodec : aeFileForm;
        return nullptr;
    }
    AVStream *st = p.format->streams[p.streamIndex];
    // Other streams (cover pictures, video) are not read at all.
    for (unsigned i = 0; i < p.format->nb_streams; ++i)
        if (static_cast<int>(i) != p.streamIndex)
            p.format->streams[i]->discard = AVDISCARD_ALL;
    if (!decoder) {
        AError = aeCodec;
        return nullptr;
    }
    p.codec.reset(avcodec_alloc_context3(decoder));
    p.packet = av_packet_alloc();
    p.frame = av_frame_alloc();
    if (!p.codec || !p.packet || !p.frame) {
        AError = aeMemory;
        return nullptr;
    }
    if (avcodec_parameters_to_context(p.codec.get(), st->codecpar) < 0 ||
        avcodec_open2(p.codec.get(), decoder, nullptr) < 0) {
        AError = aeCodec;
        return nullptr;
    }
    // Taken from the opened codec context, so the parameters the decoder settled on are used.
    p.source.rate = p.codec->sample_rate;
    p.source.channels = p.codec->ch_layout.nb_channels;
    if (!p.source.IsValid()) {
        AError = aeFileForm;
        return nullptr;
    }
    p.output = p.source;

    // For exact containers the count is skipped and sourceFrames stays 0. The stream duration
    // comes next, then the container duration in AV_TIME_BASE (microsecond) units: 180,000,000 at
    // 44100 Hz gives 7,938,000 frames.
    if (!durationIsExact(p.format.get()))
        p.sourceFrames = p.countFrames(AFilename);
    if (p.sourceFrames <= 0) {
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            p.sourceFrames = av_rescale_q(st->duration, st->time_base, AVRational{1, p.source.rate});
        else if (p.format->duration != AV_NOPTS_VALUE && p.format->duration > 0)
            p.sourceFrames = av_rescale(p.format->duration, p.source.rate, AV_TIME_BASE);
    }
    // When no duration is known the length stays 0 until the stream ends.
    p.computeLength();
    AError = aeOK;
    return s;
}

PcmFormat FfmpegDecoder::SourceFormat() const
{
    return d->source;
}

PcmFormat FfmpegDecoder::Format() const
{
    return d->output;
}

bool FfmpegDecoder::SetOutputFormat(const PcmFormat &AFormat)
{
    // Refuses after the first Read, for an invalid format and above 8 channels; asking for the
    // current output format still reports success.
    if (d->started || !AFormat.IsValid() || AFormat.channels > 8)
        return AFormat == d->output;
    d->output = AFormat;
    d->computeLength();
    return true;
}

qint64 FfmpegDecoder::Length() const
{
    return d->length;
}

qint64 FfmpegDecoder::Position() const
{
    return d->position;
}

bool FfmpegDecoder::IsActive() const
{
    // Stays active until decoding has finished and every pending byte has been handed out.
    return !(d->finished && d->available() == 0);
}

qint64 FfmpegDecoder::Read(char *ABuffer, qint64 AMax)
{
    Private &p = *d;
    p.started = true;
    const int align = p.output.BlockAlign();
    // Rounds down to whole frames: with a 4-byte block, 1023 becomes 1020, and anything below 4
    // returns 0.
    AMax -= AMax % align;
    if (AMax <= 0)
        return 0;
    while (p.available() < AMax && !p.finished)
        p.decodeMore();
    // Also whole frames, so a trailing partial frame is never copied out.
    const qint64 n = qMin(AMax, p.available() - p.available() % align);
    if (n > 0) {
        std::memcpy(ABuffer, p.pending.constData() + p.pendingPos, static_cast<size_t>(n));
        p.pendingPos += n;
        p.position += n;
    }
    // A leftover partial frame at the end is dropped, and Length then equals the final position.
    if (p.finished && p.available() < align) {
        // Now the length is known for certain.
        p.pending.clear();
        p.pendingPos = 0;
        p.length = p.position;
    }
    return n;
}
