/*
 * Maps tag properties onto ASF attribute names through TVexaTagPropertyTable's ASF key, and reads
 * them from the tag's fields. Some properties get special handling because their value may sit
 * under several names or in number form. Text, Number and TextOrNumber are the readers the getters
 * build on. Each looks the name up once through GetFieldByKey and decides, by the class of the
 * field, whether it holds text or a number value.
 */
#include "vexaaudiofilewmapropertygetter.h"

#include "audiofile/vexaabstracttagclass.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "vexaasffields.h"

#include <algorithm>

QString TVexaAudioFileWMAPropertyGetter::Text(const QByteArray &AName) const
{
    // A field of any other class, or no field, yields an empty string.
    if (const auto *text = dynamic_cast<const TVexaASFTextField *>(FTag->GetFieldByKey(AName)))
        return text->Content();
    return {};
}

qint64 TVexaAudioFileWMAPropertyGetter::Number(const QByteArray &AName, qint64 ADefault) const
{
    const TVexaAbstractTagField *field = FTag->GetFieldByKey(AName);
    if (const auto *value = dynamic_cast<const TVexaASFValueField *>(field))
        return value->Value64();
    if (const auto *text = dynamic_cast<const TVexaASFTextField *>(field))
        return TVexaAudioFileHelper::StrToIntDef(text->Content().trimmed(), qint32(ADefault));
    return ADefault;
}

QString TVexaAudioFileWMAPropertyGetter::TextOrNumber(const QByteArray &AName) const
{
    const TVexaAbstractTagField *field = FTag->GetFieldByKey(AName);
    if (const auto *value = dynamic_cast<const TVexaASFValueField *>(field))
        return QString::number(value->Value64());
    return Text(AName);
}

QString TVexaAudioFileWMAPropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpAlbumArtist: {
        const QString artist = Text("WM/AlbumArtist");
        return artist.isEmpty() ? Text("Dunmo/AlbumArtist") : artist;
    }
    case tpBPM: {
        // The first that is set; a number attribute counts as its decimal text.
        for (const char *name : {"WM/BeatsPerMinute", "MM/BPM", "WM/BPM"}) {
            const QString bpm = TextOrNumber(name).trimmed();
            if (!bpm.isEmpty())
                return bpm.left(bpm.indexOf(QLatin1Char('.')));
        }
        return {};
    }
    case tpTIPL:
    case tpTMCL:
        return TVexaAudioFileHelper::NullSeparatedToLines(Text(TVexaTagPropertyTable::Key(AProperty, tkASF)));
    default:
        break;
    }
    const QByteArray key = TVexaTagPropertyTable::Key(AProperty, tkASF);
    // A property with no ASF key reads as empty.
    return key.isEmpty() ? QString() : Text(key);
}

qint32 TVexaAudioFileWMAPropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpCurrentTrack:
    case tpTotalTrack:
    case tpCurrentCD:
    case tpTotalCD: {
        const bool track = AProperty == tpCurrentTrack || AProperty == tpTotalTrack;
        const TVexaAudioFileTrackRecord value =
            TVexaAudioFileHelper::SplitTrack(TextOrNumber(track ? "WM/TrackNumber" : "WM/PartOfSet"));
        const qint32 number = AProperty == tpCurrentTrack || AProperty == tpCurrentCD ? value.Current : value.Total;
        // Zero or a negative value means unset and is reported as -1.
        return number > 0 ? number : -1;
    }
    case tpRating: {
        const qint64 own = Number("Dunmo/Rating", -1);
        // The own rating is used as it is when it is at least 1, capped at 255, so 300 gives 255.
        if (own >= 1)
            return qint32(std::min<qint64>(own, 255));
        // Only the five shared-rating steps map onto the 0 to 255 scale: 1 gives 51 and 99 gives
        // 255. Any other value, or none (-1), gives 0.
        switch (Number("WM/SharedUserRating", -1)) {
        case 1:
            return 51;
        case 25:
            return 102;
        case 50:
            return 153;
        case 75:
            return 204;
        case 99:
            return 255;
        default:
            return 0;
        }
    }
    case tpReleaseType:
    case tpObscure:
    case tpQuality:
        // The value is clamped so that a negative or 64-bit value fits a qint32; -5 gives 0, and
        // an absent attribute gives 0.
        return qint32(std::clamp<qint64>(Number(TVexaTagPropertyTable::Key(AProperty, tkASF), 0), 0, 0x7FFFFFFF));
    default:
        // Every other property returns the table's empty value.
        return TVexaTagPropertyTable::EmptyNumber(AProperty);
    }
}

TVexaAudioFileDateRecord TVexaAudioFileWMAPropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    if (AProperty == tpReleaseDate) {
        // "0" counts as no year.
        const auto year = [](const QString &AText) { return AText == QLatin1String("0") ? QString() : AText; };
        QString release = year(Text("Dunmo/ReleaseYear"));
        if (release.isEmpty())
            release = year(TextOrNumber("WM/Year"));
        return TVexaAudioFileHelper::ParseDate(release);
    }
    const QByteArray key = TVexaTagPropertyTable::Key(AProperty, tkASF);
    // Only properties the table declares as dates are parsed. Others, and those without an ASF
    // key, give an empty record.
    if (key.isEmpty() || TVexaTagPropertyTable::Row(AProperty).Form != TVexaTagPropertyTable::vfDate)
        return {};
    return TVexaAudioFileHelper::ParseDate(Text(key));
}
