#pragma once
// Walks the frames of a version 2.3 or 2.4 tag and repairs on the way what
// other taggers are known to break: a header that only claims an extended
// header, foreign frames that hide the next one, frames with only an ID or
// without data, sizes that cannot be right, format flags the frame has no room
// for. It hands out each readable frame with its data de-unsynchronised and
// inflated; which class reads the frame and how it enters the model is left
// to the tag.
#include "id3v2frameheader.h"

#include <QByteArray>

class TID3v2FrameWalker
{
public:
    // A frame found by the walker.
    struct TFrame {
        // Format flags for which the frame has no room are cleared.
        TID3v2FrameHeader Header;
        // De-unsynchronised and inflated.
        QByteArray Data;
        // The data was de-unsynchronised.
        bool Unsynchronised = false;
        // Where the data starts in the tag body.
        qsizetype DataStart = 0;
    };

    // ABody: the tag behind its 10-byte header (a 2.3 tag's unsynchronisation
    // already removed). AExtendedHeader: the header's flag. ASynchsafe: the
    // frame sizes are synchsafe. AAllUnsynchronised: a 2.4 header's flag that
    // every frame is unsynchronised. AFastDecoding: frames that no list shows
    // are passed over.
    TID3v2FrameWalker(const QByteArray &ABody, int AMajorVersion, bool AExtendedHeader, bool ASynchsafe,
                      bool AAllUnsynchronised, bool AFastDecoding);

    // The next readable frame; false when the frames end.
    bool Next(TFrame &AFrame);
    // The end (in the body) of the last frame whose data was passed.
    qsizetype LastFrameEnd() const { return FLastFrameEnd; }
    // A MusicMatch "NORM" frame was met: the tag's size in its header is not to be trusted.
    bool NormMet() const { return FNormMet; }

private:
    enum class TStep {
        Frame,   // a frame to hand out, or (for a repair) nothing to repair
        Skipped, // the walk goes on at the next frame header
        End      // the frames end here
    };
    using TRepair = TStep (TID3v2FrameWalker::*)(TID3v2FrameHeader &);

    // Where the first frame starts.
    qsizetype SkipExtendedHeader(bool AExtendedHeader) const;
    TStep Step(TFrame &AFrame);

    // The repairs of a frame header, tried in this order once the header is read.
    TStep DropMusicMatchNCON(TID3v2FrameHeader &AHeader);
    TStep SkipOneByteWOAR(TID3v2FrameHeader &AHeader);
    TStep ReadFrameBehindNORM(TID3v2FrameHeader &AHeader);
    TStep EndAtNonFrame(TID3v2FrameHeader &AHeader);
    TStep DropTwoByteComment(TID3v2FrameHeader &AHeader);
    TStep SkipFrameWithoutSize(TID3v2FrameHeader &AHeader);
    TStep SkipFrameWithoutData(TID3v2FrameHeader &AHeader);

    // The bytes the format flags put before the data; returns the data's size.
    qint64 TakeFormatBytes(TID3v2FrameHeader &AHeader, quint32 &AInflatedSize);
    TStep SkipImplausibleSize(const QByteArray &AID, qint64 ASize);
    // Whether the frame's data can and need be read.
    bool IsReadable(const TID3v2FrameHeader &AHeader) const;
    // Fills AFrame's data; false when compressed data does not inflate.
    bool ReadData(TFrame &AFrame, qsizetype ADataStart, quint32 AInflatedSize) const;
    TStep DropMCDI(qsizetype ADataStart, qint64 ASize);

    // Whether a known frame ID stands at AAt.
    bool FrameIDAt(qsizetype AAt) const;

    const QByteArray FBody;
    const int FMajorVersion;
    const bool FSynchsafe;
    const bool FAllUnsynchronised;
    const bool FFastDecoding;
    qsizetype FPos = 0;
    qsizetype FHeaderStart = 0;
    qsizetype FLastFrameEnd = 0;
    bool FNormMet = false;
    bool FEnded = false;
};
