/*
 * Declares the field that holds a frame's raw bytes. The field counts as present only when it
 * holds at least one byte, and Clear therefore makes it absent.
 */
#pragma once
// Any other kept frame: its data bytes, written back unchanged.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2UndefinedField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2UndefinedField(const QByteArray &AKey, const QByteArray &AData);

    // A frame loaded from empty data counts as absent.
    bool GetExists() const override { return !FData.isEmpty(); }
    void Clear() override { FData.clear(); }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2UndefinedField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &AValue) { FData = AValue; }

private:
    QByteArray FData;
};
