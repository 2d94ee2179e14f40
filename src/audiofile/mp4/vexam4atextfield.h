#pragma once
// A text item of an MP4 tag ("\xA9nam", "aART", "tit3", ...): one "data" atom
// holding UTF-8 text. Several values of one item are read as one text, joined
// with ";". The item exists when its text is not empty.
#include "audiofile/vexaabstracttextfield.h"
#include "m4atagitem.h"

class TVexaM4ATextField : public TVexaAbstractTextField, public TM4ATagItem
{
public:
    explicit TVexaM4ATextField(const QByteArray &AKey = {}, const QString &AText = {});

    QString ClassName() const override { return QStringLiteral("TVexaM4ATextField"); }
    // Reads the values of an item's body (after the item header). False, with
    // nothing taken, when the body holds no "data" atom or a damaged one.
    bool LoadFromBody(const QByteArray &ABody);
    // "data" header, type, locale 0, the text as UTF-8.
    QByteArray ItemAtom() const override;
    qint64 GetFrameSize() const override { return ItemAtom().size(); }
    QByteArray DisplayID() const override { return FKey; }
    QString DisplayText() const override { return FContent; }
    TVexaAbstractTagField *CloneItem() const override;

    // The type of the "data" atom written: 1 (UTF-8) for keys beginning with
    // "\xA9" and for "aART" (any case), else 0.
    quint32 DataType() const;
};
