/*
 * Keeps non-owning lists of a tag's picture and user-text fields, for lookup by index, picture
 * type or description.
 */
#include "wmatagiterator.h"

#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"

void TWMATagIterator::ClearAll()
{
    FAPICList.clear();
    FTXXXList.clear();
}

void TWMATagIterator::UpdateFieldLinks()
{
    // Only the picture list is rebuilt; the user-text list keeps what AddTXXXFrame put there.
    FAPICList.clear();
    if (!FSourceList)
        return;
    for (TVexaAbstractTagField *field : *FSourceList)
        if (auto *picture = dynamic_cast<TVexaID3v2AttachedPictureField *>(field))
            FAPICList << picture;
}

qsizetype TWMATagIterator::FindAPICIndexForType(quint8 AType) const
{
    for (qsizetype i = 0; i < FAPICList.size(); ++i)
        if (FAPICList.at(i)->PictureType() == AType)
            return i;
    return -1;
}

TVexaID3v2TXXXWXXXField *TWMATagIterator::FindTXXXFrame(const QString &ADescription) const
{
    for (TVexaID3v2TXXXWXXXField *frame : FTXXXList)
        if (frame->Description().toUpper() == ADescription.toUpper())
            return frame;
    return nullptr;
}
