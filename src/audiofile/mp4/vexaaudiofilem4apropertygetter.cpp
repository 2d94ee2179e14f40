/*
 * Answers property queries for an MP4 tag by looking up items through the tag's GetFieldByKey and
 * the iterator's ratings. Text and date properties go through the kKeys table from property to
 * item key; album artist, tempo, track and disc numbers, obscure, quality, release type and rating
 * take their own path. An item is used only when the first item of the key is of the expected
 * field class; otherwise the property reads as absent.
 */
#include "vexaaudiofilem4apropertygetter.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "m4atag.h"
#include "m4atagbytes.h"
#include "m4atagiterator.h"
#include "vexam4abooleanfield.h"
#include "vexam4aint16field.h"
#include "vexam4atextfield.h"
#include "vexam4atracknumberfield.h"

namespace {
// Pairs a property with its item key; TextKey takes the first row that matches.
struct TPropertyKey {
    TVexaTagProperty Property;
    const char *Key;
};

// "@" stands for the leading byte 0xA9 ("©").
constexpr TPropertyKey kKeys[] = {
    {tpTitle, "@nam"},
    {tpArtist, "@ART"},
    {tpAlbum, "@alb"},
    {tpComment, "@cmt"},
    {tpGenre, "@gen"},
    {tpLyrics, "@lyr"},
    {tpFeaturedArtist, "feat"},
    {tpSubTitle, "tit3"},
    {tpAlbumArtist, "aART"},
    {tpAlbumArtistSortOrder, "soaa"},
    {tpRemix, "remx"},
    {tpAlbumSortOrder, "also"},
    {tpArtistSortOrder, "arso"},
    {tpTitleSortOrder, "tiso"},
    {tpBandOrchestra, "orch"},
    {tpBiography, "biog"},
    {tpComposer, "@wrt"},
    {tpConductor, "cond"},
    {tpCopyright, "@cpy"},
    {tpEncodedBy, "@enc"},
    {tpLyricist, "lyrt"},
    {tpMood, "mood"},
    {tpMultipleArtists, "muar"},
    {tpOriginalFilename, "orfn"},
    {tpPreference, "pref"},
    {tpPublisher, "labl"},
    {tpSituation, "situ"},
    {tpStudio, "stud"},
    {tpTempo, "temp"},
    {tpOriginalTitle, "otit"},
    {tpOriginalArtist, "@ope"},
    {tpArtistURL, "aurl"},
    {tpAudioFileURL, "surl"},
    {tpLanguage, "mlng"},
    {tpOriginalLyricist, "olyr"},
    {tpPartOfSeries, "pose"},
    {tpSubtracks, "sutr"},
    {tpAlbumSubtitle, "astt"},
    {tpAlbumID, "agui"},
    {tpMedia, "tmed"},
    {tpSoftwareSettings, "@too"},
    {tpCommercialURL, "curl"},
    {tpContentGroupDescription, "@grp"},
    {tpOwner, "owne"},
    {tpProducedNotice, "pron"},
    {tpPublisherURL, "purl"},
    {tpPUID, "puid"},
    {tpRadioStationURL, "rurl"},
    {tpCatalogNumber, "cat#"},
    {tpISRC, "ISRC"},
    {tpInitialKey, "tkey"},
    {tpCustomTagField1, "ncf1"},
    {tpCustomTagField2, "ncf2"},
    {tpCustomTagField3, "ncf3"},
    {tpCustomTagField4, "ncf4"},
    {tpCustomTagField5, "ncf5"},
    {tpTIPL, "tipl"},
    {tpTMCL, "tmcl"},
    {tpReleaseDate, "rely"},
    {tpRecordingDate, "@day"},
    {tpOriginalRecordingDate, "oyer"},
};

// The release type of a compilation.
constexpr qint32 kCompilation = qint32(TReleaseType::rtCompilation);
} // namespace

TVexaAudioFileM4APropertyGetter::TVexaAudioFileM4APropertyGetter(const TM4ATag *ATag, const TM4ATagIterator *AIterator)
    : TVexaAudioFileAbstractPropertyGetter(ATag), FM4ATag(ATag), FM4AIterator(AIterator)
{
}

// A linear search; a property without a row gives an empty key, which GetText and GetDate treat as
// no value.
QByteArray TVexaAudioFileM4APropertyGetter::TextKey(TVexaTagProperty AProperty)
{
    for (const TPropertyKey &key : kKeys)
        if (key.Property == AProperty)
            return M4ATagBytes::Key(key.Key);
    return {};
}

