#pragma once
// Writes a Layer III stream of copied frames behind a new Xing/Info frame:
// Begin() reserves the header frame, WriteFrame() and WriteSilence() append
// frames, Finish() goes back and writes the header with the true frame count,
// byte count and a 100-entry seek table, and a LAME tag with the encoder
// delay, the padding, the stream's length and CRCs.
//
//   TMPEGStreamWriter writer(file);
//   writer.Begin(format, firstFrameHeader);
//   writer.WriteFrame(bytes, header); ...   writer.WriteSilence(n);
//   writer.Finish(delay, padding, firstSourceLAMETag);
//
// The header is "Info" when every audio frame has one bitrate, else "Xing".
#include "mpegframescanner.h"

#include <QByteArray>

#include <future>

#include <vector>

class QIODevice;

class TMPEGStreamWriter
{
public:
    // The encoder delay and padding written when a source has no LAME tag.
    static constexpr int kDefaultEncoderDelay = 576;
    static constexpr int kDefaultPadding = 0;

    explicit TMPEGStreamWriter(QIODevice &AOut) : FOut(AOut) {}
    ~TMPEGStreamWriter();
    TMPEGStreamWriter(const TMPEGStreamWriter &) = delete;
    TMPEGStreamWriter &operator=(const TMPEGStreamWriter &) = delete;

    // Writes the placeholder of the header frame for frames like ATemplate
    // (its version, rate, channel mode, emphasis and flags). False on a write error.
    bool Begin(const TMPEGFrameData &ATemplate);
    // Appends one frame as it is. Frames are gathered into blocks: a write
    // error shows at the end of a block, or in Finish().
    bool WriteFrame(QByteArrayView ABytes, const TMPEGFrameData &AHeader);
    // Appends ACount silent frames at the bitrate of the last frame written
    // (the template's before any).
    bool WriteSilence(qint64 ACount);
    // Writes the header frame over the placeholder. ALAMETemplate is the first
    // source's LAME tag (its version, method, lowpass and flags are kept), or
    // empty. The device stands at the end afterwards.
    bool Finish(int AEncoderDelay, int APadding, const QByteArray &ALAMETemplate = {});

    qint64 AudioFrames() const { return static_cast<qint64>(FFrameSizes.size()); }
    // Bytes written: the header frame and every frame after it.
    qint64 Bytes() const { return FBytes; }
    int SamplesPerFrame() const { return TMPEGStreamFormat::Of(FTemplate).SamplesPerFrame(); }
    // Whether every audio frame had one bitrate.
    bool ConstantBitrate() const { return FConstant; }

    // A frame like ATemplate at bitrate index ABitrateIndex whose side
    // information gives no main data: it decodes to digital silence.
    static QByteArray SilentFrame(const TMPEGFrameData &ATemplate, int ABitrateIndex);
    // The Xing/Info frame (with its LAME tag) for a stream of audio frames of
    // AFrameSizes behind it, ATotalBytes bytes with it.
    static QByteArray HeaderFrame(const TMPEGFrameData &ATemplate, int ABitrateIndex, bool AConstant,
                                  const std::vector<quint16> &AFrameSizes, qint64 ATotalBytes, int AEncoderDelay,
                                  int APadding, quint16 AMusicCRC, const QByteArray &ALAMETemplate);
    // The smallest bitrate index whose frame holds the header frame's fields,
    // AWanted when its frame does.
    static int HeaderBitrateIndex(const TMPEGFrameData &ATemplate, int AWanted);
    // CRC-16 (polynomial 0x8005, reflected, as the LAME tag uses it).
    static quint16 Crc16(const char *AData, qsizetype ACount, quint16 ACrc = 0);

private:
    // Hands the gathered frames on: their CRC runs on another thread while
    // they are written and the next block is gathered.
    bool WriteBlock();
    // The music CRC of every block handed on (waits for the last one).
    quint16 MusicCRCSoFar();

    QIODevice &FOut;
    qint64 FBegin = 0;
    TMPEGFrameData FTemplate;
    int FHeaderBitrateIndex = 0;
    int FHeaderSize = 0;
    int FLastBitrateIndex = 0;
    int FFirstBitrateIndex = -1;
    bool FConstant = true;
    qint64 FBytes = 0;
    quint16 FMusicCRC = 0;            // of the blocks whose CRC is done
    std::vector<quint16> FFrameSizes; // of the audio frames, in order
    QByteArray FBlock;                // frames gathered, not yet written
    QByteArray FCrcBlock;             // the block last handed on, read by its CRC
    std::future<quint16> FCrcDone;
};
