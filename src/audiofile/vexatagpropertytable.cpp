#include "vexatagpropertytable.h"

#include <array>

namespace {

using T = TVexaTagPropertyTable;

constexpr T::TID3v2Spot frame(const char *AID)
{
    return {T::ipTextFrame, AID};
}
constexpr T::TID3v2Spot url(const char *AID)
{
    return {T::ipURLFrame, AID};
}
constexpr T::TID3v2Spot userText(const char *ADescription)
{
    return {T::ipUserText, ADescription};
}
constexpr T::TID3v2Spot comment(const char *ADescription)
{
    return {T::ipComment, ADescription};
}
constexpr T::TID3v2Spot lyrics()
{
    return {T::ipLyrics, nullptr};
}
constexpr T::TID3v2Spot popularimeter()
{
    return {T::ipPopularimeter, nullptr};
}

// The key/value columns: ID3v1 and Lyrics3v2 name the keys that take part in the
// value choice. The columns of the formats still to come (APEv2 items, Vorbis
// comments, ASF attributes, MP4 atoms, WAV items) are filled in with each format.
constexpr std::array<T::TRow, kTagPropertyCount> kRows = {{
    {.Property = tpTitle, .Name = "Title", .ID3v2 = frame("TIT2"), .Keys = {.ID3v1 = "Title", .Lyrics3v2 = "ETT"}},
    {.Property = tpArtist, .Name = "Artist", .ID3v2 = frame("TPE1"), .Keys = {.ID3v1 = "Artist", .Lyrics3v2 = "EAR"}},
    {.Property = tpAlbum, .Name = "Album", .ID3v2 = frame("TALB"), .Keys = {.ID3v1 = "Album", .Lyrics3v2 = "EAL"}},
    {.Property = tpComment,
     .Name = "Comment",
     .ID3v2 = userText("#Nimbal Comment"),
     .Keys = {.ID3v1 = "Comment", .Lyrics3v2 = "INF"}},
    {.Property = tpGenre,
     .Name = "Genre",
     .ID3v2 = frame("TCON"),
     .ID3v2Reading = T::irGenreNames,
     .Keys = {.ID3v1 = "Genre"}},
    {.Property = tpLyrics, .Name = "Lyrics", .ID3v2 = lyrics(), .Keys = {.Lyrics3v2 = "LYR"}},
    {.Property = tpSubTitle, .Name = "SubTitle", .ID3v2 = frame("TIT3")},
    {.Property = tpAlbumArtist, .Name = "AlbumArtist", .ID3v2 = userText("#Nimbal2 AlbumArtist")},
    {.Property = tpMultipleArtists, .Name = "MultipleArtists", .ID3v2 = userText("#Nimbal Multiple Artists")},
    {.Property = tpRemix, .Name = "Remix", .ID3v2 = frame("TPE4")},
    {.Property = tpAlbumArtistSortOrder,
     .Name = "AlbumArtistSortOrder",
     .ID3v2 = userText("#Nimbal Album Artist Sort Order"),
     .ID3v2Fallback = frame("TSO2")},
    {.Property = tpAlbumSortOrder, .Name = "AlbumSortOrder", .ID3v2 = frame("TSOA")},
    {.Property = tpArtistSortOrder, .Name = "ArtistSortOrder", .ID3v2 = frame("TSOP")},
    {.Property = tpTitleSortOrder, .Name = "TitleSortOrder", .ID3v2 = frame("TSOT")},
    {.Property = tpBandOrchestra, .Name = "BandOrchestra", .ID3v2 = frame("TPE2")},
    {.Property = tpBiography, .Name = "Biography", .ID3v2 = comment("MusicMatch_Bio")},
    {.Property = tpBPM, .Name = "BPM", .ID3v2 = frame("TBPM")},
    {.Property = tpComposer, .Name = "Composer", .ID3v2 = frame("TCOM")},
    {.Property = tpConductor, .Name = "Conductor", .ID3v2 = frame("TPE3")},
    {.Property = tpCopyright, .Name = "Copyright", .ID3v2 = frame("TCOP")},
    {.Property = tpEncodedBy, .Name = "EncodedBy", .ID3v2 = frame("TENC")},
    {.Property = tpLyricist, .Name = "Lyricist", .ID3v2 = frame("TEXT")},
    {.Property = tpMood, .Name = "Mood", .ID3v2 = frame("TMOO"), .ID3v2Fallback = comment("MusicMatch_Mood")},
    {.Property = tpOriginalFilename, .Name = "OriginalFilename", .ID3v2 = frame("TOFN")},
    {.Property = tpPreference, .Name = "Preference", .ID3v2 = comment("MusicMatch_Preference")},
    {.Property = tpSituation, .Name = "Situation", .ID3v2 = comment("MusicMatch_Situation")},
    {.Property = tpTempo, .Name = "Tempo", .ID3v2 = comment("MusicMatch_Tempo")},
    {.Property = tpPublisher, .Name = "Publisher", .ID3v2 = frame("TPUB")},
    {.Property = tpStudio, .Name = "Studio", .ID3v2 = frame("TSTU")},
    {.Property = tpOriginalTitle, .Name = "OriginalTitle", .ID3v2 = frame("TOAL")},
    {.Property = tpOriginalArtist, .Name = "OriginalArtist", .ID3v2 = frame("TOPE")},
    {.Property = tpOriginalLyricist, .Name = "OriginalLyricist", .ID3v2 = frame("TOLY")},
    {.Property = tpArtistURL, .Name = "ArtistURL", .ID3v2 = url("WOAR")},
    {.Property = tpAudioFileURL, .Name = "AudioFileURL", .ID3v2 = url("WOAF")},
    {.Property = tpCommercialURL, .Name = "CommercialURL", .ID3v2 = url("WCOM")},
    {.Property = tpRadioStationURL, .Name = "RadioStationURL", .ID3v2 = url("WORS")},
    {.Property = tpPublisherURL, .Name = "PublisherURL", .ID3v2 = url("WPUB")},
    {.Property = tpLanguage, .Name = "Language", .ID3v2 = frame("TLAN")},
    {.Property = tpPartOfSeries, .Name = "PartOfSeries", .ID3v2 = userText("#Nimbal2 PartOfSeries")},
    {.Property = tpSubtracks, .Name = "Subtracks", .ID3v2 = userText("#Nimbal2 MixTag")},
    {.Property = tpAlbumSubtitle, .Name = "AlbumSubtitle", .ID3v2 = frame("TSST")},
    {.Property = tpMedia, .Name = "Media", .ID3v2 = frame("TMED"), .ID3v2Reading = T::irMediaNames},
    {.Property = tpSoftwareSettings, .Name = "SoftwareSettings", .ID3v2 = frame("TSSE")},
    {.Property = tpContentGroupDescription, .Name = "ContentGroupDescription", .ID3v2 = frame("TIT1")},
    {.Property = tpTIPL, .Name = "TIPL", .Form = T::vfList, .ID3v2 = frame("TIPL")},
    {.Property = tpTMCL, .Name = "TMCL", .Form = T::vfList, .ID3v2 = frame("TMCL")},
    {.Property = tpOwner, .Name = "Owner", .ID3v2 = frame("TOWN")},
    {.Property = tpProducedNotice, .Name = "ProducedNotice", .ID3v2 = frame("TPRO")},
    {.Property = tpCatalogNumber, .Name = "CatalogNumber", .ID3v2 = comment("Catalog Number")},
    {.Property = tpInitialKey, .Name = "InitialKey", .ID3v2 = frame("TKEY")},
    {.Property = tpISRC, .Name = "ISRC", .ID3v2 = frame("TSRC")},
    {.Property = tpPUID, .Name = "PUID", .ID3v2 = userText("MusicIP PUID")},
    {.Property = tpAlbumID, .Name = "AlbumID", .ID3v2 = userText("#Nimbal AlbumID")},
    // The custom fields keep their blanks; an old comment of the same field is kept up to date.
    {.Property = tpCustomTagField1,
     .Name = "CustomTagField1",
     .ID3v2 = userText("#Nimbal Custom Field 1"),
     .ID3v2Fallback = comment("Songs-DB_Custom1"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo},
    {.Property = tpCustomTagField2,
     .Name = "CustomTagField2",
     .ID3v2 = userText("#Nimbal Custom Field 2"),
     .ID3v2Fallback = comment("Songs-DB_Custom2"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo},
    {.Property = tpCustomTagField3,
     .Name = "CustomTagField3",
     .ID3v2 = userText("#Nimbal Custom Field 3"),
     .ID3v2Fallback = comment("Songs-DB_Custom3"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo},
    {.Property = tpCustomTagField4,
     .Name = "CustomTagField4",
     .ID3v2 = userText("#Nimbal Custom Field 4"),
     .ID3v2Fallback = comment("Songs-DB_Custom4"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo},
    {.Property = tpCustomTagField5,
     .Name = "CustomTagField5",
     .ID3v2 = userText("#Nimbal Custom Field 5"),
     .ID3v2Fallback = comment("Songs-DB_Custom5"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo},
    {.Property = tpCurrentTrack,
     .Name = "CurrentTrack",
     .Form = T::vfNumber,
     .ID3v2 = frame("TRCK"),
     .Part = T::npCurrent,
     .Keys = {.ID3v1 = "Track"}},
    {.Property = tpTotalTrack, .Name = "TotalTrack", .Form = T::vfNumber, .ID3v2 = frame("TRCK"), .Part = T::npTotal},
    {.Property = tpCurrentCD, .Name = "CurrentCD", .Form = T::vfNumber, .ID3v2 = frame("TPOS"), .Part = T::npCurrent},
    {.Property = tpTotalCD, .Name = "TotalCD", .Form = T::vfNumber, .ID3v2 = frame("TPOS"), .Part = T::npTotal},
    {.Property = tpRating,
     .Name = "Rating",
     .Form = T::vfNumber,
     .ID3v2 = popularimeter(),
     .Emptiness = T::neNotPositive,
     .Max = 255,
     .Flags = T::pfRatingScale},
    {.Property = tpObscure,
     .Name = "Obscure",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal Obscure"),
     .Emptiness = T::neNotPositive,
     .Max = 255},
    {.Property = tpReleaseType,
     .Name = "ReleaseType",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal2 ReleaseType"),
     .Emptiness = T::neZero,
     .Max = qint32(TReleaseType::rtEP)},
    {.Property = tpQuality,
     .Name = "Quality",
     .Form = T::vfNumber,
     .ID3v2 = comment("Songs-DB_Preference"),
     .ID3v2Reading = T::irQualityTexts,
     .Emptiness = T::neZero,
     .Max = tqExcellent},
    {.Property = tpRecordingDate,
     .Name = "RecordingDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRC"),
     .ID3v2Fallback = frame("TYER")},
    {.Property = tpOriginalRecordingDate, .Name = "OriginalRecordingDate", .Form = T::vfDate, .ID3v2 = frame("TDOR")},
    // An empty release date is taken from the ID3v1 year, whatever the file type.
    {.Property = tpReleaseDate,
     .Name = "ReleaseDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRL"),
     .Keys = {.ID3v1 = "Year"}},
    {.Property = tpTaggingTime, .Name = "TaggingTime", .Form = T::vfDate, .ID3v2 = frame("TDTG")},
    {.Property = tpFeaturedArtist,
     .Name = "FeaturedArtist",
     .Form = T::vfFeaturedArtist,
     .ID3v2 = userText("#Nimbal Featured Artist")},
}};

static_assert(RowsFollowEnumeration(kRows, &T::TRow::Property, kTagPropertyCount),
              "one row per property, in the order of the enumeration");

} // namespace

const TVexaTagPropertyTable::TRow &TVexaTagPropertyTable::Row(TVexaTagProperty AProperty)
{
    return kRows[AProperty];
}

std::span<const TVexaTagPropertyTable::TRow> TVexaTagPropertyTable::Rows()
{
    return kRows;
}

QString TVexaTagPropertyTable::ID3v2Name(TVexaTagProperty AProperty)
{
    return QString::fromLatin1(kRows[AProperty].ID3v2.Name);
}

QByteArray TVexaTagPropertyTable::Key(TVexaTagProperty AProperty, TVexaTagKind AKind)
{
    const TFormatKeys &keys = kRows[AProperty].Keys;
    const char *key = nullptr;
    switch (AKind) {
    case tkID3v2:
        break;
    case tkID3v1:
        key = keys.ID3v1;
        break;
    case tkLyrics3v2:
        key = keys.Lyrics3v2;
        break;
    case tkAPEv2:
        key = keys.APEv2;
        break;
    case tkVorbis:
        key = keys.Vorbis;
        break;
    case tkASF:
        key = keys.ASF;
        break;
    case tkM4A:
        key = keys.M4A;
        break;
    case tkWAV:
        key = keys.WAV;
        break;
    }
    return QByteArray(key);
}

QList<TVexaTagProperty> TVexaTagPropertyTable::TextProperties(TVexaTagKind AKind)
{
    QList<TVexaTagProperty> properties;
    for (const TRow &row : kRows)
        if (row.Form == vfText && !Key(row.Property, AKind).isEmpty())
            properties << row.Property;
    return properties;
}

qint32 TVexaTagPropertyTable::EmptyNumber(TVexaTagProperty AProperty)
{
    return kRows[AProperty].Emptiness == neMinusOne ? -1 : 0;
}

bool TVexaTagPropertyTable::IsEmptyNumber(TVexaTagProperty AProperty, qint32 AValue)
{
    switch (kRows[AProperty].Emptiness) {
    case neMinusOne:
        return AValue == -1;
    case neNotPositive:
        return AValue <= 0;
    case neZero:
        return AValue == 0;
    }
    return true;
}