QString TVexaAudioFileM4APropertyGetter::Text(const QByteArray &AKey) const
{
    // The cast fails when the first item of the key is no text item, and the text is then empty.
    if (const auto *text = dynamic_cast<const TVexaM4ATextField *>(FM4ATag->GetFieldByKey(AKey)))
        return text->Content();
    return {};
}

QString TVexaAudioFileM4APropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpAlbumArtist: {
        const QString artist = Text("aART");
        // "alba" has no row in kKeys, so it is read only here, as the fallback.
        return artist.isEmpty() ? Text("alba") : artist;
    }
    case tpBPM: {
        const auto *tempo = dynamic_cast<const TVexaM4AInt16Field *>(FM4ATag->GetFieldByKey("tmpo"));
        // The integer item's value in decimal; an absent "tmpo" gives an empty text, not "0".
        return tempo ? QString::number(tempo->Content()) : QString();
    }
    case tpTIPL:
    case tpTMCL:
        return TVexaAudioFileHelper::NullSeparatedToLines(Text(TextKey(AProperty)));
    default:
        break;
    }
    const QByteArray key = TextKey(AProperty);
    return key.isEmpty() ? QString() : Text(key);
}

qint32 TVexaAudioFileM4APropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    const auto integer = [this](const char *AKey) {
        return dynamic_cast<const TVexaM4AInt16Field *>(FM4ATag->GetFieldByKey(AKey));
    };
    switch (AProperty) {
    case tpCurrentTrack:
    case tpTotalTrack:
    case tpCurrentCD:
    case tpTotalCD: {
        const bool track = AProperty == tpCurrentTrack || AProperty == tpTotalTrack;
        const auto *item =
            dynamic_cast<const TVexaM4ATrackNumberField *>(FM4ATag->GetFieldByKey(track ? "trkn" : "disk"));
        if (!item)
            return -1;
        // A number of 0 is one that is not set.
        const qint32 value = AProperty == tpCurrentTrack || AProperty == tpCurrentCD ? item->Current() : item->Total();
        // For "trkn" 3/0 the current track is 3 and the total -1.
        return value > 0 ? value : -1;
    }
    case tpObscure: {
        const TVexaM4AInt16Field *item = integer("obsc");
        return item ? item->Content() : -1;
    }
    case tpQuality: {
        const TVexaM4AInt16Field *item = integer("qual");
        // Unlike obscure, an absent quality item gives 0, not -1.
        return item ? item->Content() : 0;
    }
    case tpReleaseType: {
        // An "rtyp" of 0 or less counts as unset and falls through to the compilation flag; with
        // neither, the type is 0.
        if (const TVexaM4AInt16Field *item = integer("rtyp"); item && item->Content() > 0)
            return item->Content();
        const auto *compilation = dynamic_cast<const TVexaM4ABooleanField *>(FM4ATag->GetFieldByKey("cpil"));
        return compilation && compilation->Value() ? kCompilation : 0;
    }
    case tpRating: {
        // Needs a non-null iterator. Parsed ratings win over "rati": the "Default" entry (any
        // case), else the first entry.
        if (FM4AIterator->RatingCount() > 0) {
            const TM4ARating *rating = FM4AIterator->FindRating(QStringLiteral("Default"));
            return rating ? rating->Rating : FM4AIterator->Rating(0).Rating;
        }
        const TVexaM4AInt16Field *item = integer("rati");
        if (!item)
            return -1;
        // Values 1 to 5 are scaled by 51 (3 gives 153, 5 gives 255); any other value is returned
        // as stored.
        return item->Content() >= 1 && item->Content() <= 5 ? item->Content() * 51 : item->Content();
    }
    default:
        // Properties without an MP4 item give the table's empty value for them.
        return TVexaTagPropertyTable::EmptyNumber(AProperty);
    }
}

TVexaAudioFileDateRecord TVexaAudioFileM4APropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    // Only properties whose table form is a date are parsed; others give an empty record.
    if (TVexaTagPropertyTable::Row(AProperty).Form != TVexaTagPropertyTable::vfDate)
        return {};
    // The tagging time has no item.
    const QByteArray key = TextKey(AProperty);
    // The recording date, for one, is parsed from the text of "\xA9day".
    return key.isEmpty() ? TVexaAudioFileDateRecord() : TVexaAudioFileHelper::ParseDate(Text(key));
}
