#pragma once
// Musepack files: the stream header of SV4 to SV7 files (32 bytes) or the
// packets of SV8 files ("MPCK", then "SH", "RG", "EI", "AP" ... packets).
#include "audiofile/vexaabstractfile.h"

#include <QByteArray>

class TVexaAudioFileMPCFile : public TVexaAbstractFile
{
public:
    // AOffset: where the stream starts (behind a leading ID3v2 tag). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    bool GetIsVBR() const override { return true; }
    QString GetFileType() const override { return QStringLiteral("MPC"); }

    // Called by the facade after the tags were read, with the sizes of those
    // found (0 when absent): SV8 from the audio packets, SV4 to SV7 from the
    // bytes between the tags when the header gave no bitrate.
    void RecalcualteBitrate(qint64 AID3v2Size, qint64 AAPE2Size, qint64 AID3v1Size);

    bool IsSV8() const { return FIsSV8; }
    quint8 ProfileID() const { return FProfileID; }
    // Frames for SV4 to SV7, samples for SV8.
    quint64 FrameCount() const { return FFrameCount; }
    QString Encoder() const { return FEncoder; }
    // The stream version: 4 to 8, 71 for the SV7 variant "MP+\x17".
    int StreamVersion() const { return FStreamVersion; }

    // The encoder text of an SV7 header's encoder byte ("1.15 --Alpha--").
    static QString EncoderText(quint8 AValue);
    // The profile text of an SV7 header's byte 10.
    static QString ProfileText(quint8 AValue);

private:
    void Reset();
    void LoadSV7(const QByteArray &AHeader);
    void LoadSV8(QIODevice &AStream, qint64 AOffset);

    bool FIsSV8 = false;
    quint8 FProfileID = 0;
    quint64 FFrameCount = 0;
    QString FEncoder;
    int FStreamVersion = 0;
    // Seconds, not rounded.
    double FWorkingDuration = 0;
    qint64 FAPStart = -1;
    qint64 FAPEnd = -1;
};
