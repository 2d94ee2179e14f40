#pragma once
// Any other item of an MP4 tag, the freeform items ("----", with their "mean"
// and "name" atoms) among them, and an item of a known kind whose value does
// not read as that kind: the item's body is kept as read and written back
// unchanged. It exists when the body is not empty.
#include "audiofile/vexaabstracttagfield.h"
#include "m4atagitem.h"

class TVexaM4AUnkownField : public TVexaAbstractTagField, public TM4ATagItem
{
public:
    explicit TVexaM4AUnkownField(const QByteArray &AKey = {}, const QByteArray &AData = {});

    bool GetExists() const override { return !FData.isEmpty(); }
    void Clear() override { FData.clear(); }
    QString ClassName() const override { return QStringLiteral("TVexaM4AUnkownField"); }
    // Takes an item's body (after the item header) as it is.
    void LoadFromBody(const QByteArray &ABody);
    // The header and the body as read.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    // "----:mean:name" for a freeform item, else the key.
    QByteArray DisplayID() const override;
    // The values of the item's "data" atoms joined with ";": UTF-8 and UTF-16
    // texts as text, integers (types 21, 22) in decimal; others leave nothing.
    QString DisplayText() const override;
    TVexaAbstractTagField *CloneItem() const override;

    bool IsFreeform() const { return FKey == "----"; }
    // The text of the freeform item's "mean" (the reverse domain name) and "name"
    // atoms; empty when it has none.
    QByteArray Mean() const { return SubAtomText("mean"); }
    QByteArray Name() const { return SubAtomText("name"); }
    QByteArray Data() const { return FData; }
    void SetData(const QByteArray &AValue) { FData = AValue; }

private:
    // The text after version and flags of the first child atom with that name.
    QByteArray SubAtomText(const QByteArray &AName) const;

    QByteArray FData;
};
