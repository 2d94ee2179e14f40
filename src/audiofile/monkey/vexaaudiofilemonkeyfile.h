#pragma once
// Monkey's Audio files: the "MAC " header, in its old form (before version
// 3.98) and with the descriptor of later versions.
#include "audiofile/vexaabstractfile.h"

class TVexaAudioFileMonkeyFile : public TVexaAbstractFile
{
public:
    // AOffset: where the stream starts (behind a leading ID3v2 tag). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return true; }
    QString GetFileType() const override { return QStringLiteral("APE"); }

    // The bitrate from the bytes between the tags, once they are known.
    void RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size);

    bool Valid() const { return FValid; }
    // 3990 for 3.99.
    qint32 FormatVersion() const { return FFormatVersion; }
    QString VersionStr() const { return FVersionStr; }
    qint64 TotalSamples() const { return FTotalSamples; }
    qint32 CompressionMode() const { return FCompressionMode; }
    qint32 FormatFlags() const { return FFormatFlags; }
    bool HasPeakLevel() const { return FHasPeakLevel; }
    quint32 PeakLevel() const { return FPeakLevel; }
    double PeakLevelRatio() const { return FPeakLevelRatio; }
    bool HasSeekElements() const { return FHasSeekElements; }
    bool WavNotStored() const { return FWavNotStored; }

    // "Fast", "Normal", ... for 1000 to 6000; other levels as their number.
    static QString CompressionText(qint32 ALevel);

private:
    void Reset();

    bool FValid = false;
    qint32 FFormatVersion = 0;
    QString FVersionStr;
    quint32 FPeakLevel = 0;
    double FPeakLevelRatio = 0;
    qint64 FTotalSamples = 0;
    double FWorkingBitrate = 0;
    double FWorkingDuration = 0;
    qint32 FCompressionMode = 0;
    qint32 FFormatFlags = 0;
    bool FHasPeakLevel = false;
    bool FHasSeekElements = false;
    bool FWavNotStored = false;
};
