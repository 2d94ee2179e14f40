#pragma once
// A play counter ("PCNT"): a 32-bit big-endian number.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2PCNTField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    explicit TVexaID3v2PCNTField(quint32 ACounter);

    bool GetExists() const override { return FCounter != 0; }
    void Clear() override { FCounter = 0; }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2PCNTField"); }
    // The first 4 bytes; the rest of the frame is skipped.
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    quint32 Counter() const { return FCounter; }
    void SetCounter(quint32 AValue) { FCounter = AValue; }

private:
    quint32 FCounter = 0;
};
