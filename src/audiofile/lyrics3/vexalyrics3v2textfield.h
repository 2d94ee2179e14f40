#pragma once
// A text field of a Lyrics3 v2.00 tag: the key is the three-letter field ID
// ("LYR", "ETT", ...), the content the field's data.
#include "audiofile/vexaabstracttextfield.h"

class TVexaLyrics3v2TextField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;
    QString ClassName() const override { return QStringLiteral("TVexaLyrics3v2TextField"); }
};
