#pragma once
// Walks the audio frames of one MPEG Layer III stream for copying them as they
// are: from the library's audio start to its audio end, skipping garbage
// between frames by resynchronising, dropping frames of another layer, version,
// sample rate or channel count, a truncated last frame and the stream's own
// Xing/Info/VBRI frame (whose LAME tag gives the encoder delay and padding).
// What it skipped is counted in Stats().
//
//   TMPEGFrameScanner scanner;
//   if (scanner.OpenFile(name)) while (scanner.Next(frame)) out.write(scanner.FrameBytes());
//
// A frame is taken when its header is a Layer III header whose frame lies in
// the audio range and either follows the previous frame directly or is
// followed by another frame header (or the end of the range). Reads in blocks;
// never throws.
#include "vexaaudiofilempegfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The stream properties that must be the same in every frame that is copied.
struct TMPEGStreamFormat {
    quint8 VersionID = 1; // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1 (1: none yet)
    quint32 SampleRate = 0;
    bool Mono = false;

    bool IsValid() const { return SampleRate > 0; }
    int Channels() const { return Mono ? 1 : 2; }
    // Samples per Layer III frame: 1152 for MPEG 1, else 576.
    int SamplesPerFrame() const { return VersionID == 3 ? 1152 : 576; }
    bool operator==(const TMPEGStreamFormat &) const = default;
    static TMPEGStreamFormat Of(const TMPEGFrameData &AFrame);
};

// One frame taken by the scanner.
struct TMPEGAudioFrame {
    qint64 Offset = 0; // of its header in the file
    int Length = 0;    // bytes, padding included
    TMPEGFrameData Header;
};

struct TMPEGScanStats {
    qint64 GarbageBytes = 0;     // bytes skipped between frames (leading garbage included)
    int GarbageRuns = 0;         // places where the scanner lost and found the frame sync
    int ForeignFrames = 0;       // frames of another layer, version, rate or channel count
    int TruncatedFrames = 0;     // a last frame that the audio range cuts short
    int Frames = 0;              // audio frames taken
    qint64 FrameBytes = 0;       // their bytes
    bool VBRHeader = false;      // the stream's own Xing/Info/VBRI frame was left out
    QByteArray VBRHeaderID;      // "Xing", "Info" or "VBRI"
    qint32 VBRHeaderFrames = -1; // the frame count it claims (-1 when none)
    bool LAMETag = false;        // that frame carries a LAME tag
    int EncoderDelay = -1;       // from the LAME tag, -1 without one
    int Padding = -1;            // from the LAME tag, -1 without one
    int FirstMainDataBegin = 0;  // bytes the first audio frame takes from before it
};

class TMPEGFrameScanner
{
public:
    // The stream's LAME tag as it stands: the 36 bytes from its version string on.
    static constexpr int kLAMETagSize = 36;

    // Opens AFilename and finds its first audio frame, limited to the library's
    // audio range. AFormat fixes the format to keep (the first frame's when
    // invalid). False when the file cannot be read or holds no Layer III frame;
    // Problem() says which.
    bool OpenFile(const QString &AFilename, const TMPEGStreamFormat &AFormat = {});
    // The same on an open device, over [AStart, AEnd).
    bool Open(QIODevice *ADevice, qint64 AStart, qint64 AEnd, const TMPEGStreamFormat &AFormat = {});

    // The next audio frame; false at the end of the range.
    bool Next(TMPEGAudioFrame &AFrame);
    // The bytes of the frame Next() returned last, valid until the next call.
    QByteArrayView FrameBytes() const { return FFrameBytes; }

    enum class TProblem { None, CannotOpen, NoFrames, NotLayer3 };
    TProblem Problem() const { return FProblem; }
    // The format of the frames taken (the first frame's, or the one asked for).
    const TMPEGStreamFormat &Format() const { return FFormat; }
    // The layer of the first frame found: 1 Layer III, 2 Layer II, 3 Layer I.
    int FirstLayerID() const { return FFirstLayerID; }
    const TMPEGScanStats &Stats() const { return FStats; }
    // The stream's LAME tag (kLAMETagSize bytes), empty without one.
    QByteArray LAMETag() const { return FLAMETag; }
    qint64 AudioStart() const { return FStart; }
    qint64 AudioEnd() const { return FEnd; }
    // How far the scan has come, from AudioStart() to AudioEnd().
    qint64 Position() const { return FPos; }

private:
    // The bytes [APos, APos + ACount), shorter at the end of the range;
    // valid until the next call.
    QByteArrayView Peek(qint64 APos, qint64 ACount);
    // A Layer III, II or I header at APos with a frame length (no free format).
    bool HeaderAt(qint64 APos, TMPEGFrameData &AHeader, int &ALength);
    bool Matches(const TMPEGFrameData &AHeader) const;
    // The first taken frame holds a Xing/Info/VBRI header: note it and its LAME tag.
    bool ReadVBRHeader(const TMPEGAudioFrame &AFrame, QByteArrayView ABytes);
    // Scans on from FPos; true with the next frame of any kind in FCurrent.
    bool NextAnyFrame(TMPEGAudioFrame &AFrame);

    QFile FFile;
    QIODevice *FDevice = nullptr;
    qint64 FStart = 0;
    qint64 FEnd = 0;
    qint64 FPos = 0;
    bool FSynced = false;
    bool FFirst = true;
    QByteArray FBlock;
    qint64 FBlockStart = 0;
    QByteArrayView FFrameBytes; // in FBlock
    TMPEGStreamFormat FFormat;
    TProblem FProblem = TProblem::None;
    int FFirstLayerID = 0;
    TMPEGScanStats FStats;
    QByteArray FLAMETag;
    bool FHavePending = false;
    TMPEGAudioFrame FPending;
    QByteArrayView FPendingBytes; // in FBlock
};
