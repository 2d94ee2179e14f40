#pragma once
// The genre of an ID3v1 tag: its name and its table index (255 = none).
#include "audiofile/vexaabstracttextfield.h"

class TVexaID3v1GenreField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;

    bool GetExists() const override { return FGenreIndex != 255; }
    void Clear() override { SetValue(QString()); }
    QString ClassName() const override { return QStringLiteral("TVexaID3v1GenreField"); }

    // Sets the name and the index that the genre table gives for it (255 when unknown).
    void SetValue(const QString &AValue) override;
    quint8 GenreIndex() const { return FGenreIndex; }
    // Sets the index and the name from the genre table (empty beyond the table).
    void SetGenreIndex(quint8 AIndex);

private:
    quint8 FGenreIndex = 255;
};
