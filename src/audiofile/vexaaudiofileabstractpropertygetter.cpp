/*
 * Reads a tag property through the property table. KeyText looks up the property's key for the
 * tag's kind and fetches the content stored under it. GetText, GetNumber and GetDate then shape
 * that text into lines, a whole or split number, or a date.
 */
#include "vexaaudiofileabstractpropertygetter.h"

#include "vexaabstracttagclass.h"
#include "vexaaudiofilehelper.h"

QString TVexaAudioFileAbstractPropertyGetter::KeyText(TVexaTagProperty AProperty) const
{
    if (!FTag)
        return {};
    const QByteArray key = TVexaTagPropertyTable::Key(AProperty, FTag->Kind());
    return key.isEmpty() ? QString() : FTag->GetContentByKey(key);
}

QString TVexaAudioFileAbstractPropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    const QString text = KeyText(AProperty);
    return TVexaTagPropertyTable::Row(AProperty).Form == TVexaTagPropertyTable::vfList
               ? TVexaAudioFileHelper::NullSeparatedToLines(text)
               : text;
}

qint32 TVexaAudioFileAbstractPropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    const QString text = KeyText(AProperty);
    qint32 value = -1;
    switch (TVexaTagPropertyTable::Row(AProperty).Part) {
    case TVexaTagPropertyTable::npWhole:
        value = TVexaAudioFileHelper::StrToIntDef(text, -1);
        break;
    case TVexaTagPropertyTable::npCurrent:
        value = TVexaAudioFileHelper::SplitTrack(text).Current;
        break;
    case TVexaTagPropertyTable::npTotal:
        value = TVexaAudioFileHelper::SplitTrack(text).Total;
        break;
    }
    // Any parsed value of 0 or below, including the -1 a failed parse gives, falls back to the
    // property's empty number. For example, "3/12" read as npTotal gives 12.
    return value > 0 ? value : TVexaTagPropertyTable::EmptyNumber(AProperty);
}

TVexaAudioFileDateRecord TVexaAudioFileAbstractPropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    return TVexaAudioFileHelper::ParseDate(KeyText(AProperty));
}
