#pragma once
// A chapter ("CHAP"): its element ID, start and end in milliseconds, start and
// end as byte offsets (0xFFFFFFFF when not used), and sub-frames (its title).
#include "vexaid3v2embeddingfield.h"

class TVexaID3v2CHAPField : public TVexaID3v2EmbeddingField
{
public:
    static constexpr quint32 kNoOffset = 0xFFFFFFFF;

    using TVexaID3v2EmbeddingField::TVexaID3v2EmbeddingField;
    TVexaID3v2CHAPField(const QByteArray &AElementID, quint32 AStart, quint32 AEnd, const QString &ATitle);

    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2CHAPField"); }
    // A frame without an element ID or without the four times is not read.
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;
    // "ch0: 00:00:00.000-00:01:00.000 Title"
    QString Summary() const override;

    quint32 StartTime() const { return FStartTime; }
    quint32 EndTime() const { return FEndTime; }
    quint32 StartOffset() const { return FStartOffset; }
    quint32 EndOffset() const { return FEndOffset; }

private:
    quint32 FStartTime = 0;
    quint32 FEndTime = 0;
    quint32 FStartOffset = kNoOffset;
    quint32 FEndOffset = kNoOffset;
};
