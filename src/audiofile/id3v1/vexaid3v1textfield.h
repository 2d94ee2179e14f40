#pragma once
// A text field of an ID3v1 tag (title, artist, album, comment).
#include "audiofile/vexaabstracttextfield.h"

class TVexaID3v1TextField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;
    QString ClassName() const override { return QStringLiteral("TVexaID3v1TextField"); }
};
