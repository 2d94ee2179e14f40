/*
 * Caches the ID3v2 picture type names for numbers 0 to 20 at construction and answers with the
 * number itself for any other value, so 25 gives "25".
 */
#include "picturetypelist.h"

#include "audiofile/id3v2/id3v2taghelper.h"

TPictureTypeList::TPictureTypeList()
{
    for (int i = 0; i < kCount; ++i)
        FFieldList << TID3v2TagHelper::PictureTypeName(i);
}

QString TPictureTypeList::GetFieldByID(int AIndex) const
{
    if (AIndex < 0 || AIndex >= FFieldList.size())
        return QString::number(AIndex);
    return FFieldList.at(AIndex);
}

QString TPictureTypeList::GetFields()
{
    return TPictureTypeList().FFieldList.join(QLatin1Char('\n'));
}
