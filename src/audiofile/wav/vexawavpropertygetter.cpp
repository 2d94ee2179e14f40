/*
 * Answers the tag's properties from the items of a WAV INFO list. Text finds a property's WAV item
 * ID in the property table and reads the first item with that ID. GetText, GetNumber and GetDate
 * then reshape that text: credit lists become lines, BPM loses its fraction, track and disc texts
 * are split into their two numbers, and dates are parsed.
 */
#include "vexawavpropertygetter.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "vexawavtag.h"

TVexaWavPropertyGetter::TVexaWavPropertyGetter(const TVexaWavTag *ATag)
    : TVexaAudioFileAbstractPropertyGetter(ATag), FWavTag(ATag)
{
}

QString TVexaWavPropertyGetter::Text(TVexaTagProperty AProperty) const
{
    // A property with no ID for tkWAV gets an empty key, and so an empty text, without the items
    // being searched.
    const QByteArray key = TVexaTagPropertyTable::Key(AProperty, tkWAV);
    return key.isEmpty() ? QString() : FWavTag->Text(key);
}

QString TVexaWavPropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    if (AProperty == tpTIPL || AProperty == tpTMCL)
        return TVexaAudioFileHelper::NullSeparatedToLines(Text(AProperty));
    if (AProperty == tpBPM) {
        // The text is cut at the first dot, so "120.5" gives "120". Without a dot, indexOf is -1
        // and left(-1) keeps the whole string.
        const QString bpm = Text(AProperty).trimmed();
        return bpm.left(bpm.indexOf(QLatin1Char('.')));
    }
    return Text(AProperty);
}

qint32 TVexaWavPropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpCurrentTrack:
    case tpTotalTrack: {
        // TRKN is tried first. A part that is not positive falls back to the same part of ITRK.
        // When neither is positive, the answer is -1.
        const TVexaAudioFileTrackRecord track = TVexaAudioFileHelper::SplitTrack(FWavTag->Text("TRKN"));
        const qint32 value = AProperty == tpCurrentTrack ? track.Current : track.Total;
        if (value > 0)
            return value;
        const TVexaAudioFileTrackRecord plain = TVexaAudioFileHelper::SplitTrack(FWavTag->Text("ITRK"));
        const qint32 other = AProperty == tpCurrentTrack ? plain.Current : plain.Total;
        return other > 0 ? other : -1;
    }
    case tpCurrentCD:
    case tpTotalCD: {
        const TVexaAudioFileTrackRecord disc = TVexaAudioFileHelper::SplitTrack(FWavTag->Text("DISC"));
        const qint32 value = AProperty == tpCurrentCD ? disc.Current : disc.Total;
        return value > 0 ? value : -1;
    }
    case tpRating:
    case tpObscure:
        // When the text is no number, rating and obscure default to -1, and release type and
        // quality default to 0.
        return TVexaAudioFileHelper::StrToIntDef(Text(AProperty).trimmed(), -1);
    case tpReleaseType:
    case tpQuality:
        return TVexaAudioFileHelper::StrToIntDef(Text(AProperty).trimmed(), 0);
    default:
        return TVexaTagPropertyTable::EmptyNumber(AProperty);
    }
}

TVexaAudioFileDateRecord TVexaWavPropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    // Only properties whose table form is a date are parsed. Any other property gets an empty
    // record.
    if (TVexaTagPropertyTable::Row(AProperty).Form != TVexaTagPropertyTable::vfDate)
        return {};
    return TVexaAudioFileHelper::ParseDate(Text(AProperty));
}
