/*
 * Keeps a genre's name and its table index in step: setting either one looks the other up in the
 * genre table.
 */
#include "vexaid3v1genrefield.h"

#include "genreobject.h"

void TVexaID3v1GenreField::SetValue(const QString &AValue)
{
    FContent = AValue;
    const int index = TGenreObject::Instance().GetIndex(AValue);
    FGenreIndex = index < 0 ? 255 : static_cast<quint8>(index);
}

void TVexaID3v1GenreField::SetGenreIndex(quint8 AIndex)
{
    FGenreIndex = AIndex;
    FContent = TGenreObject::Instance().GetGenre(AIndex);
}
