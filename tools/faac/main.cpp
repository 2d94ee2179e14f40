// faac: encodes a 16-bit PCM WAV file or stream to AAC, as raw ADTS or inside an
// MP4 container, with libavcodec's native AAC encoder.
//
//   faac -q N -o DEST -          ADTS from standard input
//   faac -q N -w -o DEST -       MP4 from standard input
//   faac [OPTIONS...] DEST -     a destination without -o (custom command lines)
#include "mp4room.h"
#include "wavinput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parses the command line into Options, reads the WAV header through WavInput, then encodes into a
// hidden temporary file beside the destination and renames it over DEST only after every step
// succeeds. Encoder owns the libavcodec and libavformat objects. Its run opens the muxer and the
// codec, converts each block of interleaved 16-bit samples to planar floats, and hands finished
// packets to the muxer through drain. For MP4 output, finishMp4 then rewrites the movie atom of
// the closed temporary file before the rename. A signal handler removes the temporary file if the
// program is stopped while that file exists.
constexpr int ExitUsage = 1;
constexpr int ExitFailure = 2;
// Zero-filled space kept in the MP4 movie atom for tags written later.
constexpr uint32_t TagRoom = 2048;

const char *const Usage = "Usage: faac [OPTIONS] [-o DEST | DEST] INPUT\n"
                          "Encodes 16-bit PCM WAV audio (1 to 8 channels) to AAC.\n"
                          "\n"
                          "  INPUT       a WAV file, or \"-\" for a WAV stream on standard input; a data\n"
                          "              size of 0 or 0xFFFFFFFF (length unknown) is read to the end\n"
                          "  -o DEST     the file to write; without -o, a file name given before INPUT\n"
                          "              names it, else INPUT's name with \".aac\" (\".m4a\" with -w)\n"
                          "  -q N        quality, 10 to 500 (default 100); higher is larger and better\n"
                          "  -b N        average bitrate in kbit/s per channel (overrides -q)\n"
                          "  -c N        bandwidth in Hz (default: chosen by the encoder)\n"
                          "  -w          wrap the AAC stream in an MP4 container (implied when DEST ends\n"
                          "              in \".mp4\", \".m4a\" or \".m4b\"); otherwise ADTS is written\n"
                          "  -h, --help  show this text\n"
                          "\n"
                          "Exit status: 0 done, 1 bad arguments, 2 an input, encoding or output error.\n";

// Filled by parseArgs, which checks the ranges: quality 10 to 500, bitrate 8 to 576 per channel,
// cutoff 1000 to 48000 Hz. Zero bitrate or cutoff leaves the choice to the quality table or the
// encoder, and mp4 may also be set from dest's extension.
struct Options {
    int quality = 100;
    int bitrateKbps = 0; // per channel; 0 = from quality
    int cutoff = 0;
    bool mp4 = false;
    std::string input;
    std::string dest;
};

enum class ParseResult { Run, Help, Bad };

