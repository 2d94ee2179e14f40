#pragma once
// The fields of an ASF tag: a text attribute and a number or Boolean
// attribute (a Boolean reads 1 or 0). Both carry the attribute's length and
// flags; the tag is never written through its fields.
#include "audiofile/vexaabstracttextfield.h"
#include "audiofile/vexaabstractvaluefield.h"

#include <algorithm>

class TVexaASFTextField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;
    QString ClassName() const override { return QStringLiteral("TVexaASFTextField"); }

    quint32 TagLength = 0;
    quint32 Flags = 0;
};

class TVexaASFValueField : public TVexaAbstractValueField
{
public:
    using TVexaAbstractValueField::TVexaAbstractValueField;
    // A value of 0 exists too.
    bool GetExists() const override { return FValue >= 0; }
    QString ClassName() const override { return QStringLiteral("TVexaASFValueField"); }
    // Numbers of 64-bit attributes keep every bit; Content gives them cut to
    // the 32-bit range.
    void SetValue64(qint64 AValue)
    {
        FValue = AValue;
        FContent = qint32(std::clamp<qint64>(AValue, -1, 0x7FFFFFFF));
    }
    qint64 Value64() const { return FValue; }

    quint32 TagLength = 0;
    quint32 Flags = 0;

private:
    qint64 FValue = -1;
};
