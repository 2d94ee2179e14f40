#pragma once
// The stream summary of an MPEG audio file for the analyser: the first frame
// behind the ID3v2 tag, its Xing or VBRI header, the encoder's vendor string
// near the end of the file, and the values derived from them.
#include "audiofile/mpeg/vexaaudiofilempegfile.h"

#include <QString>

class QIODevice;

class TMPEGInfoClass
{
public:
    TMPEGInfoClass();

    // Fills every property from AStream (owned by the caller) and returns the
    // offset of the first accepted frame header; reads in blocks and never throws.
    qint64 Decode2(QIODevice &AStream, qint64 AID3v2Size, bool AID3v1Exists);

    bool VBR() const { return FVBR.Found; }
    const TMPEGVBRData &VBRFrame() const { return FVBR; }
    const TMPEGFrameData &Frame() const { return FFrame; }
    qint64 FileSize() const { return FFileLength; }
    QString MPEGVersion() const;
    QString MPEGLayer() const;
    quint16 Bitrate() const;
    quint16 Frequency() const;
    bool ProtectionBit() const { return FFrame.ProtectionBit; }
    bool PaddingBit() const { return FFrame.PaddingBit; }
    bool CopyrightBit() const { return FFrame.CopyrightBit; }
    bool OriginalBit() const { return FFrame.OriginalBit; }
    QString Channels() const;
    int ChannelsI() const { return FFrame.ModeID; }
    quint8 ModeExtension() const { return FFrame.ModeExtensionID; }
    QString Emphasis() const;
    int EmphasisID() const { return FFrame.EmphasisID; }
    QString Encoder() const;
    double Duration() const;
    qint64 TotalFrames() const;
    int FrameSize() const { return FFrame.Size; }
    qint64 StartPosition() const { return FStartPosition; }
    int MPEGVersionAsInt() const { return FFrame.VersionID; }
    int MPEGLayerAsInt() const { return FFrame.LayerID; }

    // The emphasis text of an emphasis id ("None", "50/15 ms", "Unknown", "CCIT J.17").
    static QString EmphasisText(int AEmphasisID);

    // Size of the blocks searched for the first frame.
    static constexpr qint64 kBlockSize = TVexaAudioFileMPEGFile::kWindowSize;

private:
    void Reset();
    // Searches one block; true when a frame was accepted.
    bool SearchBlock(const QByteArray &ABlock);
    void SearchVendor(QIODevice &AStream, bool AID3v1Exists);

    qint64 FID32Size = 0;
    TMPEGFrameData FFrame;
    TMPEGVBRData FVBR;
    qint64 FFileLength = 0;
    QByteArray FVendorID;
    qint64 FStartPosition = 0;
};