// Accepts only a whole base-10 number with nothing after it. strtol skips leading white space, so
// " 42" passes but "42 " does not. The ±1e9 bound keeps the cast to int lossless, and value is
// untouched on failure.
bool parseInt(const std::string &text, int &value)
{
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < -1000000000 || v > 1000000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Gives the last dot-suffix of the final path component, lower-cased and with the dot, or empty:
// "dir.v2/Song.WAV" gives ".wav", while "dir.v2/song" gives empty because its only dot lies before
// the slash.
std::string lowerExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool isMp4Name(const std::string &path)
{
    const std::string ext = lowerExtension(path);
    return ext == ".mp4" || ext == ".m4a" || ext == ".m4b";
}

// Options may appear anywhere. After "--", every argument is a name, as are "-" and any
// one-character argument. A repeated option keeps its last value. The positional count, together
// with whether -o was seen, then decides input and dest.
ParseResult parseArgs(int argc, char **argv, Options &o, std::string &error)
{
    std::vector<std::string> positional;
    bool haveDest = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
            return ParseResult::Help;
        if (arg == "-w") {
            o.mp4 = true;
            continue;
        }
        // Only the letter after the dash selects the option, so "-quality" reaches -q and then
        // fails as the number "uality".
        const char opt = arg[1];
        if (opt != 'q' && opt != 'b' && opt != 'c' && opt != 'o') {
            error = "unknown option " + arg;
            return ParseResult::Bad;
        }
        // The value follows in the same argument ("-q150") or in the next one.
        std::string value;
        if (arg.size() > 2) {
            value = arg.substr(2);
        } else if (i + 1 < argc) {
            // The next argument is taken as the value even if it starts with a dash, so "-o -x"
            // writes a file named "-x".
            value = argv[++i];
        } else {
            error = "option " + arg + " needs a value";
            return ParseResult::Bad;
        }
        if (opt == 'o') {
            if (value.empty()) {
                error = "empty destination";
                return ParseResult::Bad;
            }
            o.dest = value;
            haveDest = true;
            continue;
        }
        int n = 0;
        if (!parseInt(value, n)) {
            error = "option -" + std::string(1, opt) + " needs a number, not \"" + value + "\"";
            return ParseResult::Bad;
        }
        if (opt == 'q') {
            if (n < 10 || n > 500) {
                error = "quality must be 10 to 500";
                return ParseResult::Bad;
            }
            o.quality = n;
        } else if (opt == 'b') {
            if (n < 8 || n > 576) {
                error = "bitrate must be 8 to 576 kbit/s per channel";
                return ParseResult::Bad;
            }
            o.bitrateKbps = n;
        } else {
            if (n < 1000 || n > 48000) {
                error = "bandwidth must be 1000 to 48000 Hz";
                return ParseResult::Bad;
            }
            o.cutoff = n;
        }
    }
    // With -o, exactly one name is the input. Without -o, two names are DEST then INPUT, and a
    // single file name derives DEST. Standard input alone gives nothing to derive a name from, so
    // it needs a destination.
    if (haveDest && positional.size() == 1) {
        o.input = positional[0];
    } else if (!haveDest && positional.size() == 2) {
        o.dest = positional[0];
        o.input = positional[1];
    } else if (!haveDest && positional.size() == 1 && positional[0] != "-") {
        o.input = positional[0];
        const std::string ext = lowerExtension(o.input);
        // The extension is swapped: "take.WAV" becomes "take.aac", or "take.m4a" with -w; "take"
        // becomes "take.aac".
        o.dest = o.input.substr(0, o.input.size() - ext.size()) + (o.mp4 ? ".m4a" : ".aac");
    } else if (positional.empty()) {
        error = "no input given";
        return ParseResult::Bad;
    } else if (!haveDest && positional.size() == 1) {
        error = "no destination given for standard input";
        return ParseResult::Bad;
    } else {
        error = "too many file names";
        return ParseResult::Bad;
    }
    if (o.dest == "-") {
        error = "the destination must be a file";
        return ParseResult::Bad;
    }
    // The name can turn MP4 on but never off, so "-w out.aac" still writes MP4 into "out.aac".
    if (isMp4Name(o.dest))
        o.mp4 = true;
    return ParseResult::Run;
}

// Average bitrate for a quality value. The table gives the total for a stereo
// signal in kbit/s (10 -> 30, 50 -> 70, 100 -> 132, 150 -> 190, 200 -> 215,
// 300 -> 252, 500 -> 302); values in between are interpolated linearly. Each
// channel gets half the stereo figure, so mono takes half and 5.1 three times as
// much. The result is clamped to what the encoder can put in a frame
// (6144 bits per channel per 1024 samples), which only bites at low sample rates.
int64_t qualityBitrate(int quality, int channels)
{
    static constexpr std::array<std::pair<int, int>, 11> Table = {{
        {10, 30},
        {50, 70},
        {100, 132},
        {150, 190},
        {200, 215},
        {250, 235},
        {300, 252},
        {350, 268},
        {400, 280},
        {450, 292},
        {500, 302},
    }};
    double stereoKbps = Table.back().second;
    for (size_t i = 1; i < Table.size(); ++i) {
        if (quality <= Table[i].first) {
            const auto [q0, k0] = Table[i - 1];
            const auto [q1, k1] = Table[i];
            // Interpolates between the bracketing rows: quality 125 lies between 100 -> 132 and
            // 150 -> 190, giving 132 + 58 * 25 / 50 = 161 kbit/s for stereo.
            stereoKbps = k0 + (k1 - k0) * static_cast<double>(quality - q0) / (q1 - q0);
            break;
        }
    }
    // Takes half the stereo figure, in bit/s, per channel: 161 * 500 = 80500, so stereo gets
    // 161000 and 6 channels 483000. The cast drops any fraction before the multiplication.
    return static_cast<int64_t>(stereoKbps * 500.0) * channels;
}

