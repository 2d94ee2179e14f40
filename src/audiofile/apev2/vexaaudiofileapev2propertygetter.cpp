/*
 * Answers each property of an APEv2 tag through the generic getter, except the BPM, the subtracks,
 * the rating and the recording date, which need several keys, a line-end repair or the tag's
 * rating list.
 */
#include "vexaaudiofileapev2propertygetter.h"

#include "apev2tagiterator.h"
#include "audiofile/vexaabstracttagclass.h"
#include "audiofile/vexaaudiofilehelper.h"

QString TVexaAudioFileAPEv2PropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpBPM:
        // The keys are tried in this order and the first non-empty text wins; only its part before
        // the first dot is returned, so "120.5" gives "120" and "128" stays "128".
        for (const char *key : {"Dunmo_BPM", "BPM", "MM/BPM", "WM/BPM"}) {
            const QString text = FTag->GetContentByKey(key);
            if (!text.isEmpty())
                return text.section(QLatin1Char('.'), 0, 0);
        }
        return {};
    case tpSubtracks:
        // A NUL before a line feed is a carriage return that was lost.
        return KeyText(AProperty).replace(QString(QChar(0)) + QLatin1Char('\n'), QStringLiteral("\r\n"));
    default:
        return TVexaAudioFileAbstractPropertyGetter::GetText(AProperty);
    }
}

qint32 TVexaAudioFileAPEv2PropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    if (AProperty != tpRating)
        return TVexaAudioFileAbstractPropertyGetter::GetNumber(AProperty);
    // The rating of the user "Default" comes first; without it the first entry of the rating list
    // is taken, and an empty list gives 0.
    if (const TAPERating *rating = FAPEv2Iterator->FindRating(QStringLiteral("Default")))
        return rating->Rating;
    return FAPEv2Iterator->RatingCount() > 0 ? FAPEv2Iterator->Rating(0).Rating : 0;
}

TVexaAudioFileDateRecord TVexaAudioFileAPEv2PropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    if (AProperty == tpRecordingDate) {
        // "Year" wins when it holds text; only an empty "Year" lets "Record Date" be parsed
        // instead.
        const QString year = FTag->GetContentByKey("Year");
        return TVexaAudioFileHelper::ParseDate(year.isEmpty() ? FTag->GetContentByKey("Record Date") : year);
    }
    return TVexaAudioFileAbstractPropertyGetter::GetDate(AProperty);
}
