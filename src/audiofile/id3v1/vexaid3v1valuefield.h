#pragma once
// A number field of an ID3v1 tag (year, track); it exists when greater than 0.
#include "audiofile/vexaabstractvaluefield.h"

class TVexaID3v1ValueField : public TVexaAbstractValueField
{
public:
    using TVexaAbstractValueField::TVexaAbstractValueField;
    QString ClassName() const override { return QStringLiteral("TVexaID3v1ValueField"); }
};