// The file being written; removed if a signal ends the program before the rename.
std::string gTempPath;
// Set only once gTempPath holds the whole name; the handler reads the string only while this is
// set.
volatile std::sig_atomic_t gHaveTemp = 0;

// After removing the file, restoring the default action and raising the signal again makes the
// process end with that signal's usual status.
void onSignal(int sig)
{
    if (gHaveTemp)
        unlink(gTempPath.c_str());
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installSignalHandlers()
{
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaction(sig, &sa, nullptr);
}

std::string avError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// One Encoder serves one encode. Its destructor also closes the output after a failed run, which
// lets main unlink or reopen the file afterwards.
class Encoder
{
public:
    // The libav free functions used here take a pointer to a null object, so members that run
    // never allocated are skipped. pb is closed before its format context is freed.
    ~Encoder()
    {
        avcodec_free_context(&FCodec);
        if (FOut) {
            avio_closep(&FOut->pb);
            avformat_free_context(FOut);
        }
        av_frame_free(&FFrame);
        av_packet_free(&FPacket);
    }

    bool run(const Options &o, faac::WavInput &in, const std::string &tempPath);
    const std::string &error() const { return FError; }

private:
    bool fail(const std::string &what, int code)
    {
        FError = what + ": " + avError(code);
        return false;
    }
    bool openCodec(const Options &o, const faac::WavFormat &fmt);
    bool drain();

    AVCodecContext *FCodec = nullptr;
    AVFormatContext *FOut = nullptr;
    AVStream *FStream = nullptr;
    AVFrame *FFrame = nullptr;
    AVPacket *FPacket = nullptr;
    std::string FError;
};

// FOut must already exist, because the muxer's flags decide whether the codec keeps its setup as
// global extradata. Then checks the sample rate, picks the channel layout, and sets the bitrate
// from -b or the quality table, capped at the per-frame limit.
bool Encoder::openCodec(const Options &o, const faac::WavFormat &fmt)
{
    const AVCodec *codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        FError = "the AAC encoder is not available";
        return false;
    }
    if (codec->supported_samplerates) {
        bool known = false;
        std::string list;
        for (const int *r = codec->supported_samplerates; *r; ++r) {
            known = known || *r == fmt.sampleRate;
            list += (list.empty() ? "" : ", ") + std::to_string(*r);
        }
        if (!known) {
            FError =
                "a sample rate of " + std::to_string(fmt.sampleRate) + " Hz cannot be encoded (possible: " + list + ")";
            return false;
        }
    }
    FCodec = avcodec_alloc_context3(codec);
    if (!FCodec) {
        FError = "out of memory";
        return false;
    }
    FCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    FCodec->sample_rate = fmt.sampleRate;
    FCodec->time_base = AVRational{1, fmt.sampleRate};
    // A channel mask from an extensible header is used when it fits the channel
    // count; otherwise the usual layout for that many channels.
    if (fmt.channelMask && std::popcount(fmt.channelMask) == fmt.channels)
        av_channel_layout_from_mask(&FCodec->ch_layout, fmt.channelMask);
    else
        av_channel_layout_default(&FCodec->ch_layout, fmt.channels);
    // Allows 6144 bits per channel per 1024-sample frame: stereo at 8000 Hz allows 6144 * 2 * 8000
    // / 1024 = 96000 bit/s, so quality 100 (132000) is cut to 96000. At 44100 Hz the cap is
    // 529200.
    const int64_t maxBitrate = int64_t{6144} * fmt.channels * fmt.sampleRate / 1024;
    // -b counts per channel in kbit/s, so -b 64 on 6 channels asks for 384000 bit/s.
    const int64_t wanted =
        o.bitrateKbps ? int64_t{1000} * o.bitrateKbps * fmt.channels : qualityBitrate(o.quality, fmt.channels);
    FCodec->bit_rate = std::min(wanted, maxBitrate);
    // Bandwidth is capped at half the sample rate: -c 20000 on 22050 Hz input becomes 11025.
    if (o.cutoff)
        FCodec->cutoff = std::min(o.cutoff, fmt.sampleRate / 2);
    if (FOut->oformat->flags & AVFMT_GLOBALHEADER)
        FCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(FCodec, codec, nullptr);
    if (rc < 0) {
        char layout[128] = {};
        av_channel_layout_describe(&FCodec->ch_layout, layout, sizeof layout);
        FError = "cannot start the AAC encoder for " + std::to_string(fmt.channels) + " channels (" + layout + ") at " +
                 std::to_string(fmt.sampleRate) + " Hz: " + avError(rc);
        return false;
    }
    return true;
}

