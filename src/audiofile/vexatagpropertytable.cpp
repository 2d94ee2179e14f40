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
// value choice. The APEv2 column is read by the APEv2 property getter and written
// by the APEv2 writer. The columns of the formats still to come (Vorbis comments,
// ASF attributes, MP4 atoms, WAV items) are filled in with each format.
constexpr std::array<T::TRow, kTagPropertyCount> kRows = {{
    {.Property = tpTitle,
     .Name = "Title",
     .ID3v2 = frame("TIT2"),
     .Keys = {.ID3v1 = "Title", .Lyrics3v2 = "ETT", .APEv2 = "Title"}},
    {.Property = tpArtist,
     .Name = "Artist",
     .ID3v2 = frame("TPE1"),
     .Keys = {.ID3v1 = "Artist", .Lyrics3v2 = "EAR", .APEv2 = "Artist"}},
    {.Property = tpAlbum,
     .Name = "Album",
     .ID3v2 = frame("TALB"),
     .Keys = {.ID3v1 = "Album", .Lyrics3v2 = "EAL", .APEv2 = "Album"}},
    {.Property = tpComment,
     .Name = "Comment",
     .ID3v2 = userText("#Nimbal Comment"),
     .Keys = {.ID3v1 = "Comment", .Lyrics3v2 = "INF", .APEv2 = "Comment"}},
    {.Property = tpGenre,
     .Name = "Genre",
     .ID3v2 = frame("TCON"),
     .ID3v2Reading = T::irGenreNames,
     .Keys = {.ID3v1 = "Genre", .APEv2 = "Genre"}},
    {.Property = tpLyrics, .Name = "Lyrics", .ID3v2 = lyrics(), .Keys = {.Lyrics3v2 = "LYR", .APEv2 = "Dunmo_Lyrics"}},
    {.Property = tpSubTitle, .Name = "SubTitle", .ID3v2 = frame("TIT3"), .Keys = {.APEv2 = "Subtitle"}},
    {.Property = tpAlbumArtist,
     .Name = "AlbumArtist",
     .ID3v2 = userText("#Nimbal2 AlbumArtist"),
     .Keys = {.APEv2 = "Dunmo_AlbumArtist"}},
    {.Property = tpMultipleArtists,
     .Name = "MultipleArtists",
     .ID3v2 = userText("#Nimbal Multiple Artists"),
     .Keys = {.APEv2 = "Dunmo_MultipleArtists"}},
    {.Property = tpRemix, .Name = "Remix", .ID3v2 = frame("TPE4"), .Keys = {.APEv2 = "Dunmo_Remix"}},
    {.Property = tpAlbumArtistSortOrder,
     .Name = "AlbumArtistSortOrder",
     .ID3v2 = userText("#Nimbal Album Artist Sort Order"),
     .ID3v2Fallback = frame("TSO2"),
     .Keys = {.APEv2 = "Dunmo_AlbumArtistSO"}},
    {.Property = tpAlbumSortOrder,
     .Name = "AlbumSortOrder",
     .ID3v2 = frame("TSOA"),
     .Keys = {.APEv2 = "Dunmo_AlbumSortOrder"}},
    {.Property = tpArtistSortOrder,
     .Name = "ArtistSortOrder",
     .ID3v2 = frame("TSOP"),
     .Keys = {.APEv2 = "Dunmo_ArtistSortOrder"}},
    {.Property = tpTitleSortOrder,
     .Name = "TitleSortOrder",
     .ID3v2 = frame("TSOT"),
     .Keys = {.APEv2 = "Dunmo_TitleSortOrder"}},
    {.Property = tpBandOrchestra,
     .Name = "BandOrchestra",
     .ID3v2 = frame("TPE2"),
     .Keys = {.APEv2 = "Dunmo_BandOrchestra"}},
    {.Property = tpBiography,
     .Name = "Biography",
     .ID3v2 = comment("MusicMatch_Bio"),
     .Keys = {.APEv2 = "Bibliography"}},
    {.Property = tpBPM, .Name = "BPM", .ID3v2 = frame("TBPM"), .Keys = {.APEv2 = "BPM"}},
    {.Property = tpComposer, .Name = "Composer", .ID3v2 = frame("TCOM"), .Keys = {.APEv2 = "Composer"}},
    {.Property = tpConductor, .Name = "Conductor", .ID3v2 = frame("TPE3"), .Keys = {.APEv2 = "Conductor"}},
    {.Property = tpCopyright, .Name = "Copyright", .ID3v2 = frame("TCOP"), .Keys = {.APEv2 = "Copyright"}},
    {.Property = tpEncodedBy, .Name = "EncodedBy", .ID3v2 = frame("TENC"), .Keys = {.APEv2 = "Dunmo_EncodedBy"}},
    {.Property = tpLyricist, .Name = "Lyricist", .ID3v2 = frame("TEXT"), .Keys = {.APEv2 = "Dunmo_Lyricist"}},
    {.Property = tpMood,
     .Name = "Mood",
     .ID3v2 = frame("TMOO"),
     .ID3v2Fallback = comment("MusicMatch_Mood"),
     .Keys = {.APEv2 = "Dunmo_Mood"}},
    {.Property = tpOriginalFilename,
     .Name = "OriginalFilename",
     .ID3v2 = frame("TOFN"),
     .Keys = {.APEv2 = "Dunmo_OriginalFilename"}},
    {.Property = tpPreference,
     .Name = "Preference",
     .ID3v2 = comment("MusicMatch_Preference"),
     .Keys = {.APEv2 = "Dunmo_Preference"}},
    {.Property = tpSituation,
     .Name = "Situation",
     .ID3v2 = comment("MusicMatch_Situation"),
     .Keys = {.APEv2 = "Dunmo_Situation"}},
    {.Property = tpTempo, .Name = "Tempo", .ID3v2 = comment("MusicMatch_Tempo"), .Keys = {.APEv2 = "Dunmo_Tempo"}},
    {.Property = tpPublisher, .Name = "Publisher", .ID3v2 = frame("TPUB"), .Keys = {.APEv2 = "Publisher"}},
    {.Property = tpStudio, .Name = "Studio", .ID3v2 = frame("TSTU"), .Keys = {.APEv2 = "Record Location"}},
    {.Property = tpOriginalTitle,
     .Name = "OriginalTitle",
     .ID3v2 = frame("TOAL"),
     .Keys = {.APEv2 = "Dunmo_OriginalTitle"}},
    {.Property = tpOriginalArtist,
     .Name = "OriginalArtist",
     .ID3v2 = frame("TOPE"),
     .Keys = {.APEv2 = "Dunmo_OriginalArtist"}},
    {.Property = tpOriginalLyricist,
     .Name = "OriginalLyricist",
     .ID3v2 = frame("TOLY"),
     .Keys = {.APEv2 = "Dunmo_OriginalLyricist"}},
    {.Property = tpArtistURL, .Name = "ArtistURL", .ID3v2 = url("WOAR"), .Keys = {.APEv2 = "Dunmo_ArtistURL"}},
    {.Property = tpAudioFileURL, .Name = "AudioFileURL", .ID3v2 = url("WOAF"), .Keys = {.APEv2 = "Dunmo_AudioFileURL"}},
    {.Property = tpCommercialURL,
     .Name = "CommercialURL",
     .ID3v2 = url("WCOM"),
     .Keys = {.APEv2 = "Dunmo_CommercialURL"}},
    {.Property = tpRadioStationURL,
     .Name = "RadioStationURL",
     .ID3v2 = url("WORS"),
     .Keys = {.APEv2 = "Dunmo_RadioStationURL"}},
    {.Property = tpPublisherURL, .Name = "PublisherURL", .ID3v2 = url("WPUB"), .Keys = {.APEv2 = "Dunmo_PublisherURL"}},
    {.Property = tpLanguage, .Name = "Language", .ID3v2 = frame("TLAN"), .Keys = {.APEv2 = "Language"}},
    {.Property = tpPartOfSeries,
     .Name = "PartOfSeries",
     .ID3v2 = userText("#Nimbal2 PartOfSeries"),
     .Keys = {.APEv2 = "Dunmo_PartOfSeries"}},
    {.Property = tpSubtracks,
     .Name = "Subtracks",
     .ID3v2 = userText("#Nimbal2 MixTag"),
     .Keys = {.APEv2 = "Dunmo_Subtracks"}},
    {.Property = tpAlbumSubtitle,
     .Name = "AlbumSubtitle",
     .ID3v2 = frame("TSST"),
     .Keys = {.APEv2 = "Dunmo_SetSubtitle"}},
    {.Property = tpMedia,
     .Name = "Media",
     .ID3v2 = frame("TMED"),
     .ID3v2Reading = T::irMediaNames,
     .Keys = {.APEv2 = "Dunmo_Media"}},
    {.Property = tpSoftwareSettings,
     .Name = "SoftwareSettings",
     .ID3v2 = frame("TSSE"),
     .Keys = {.APEv2 = "Dunmo_SoftwareSettings"}},
    {.Property = tpContentGroupDescription,
     .Name = "ContentGroupDescription",
     .ID3v2 = frame("TIT1"),
     .Keys = {.APEv2 = "Dunmo_ContentGroupDescription"}},
    {.Property = tpTIPL, .Name = "TIPL", .Form = T::vfList, .ID3v2 = frame("TIPL"), .Keys = {.APEv2 = "Dunmo_TIPL"}},
    {.Property = tpTMCL, .Name = "TMCL", .Form = T::vfList, .ID3v2 = frame("TMCL"), .Keys = {.APEv2 = "Dunmo_TMCL"}},
    {.Property = tpOwner, .Name = "Owner", .ID3v2 = frame("TOWN"), .Keys = {.APEv2 = "Dunmo_FileOwner"}},
    {.Property = tpProducedNotice,
     .Name = "ProducedNotice",
     .ID3v2 = frame("TPRO"),
     .Keys = {.APEv2 = "Dunmo_ProducedNotice"}},
    {.Property = tpCatalogNumber,
     .Name = "CatalogNumber",
     .ID3v2 = comment("Catalog Number"),
     .Keys = {.APEv2 = "Dunmo_CatalogNumber"}},
    {.Property = tpInitialKey, .Name = "InitialKey", .ID3v2 = frame("TKEY"), .Keys = {.APEv2 = "InitialKey"}},
    {.Property = tpISRC, .Name = "ISRC", .ID3v2 = frame("TSRC"), .Keys = {.APEv2 = "Dunmo_ISRC"}},
    {.Property = tpPUID, .Name = "PUID", .ID3v2 = userText("MusicIP PUID"), .Keys = {.APEv2 = "Musicip_Puid"}},
    {.Property = tpAlbumID,
     .Name = "AlbumID",
     .ID3v2 = userText("#Nimbal AlbumID"),
     .Keys = {.APEv2 = "Dunmo_AlbumGUID"}},
    // The custom fields keep their blanks; an old comment of the same field is kept up to date.
    {.Property = tpCustomTagField1,
     .Name = "CustomTagField1",
     .ID3v2 = userText("#Nimbal Custom Field 1"),
     .ID3v2Fallback = comment("Songs-DB_Custom1"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys = {.APEv2 = "Dunmo_Custom1"}},
    {.Property = tpCustomTagField2,
     .Name = "CustomTagField2",
     .ID3v2 = userText("#Nimbal Custom Field 2"),
     .ID3v2Fallback = comment("Songs-DB_Custom2"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys = {.APEv2 = "Dunmo_Custom2"}},
    {.Property = tpCustomTagField3,
     .Name = "CustomTagField3",
     .ID3v2 = userText("#Nimbal Custom Field 3"),
     .ID3v2Fallback = comment("Songs-DB_Custom3"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys = {.APEv2 = "Dunmo_Custom3"}},
    {.Property = tpCustomTagField4,
     .Name = "CustomTagField4",
     .ID3v2 = userText("#Nimbal Custom Field 4"),
     .ID3v2Fallback = comment("Songs-DB_Custom4"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys = {.APEv2 = "Dunmo_Custom4"}},
    {.Property = tpCustomTagField5,
     .Name = "CustomTagField5",
     .ID3v2 = userText("#Nimbal Custom Field 5"),
     .ID3v2Fallback = comment("Songs-DB_Custom5"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys = {.APEv2 = "Dunmo_Custom5"}},
    {.Property = tpCurrentTrack,
     .Name = "CurrentTrack",
     .Form = T::vfNumber,
     .ID3v2 = frame("TRCK"),
     .Part = T::npCurrent,
     .Keys = {.ID3v1 = "Track", .APEv2 = "Track"}},
    {.Property = tpTotalTrack,
     .Name = "TotalTrack",
     .Form = T::vfNumber,
     .ID3v2 = frame("TRCK"),
     .Part = T::npTotal,
     .Keys = {.APEv2 = "Track"}},
    {.Property = tpCurrentCD,
     .Name = "CurrentCD",
     .Form = T::vfNumber,
     .ID3v2 = frame("TPOS"),
     .Part = T::npCurrent,
     .Keys = {.APEv2 = "Dunmo_CD"}},
    {.Property = tpTotalCD,
     .Name = "TotalCD",
     .Form = T::vfNumber,
     .ID3v2 = frame("TPOS"),
     .Part = T::npTotal,
     .Keys = {.APEv2 = "Dunmo_CD"}},
    {.Property = tpRating,
     .Name = "Rating",
     .Form = T::vfNumber,
     .ID3v2 = popularimeter(),
     .Emptiness = T::neNotPositive,
     .Max = 255,
     .Flags = T::pfRatingScale,
     .Keys = {.APEv2 = "Dunmo_Rating"}},
    {.Property = tpObscure,
     .Name = "Obscure",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal Obscure"),
     .Emptiness = T::neNotPositive,
     .Max = 255,
     .Keys = {.APEv2 = "Dunmo_Obscure"}},
    {.Property = tpReleaseType,
     .Name = "ReleaseType",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal2 ReleaseType"),
     .Emptiness = T::neZero,
     .Max = qint32(TReleaseType::rtEP),
     .Keys = {.APEv2 = "Dunmo_ReleaseType"}},
    {.Property = tpQuality,
     .Name = "Quality",
     .Form = T::vfNumber,
     .ID3v2 = comment("Songs-DB_Preference"),
     .ID3v2Reading = T::irQualityTexts,
     .Emptiness = T::neZero,
     .Max = tqExcellent,
     .Keys = {.APEv2 = "Dunmo_Quality"}},
    {.Property = tpRecordingDate,
     .Name = "RecordingDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRC"),
     .ID3v2Fallback = frame("TYER"),
     .Keys = {.APEv2 = "Year"}},
    {.Property = tpOriginalRecordingDate,
     .Name = "OriginalRecordingDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDOR"),
     .Keys = {.APEv2 = "Dunmo_OriginalRecordingDate"}},
    // An empty release date is taken from the ID3v1 year, whatever the file type.
    {.Property = tpReleaseDate,
     .Name = "ReleaseDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRL"),
     .Keys = {.ID3v1 = "Year", .APEv2 = "Dunmo_ReleaseYear"}},
    {.Property = tpTaggingTime,
     .Name = "TaggingTime",
     .Form = T::vfDate,
     .ID3v2 = frame("TDTG"),
     .Keys = {.APEv2 = "Dunmo_TaggingTime"}},
    {.Property = tpFeaturedArtist,
     .Name = "FeaturedArtist",
     .Form = T::vfFeaturedArtist,
     .ID3v2 = userText("#Nimbal Featured Artist"),
     .Keys = {.APEv2 = "Dunmo_FeaturedArtist"}},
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
