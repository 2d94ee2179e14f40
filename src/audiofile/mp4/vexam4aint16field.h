#pragma once
// An integer item of an MP4 tag ("gnre", "obsc", "rtyp", "qual", "tmpo",
// "rati"): one "data" atom holding a big-endian number, 16-bit when written
// here. A number read with another width (1, 4 or 8 bytes) keeps it. The item
// exists when its value is greater than 0; the tag writes "tmpo" also at 0.
#include "audiofile/vexaabstractvaluefield.h"
#include "m4atagitem.h"

class TVexaM4AInt16Field : public TVexaAbstractValueField, public TM4ATagItem
{
public:
    // AByteCount: 1, 2, 4 or 8 (others give 2).
    explicit TVexaM4AInt16Field(const QByteArray &AKey = {}, qint32 AValue = -1, int AByteCount = 2);

    QString ClassName() const override { return QStringLiteral("TVexaM4AInt16Field"); }
    // Reads an item's body: exactly one "data" atom whose value has 1, 2, 4 or
    // 8 bytes and lies in 0 .. 2^31 - 1. False, with nothing taken, otherwise.
    // A "rati" value of 1 to 5 (stars) becomes 51 times it.
    bool LoadFromBody(const QByteArray &ABody);
    // "data" header, type (21 for "tmpo", else 0), locale 0, the value with
    // ByteCount bytes; below 0 it is written as 0, above the width's range as
    // its largest value.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    QByteArray DisplayID() const override { return FKey; }
    QString DisplayText() const override { return QString::number(FContent); }
    TVexaAbstractTagField *CloneItem() const override;

    int ByteCount() const { return FByteCount; }

private:
    int FByteCount = 2;
};
