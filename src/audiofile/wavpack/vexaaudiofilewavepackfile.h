#pragma once
// WavPack files: the header of the first block ("wvpk") and its metadata
// sub-blocks, among them the RIFF header of the original file when it was
// stored.
#include "audiofile/vexaabstractfile.h"

class TVexaAudioFileWavePackFile : public TVexaAbstractFile
{
public:
    // A first block larger than this is not read.
    static constexpr qint64 kMaxBlockSize = qint64(16) << 20;

    // AOffset: where the stream starts (behind a leading ID3v2 tag). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return true; }
    QString GetFileType() const override { return QStringLiteral("WV"); }

    // The bitrate from the bytes between the tags (as for Monkey's Audio).
    void RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size);

    bool Valid() const { return FValid; }
    // The block header's version (0x410 reads 1040).
    qint32 StreamVersion() const { return FStreamVersion; }
    // The format tag of the stored RIFF header (1: PCM); 0 without one.
    qint32 FormatTag() const { return FFormatTag; }
    qint64 TotalSamples() const { return FTotalSamples; }
    // The original file's RIFF header was stored.
    bool HasRIFFHeader() const { return FHasRIFFHeader; }

private:
    void Reset();
    // The "fmt " chunk of the stored RIFF header.
    void ReadStoredRIFF(const QByteArray &AHeader);

    bool FValid = false;
    qint32 FStreamVersion = 0;
    qint32 FFormatTag = 0;
    qint64 FTotalSamples = 0;
    quint32 FAverageBytesPerSecond = 0;
    double FWorkingDuration = 0;
    bool FHasRIFFHeader = false;
};