// Moves every packet the encoder has ready to the muxer. EAGAIN means it wants more input, and EOF
// follows the flush in run; both count as success. Timestamps are converted from the codec's
// 1/sampleRate base to the stream's, since writing the header may change the stream's.
bool Encoder::drain()
{
    for (;;) {
        int rc = avcodec_receive_packet(FCodec, FPacket);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return fail("encoding failed", rc);
        av_packet_rescale_ts(FPacket, FCodec->time_base, FStream->time_base);
        FPacket->stream_index = FStream->index;
        rc = av_write_frame(FOut, FPacket);
        av_packet_unref(FPacket);
        if (rc < 0)
            return fail("cannot write", rc);
    }
}

// Order matters: the output context exists before openCodec reads its flags, the stream parameters
// come from the opened codec, and only then is the file opened and the header written. After the
// last block the encoder is flushed, the trailer written and the file closed, with write errors
// checked.
bool Encoder::run(const Options &o, faac::WavInput &in, const std::string &tempPath)
{
    const faac::WavFormat &fmt = in.format();
    // ADTS without MP4. With MP4, a ".mp4" name gets the "mp4" muxer, and every other name, such
    // as ".m4a", ".m4b" or any name given with -w, gets the "ipod" one.
    const char *muxer = !o.mp4 ? "adts" : (lowerExtension(o.dest) == ".mp4" ? "mp4" : "ipod");
    int rc = avformat_alloc_output_context2(&FOut, nullptr, muxer, nullptr);
    if (rc < 0)
        return fail("cannot create the output", rc);
    // No "encoder" tag and no wall-clock times in the container.
    FOut->flags |= AVFMT_FLAG_BITEXACT;
    if (!openCodec(o, fmt))
        return false;

    FStream = avformat_new_stream(FOut, nullptr);
    FFrame = av_frame_alloc();
    FPacket = av_packet_alloc();
    if (!FStream || !FFrame || !FPacket) {
        FError = "out of memory";
        return false;
    }
    rc = avcodec_parameters_from_context(FStream->codecpar, FCodec);
    if (rc < 0)
        return fail("cannot set up the output", rc);
    FStream->time_base = FCodec->time_base;
    // "file:" keeps a name with a colon from being taken as another protocol.
    rc = avio_open(&FOut->pb, ("file:" + tempPath).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail("cannot create \"" + tempPath + "\"", rc);
    rc = avformat_write_header(FOut, nullptr);
    if (rc < 0)
        return fail("cannot write the header", rc);

    // Uses 1024 samples when the codec reports no frame size. The buffer holds one frame of
    // interleaved 16-bit samples, e.g. 1024 * 2 * 2 = 4096 bytes for stereo.
    const int frameSize = FCodec->frame_size > 0 ? FCodec->frame_size : 1024;
    const int channels = fmt.channels;
    std::vector<unsigned char> pcm(static_cast<size_t>(frameSize) * channels * 2);
    int64_t pts = 0;
    for (;;) {
        // Yields fewer than frameSize frames only when the data runs out, 0 at its end, and -1 on
        // a read error.
        const long frames = in.readFrames(pcm.data(), frameSize);
        if (frames < 0) {
            FError = in.error();
            return false;
        }
        if (frames == 0)
            break;
        // The encoder takes a shorter last frame and pads it itself, so the
        // container's duration stays that of the input.
        FFrame->nb_samples = static_cast<int>(frames);
        FFrame->format = FCodec->sample_fmt;
        FFrame->sample_rate = FCodec->sample_rate;
        // The previous send was followed by av_frame_unref, so each block sets up the layout and
        // buffers again.
        rc = av_channel_layout_copy(&FFrame->ch_layout, &FCodec->ch_layout);
        if (rc >= 0)
            rc = av_frame_get_buffer(FFrame, 0);
        if (rc < 0)
            return fail("out of memory", rc);
        // De-interleaves: channel c starts 2 * c bytes into the buffer and recurs every 2 *
        // channels bytes; its samples go to plane c.
        for (int c = 0; c < channels; ++c) {
            auto *dst = reinterpret_cast<float *>(FFrame->extended_data[c]);
            const unsigned char *src = pcm.data() + 2 * c;
            for (long i = 0; i < frames; ++i, src += 2 * channels) {
                // Little-endian 16-bit to float in [-1, 1): bytes 0x00 0x80 give -32768 and -1.0;
                // bytes 0xFF 0x7F give 32767 and about 0.99997.
                const auto v = static_cast<int16_t>(static_cast<uint16_t>(src[0] | (src[1] << 8)));
                dst[i] = static_cast<float>(v) / 32768.0f;
            }
        }
        // pts counts samples from 0 in the 1/sampleRate base: 0, 1024, 2048 for full frames.
        FFrame->pts = pts;
        pts += frames;
        rc = avcodec_send_frame(FCodec, FFrame);
        av_frame_unref(FFrame);
        if (rc < 0)
            return fail("encoding failed", rc);
        if (!drain())
            return false;
        // A short block means the data is exhausted, and the encoder accepts a smaller frame only
        // as the last one.
        if (frames < frameSize)
            break;
    }
    rc = avcodec_send_frame(FCodec, nullptr);
    if (rc < 0)
        return fail("encoding failed", rc);
    if (!drain())
        return false;
    rc = av_write_trailer(FOut);
    if (rc < 0)
        return fail("cannot finish the output", rc);
    // Write errors are kept in the context, so the error field is checked after the flush and
    // again by avio_closep.
    avio_flush(FOut->pb);
    if (FOut->pb->error < 0)
        return fail("cannot write \"" + tempPath + "\"", FOut->pb->error);
    rc = avio_closep(&FOut->pb);
    if (rc < 0)
        return fail("cannot write \"" + tempPath + "\"", rc);
    return true;
}

// A temporary file beside the destination; empty on failure (error set).
std::string makeTempFile(const std::string &dest, std::string &error)
{
    // Creates the file in the destination's folder, so the final rename stays on one file system.
    // "out/a.m4a" gives "out/.a.m4a.XXXXXX", with the X's filled in by mkstemp.
    const size_t slash = dest.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
    std::string path = dir + "." + name + ".XXXXXX";
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = "cannot create a file in the folder of \"" + dest + "\": " + std::strerror(errno);
        return {};
    }
    // mkstemp makes the file private; give it the mode a new file normally gets.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the old mask goes straight back; with 022 the file
    // ends up 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return std::string(buf.data());
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    std::string error;
    switch (parseArgs(argc, argv, o, error)) {
    case ParseResult::Help:
        std::fputs(Usage, stdout);
        return 0;
    case ParseResult::Bad:
        std::fprintf(stderr, "faac: %s\n\n%s", error.c_str(), Usage);
        return ExitUsage;
    case ParseResult::Run:
        break;
    }
    av_log_set_level(AV_LOG_ERROR);

    faac::WavInput in;
    // The input is checked before any file is created, so a bad input leaves nothing behind.
    if (!in.open(o.input) || !in.readHeader()) {
        std::fprintf(stderr, "faac: %s\n", in.error().c_str());
        return ExitFailure;
    }

    // Handlers are in place before the temporary file exists. gTempPath is assigned before
    // gHaveTemp is set.
    installSignalHandlers();
    const std::string temp = makeTempFile(o.dest, error);
    if (temp.empty()) {
        std::fprintf(stderr, "faac: %s\n", error.c_str());
        return ExitFailure;
    }
    gTempPath = temp;
    gHaveTemp = 1;

    bool ok;
    {
        // Leaving this block destroys the Encoder, closing the temporary file before finishMp4
        // reopens it or unlink removes it.
        Encoder encoder;
        ok = encoder.run(o, in, temp);
        if (!ok)
            error = encoder.error();
    }
    if (ok && o.mp4)
        ok = faac::finishMp4(temp, in.format().channels, TagRoom, error);
    // rename replaces an existing DEST in one step, so DEST never holds a partly written file.
    if (ok && std::rename(temp.c_str(), o.dest.c_str()) != 0) {
        error = "cannot write \"" + o.dest + "\": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        std::fprintf(stderr, "faac: %s\n", error.c_str());
    }
    gHaveTemp = 0;
    return ok ? 0 : ExitFailure;
}
