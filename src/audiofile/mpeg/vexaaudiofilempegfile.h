#pragma once
// Audio properties of MPEG audio streams (MP3, MP2): the first frame, its Xing
// or VBRI header and the encoder tag near the end of the file.
#include "audiofile/vexaabstractfile.h"

#include <QByteArray>

// The first frame header found.
struct TMPEGFrameData {
    bool Found = false;
    qint32 Position = 0; // offset of the header in the window it was found in
    quint16 Size = 0;    // frame length in bytes
    bool Xing = false;   // the 6 bytes after the header are all zero
    quint8 Data[4] = {0, 0, 0, 0};
    quint8 VersionID = 0;       // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    quint8 LayerID = 0;         // 1 Layer III, 2 Layer II, 3 Layer I
    bool ProtectionBit = false; // a CRC follows the header
    quint16 BitRateID = 0;
    quint16 SampleRateID = 0;
    bool PaddingBit = false;
    bool PrivateBit = false;
    quint8 ModeID = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    quint8 ModeExtensionID = 0;
    bool CopyrightBit = false;
    bool OriginalBit = false;
    quint8 EmphasisID = 0;
    quint32 VerifiedBitrate = 0;
};

// The Xing or VBRI header of the first frame.
struct TMPEGVBRData {
    bool Found = false;
    QByteArray ID; // "Xing" or "VBRI"
    qint32 Frames = 0;
    qint32 Bytes = 0;
    quint8 Scale = 0;
    QByteArray VendorID; // the encoder tag after a Xing header, up to 9 characters ("LAME3.100")
};

class TVexaAudioFileMPEGFile : public TVexaAbstractFile
{
public:
    // Size of the window searched for the first frame, and the longest frame plus one.
    static constexpr int kWindowSize = 3458;
    static constexpr int kMaxFrameSearch = 1729;

    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return FVBR.Found; }
    QString GetFileType() const override { return QStringLiteral("MPEG"); }

    const TMPEGFrameData &Frame() const { return FFrame; }
    const TMPEGVBRData &VBR() const { return FVBR; }
    quint16 FrameSize() const { return FFrame.Size; }
    // The encoder tag found at the end of the file ("LAME3.100", "GOGO"), or empty.
    QByteArray VendorID() const { return FVendorID; }
    qint64 ID3v2Size() const { return FID3v2Size; }

    // Frame header test of four bytes.
    // Moves AStream past the zero bytes at its position, reading 16 KiB blocks,
    // at most AMaxBlocks of them (-1: no limit).
    static void SkipZeroBytes(QIODevice &AStream, int AMaxBlocks = -1);
    static bool IsFrameHeader(const quint8 *AHeader);
    // The fields of a 4-byte frame header.
    static TMPEGFrameData DecodeHeader(const quint8 *AHeader);
    // Table values of a decoded header.
    static quint16 TableBitrate(const TMPEGFrameData &AFrame);
    static quint32 TableSampleRate(const TMPEGFrameData &AFrame);
    static int Coefficient(const TMPEGFrameData &AFrame);
    static int Padding(const TMPEGFrameData &AFrame);
    static int FrameLength(const TMPEGFrameData &AFrame);
    static int VBRHeaderOffset(const TMPEGFrameData &AFrame);
    // The Xing or VBRI header at AIndex of AData (Found false when neither);
    // the vendor is the 9 bytes of the encoder's version string as they stand.
    static TMPEGVBRData ParseVBRHeader(const QByteArray &AData, qsizetype AIndex);
    // The encoder tag near the end of ATail, the last bytes of a file: "LAME" and
    // the 5 characters behind it, or "GOGO"; looked for over two frames of
    // AFrameSize bytes, backwards from the end. Empty when there is none.
    static QByteArray FindVendorInTail(const QByteArray &ATail, quint16 AFrameSize);
    // Index into the encoder table: 0 Unknown, 1 Xing, 2 FhG, 3 LAME, 4 Blade, 5 GoGo, 6 Shine;
    // AEndVendor is the encoder tag of the file's end.
    static int EncoderIndex(const TMPEGFrameData &AFrame, const TMPEGVBRData &AVBR, const QByteArray &AEndVendor);
    int EncoderIndex() const { return EncoderIndex(FFrame, FVBR, FVendorID); }
    // The encoder's name for an index of EncoderIndex; LAME's with the version of
    // the vendor string (the end-of-file tag when there is one, else the VBR header's).
    static QString EncoderName(int AIndex, const TMPEGVBRData &AVBR, const QByteArray &AEndVendor);
    // The version in a LAME encoder tag: the digits, dot and digits within its
    // first nine characters ("LAME3.100" gives "3.100", "LAME3.99r" gives "3.99");
    // empty unless a digit, a dot and two digits follow "LAME".
    static QString LAMEVersion(const QByteArray &AVendor);

private:
    void ResetProperties();
    // Searches AWindow (ACount bytes valid) for the first frame; fills FFrame and FVBR.
    void FindFrame(const QByteArray &AWindow);
    void FindEndOfFileVendor(QIODevice &AStream);
    QString EncoderText() const;
    quint32 CalcBitrate() const;
    quint32 CalcDuration() const;

    qint64 FID3v2Size = 0;
    TMPEGFrameData FFrame;
    TMPEGVBRData FVBR;
    QByteArray FVendorID;
};
