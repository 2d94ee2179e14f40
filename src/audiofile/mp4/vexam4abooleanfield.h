#pragma once
// A flag item of an MP4 tag ("cpil"): one "data" atom holding one byte, 1 for
// true. It always exists.
#include "audiofile/vexaabstracttagfield.h"
#include "m4atagitem.h"

class TVexaM4ABooleanField : public TVexaAbstractTagField, public TM4ATagItem
{
public:
    explicit TVexaM4ABooleanField(const QByteArray &AKey = {}, bool AValue = false);

    bool GetExists() const override { return true; }
    void Clear() override { FValue = false; }
    QString ClassName() const override { return QStringLiteral("TVexaM4ABooleanField"); }
    // Reads an item's body: exactly one "data" atom of at least one value byte;
    // true when that byte is 1. False, with nothing taken, otherwise.
    bool LoadFromBody(const QByteArray &ABody);
    // 25 bytes: "data" header, type 21, locale 0, the byte.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    QByteArray DisplayID() const override { return FKey; }
    // "Yes" or "No".
    QString DisplayText() const override;
    TVexaAbstractTagField *CloneItem() const override;

    bool Value() const { return FValue; }
    void SetValue(bool AValue) { FValue = AValue; }

private:
    bool FValue = false;
};
