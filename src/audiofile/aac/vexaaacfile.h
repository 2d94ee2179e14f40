#pragma once
// AAC files: an ADIF header, or a stream of ADTS frames whose headers give
// version, profile, sample rate, channels and (over up to 1000 frames of a
// VBR stream) the bitrate.
#include "audiofile/vexaabstractfile.h"

class TVexaAACFile : public TVexaAbstractFile
{
public:
    enum THeaderType : quint8 { htUnknown, htADIF, htADTS };
    enum TMPEGVersion : quint8 { mvUnknown, mvMPEG2, mvMPEG4 };
    enum TBitrateType : quint8 { btUnknown, btCBR, btVBR };
    // More frames are not walked.
    static constexpr int kMaxFrames = 1000;

    // AOffset: where the stream starts (behind a leading ID3v2 tag). Exists
    // for an ADIF header or an ADTS frame there. Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return FBitRateTypeID == btVBR; }
    QString GetFileType() const override { return QStringLiteral("AAC"); }

    THeaderType HeaderTypeID() const { return THeaderType(FHeaderTypeID); }
    TMPEGVersion MPEGVersionID() const { return TMPEGVersion(FMPEGVersionID); }
    // 1 Main, 2 LC, 3 SSR, 4 LTP; 0 unknown.
    quint8 ProfileID() const { return FProfileID; }
    TBitrateType BitRateTypeID() const { return TBitrateType(FBitRateTypeID); }
    qint32 TotalFrames() const { return FTotalFrames; }
    QString HeaderTypeText() const;

    // The sample rate of a 4-bit frequency index (0 for 12 to 15).
    static quint32 SampleRateOfIndex(int AIndex);

private:
    void Reset();
    void ReadADIF(const QByteArray &AHeader);
    void ReadADTS(QIODevice &AStream, qint64 AOffset);

    quint8 FHeaderTypeID = htUnknown;
    quint8 FMPEGVersionID = mvUnknown;
    quint8 FProfileID = 0;
    quint8 FBitRateTypeID = btUnknown;
    // Bit/s.
    qint64 FBitRateFull = 0;
    qint32 FTotalFrames = 0;
};
