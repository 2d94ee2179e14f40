#pragma once
// Base of every ID3v2 frame: the 4-character frame ID is the key.
// A frame reads its data after the container has read the frame header, tells
// whether it carries anything worth writing, and writes header and data.
#include "audiofile/vexaabstracttagfield.h"
#include "id3v2tagmodes.h"

class TID3v2FrameHeader;
class TID3v22FrameHeader;

class TVexaID3v2BaseTagField : public TVexaAbstractTagField
{
public:
    // A new frame with that ID and no data.
    explicit TVexaID3v2BaseTagField(const QByteArray &AKey);
    // From a 2.3/2.4 header: the ID is AKey when given, else the header's ID.
    TVexaID3v2BaseTagField(const TID3v2FrameHeader &AFrameHeader, const QByteArray &AKey);
    // From a 2.2 header: the ID is AKey when given, else the converted 2.2 ID.
    TVexaID3v2BaseTagField(const TID3v22FrameHeader &AFrameHeader, const QByteArray &AKey);

    bool GetExists() const override { return true; }
    qint64 GetFrameSize() const override { return FFrameSize; }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2BaseTagField"); }

    // Reads FrameSize bytes from the stream (fewer at its end), removes the
    // unsynchronisation when AUnsynchronization is set and the frame honours it,
    // and reads the frame from those bytes. FrameSize becomes their length.
    bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization) override;
    // Reads the frame from its data bytes (already de-unsynchronised).
    // AWasUnsynchronised: the bytes were de-unsynchronised.
    virtual void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) = 0;
    // Sets FrameSize to the data size SaveToStream writes.
    virtual void UpdateFrameSize(TID3v2TagModes ATagModes);
    // The data bytes written after the header.
    virtual QByteArray SaveData(TID3v2TagModes ATagModes) const = 0;
    // The ID written in the header (a text frame may write another one).
    virtual QByteArray WriteKey(TID3v2TagModes ATagModes) const
    {
        Q_UNUSED(ATagModes);
        return FKey;
    }
    // Whether the frame's data is de-unsynchronised when its flag is set.
    virtual bool HonoursUnsynchronisation() const { return true; }
    // Header (ID, size synchsafe with tmSaveID3v24 else big-endian, two zero
    // flag bytes) and data. Throws EVexaAudioFile when writing fails.
    using TVexaAbstractTagField::SaveToStream;
    virtual void SaveToStream(QIODevice &AStream, TID3v2TagModes ATagModes);
    // The complete frame as bytes (header and data).
    QByteArray ToBytes(TID3v2TagModes ATagModes);

    qint64 FrameSize() const { return FFrameSize; }
    void SetFrameSize(qint64 AValue) { FFrameSize = AValue; }
    qint64 TotalFrameSize() const { return FFrameSize + 10; }
    bool DataLengthIndicator() const { return FDataLengthIndicator; }

protected:
    qint64 FFrameSize = 0;
    bool FDataLengthIndicator = false;
};
