/*
 * Describes each tag property once: its name and value form, and where it lives in an ID3v2 tag,
 * with an optional second ID3v2 place. It also gives how its ID3v2 text is read, which numbers
 * count as empty, its largest value, its flags, and its key in each of the other tag formats. The
 * table is indexed by the property's enumeration value, and the lookups here read single cells of
 * it. ForEachWrittenValue walks Rows in this order and skips every property for which Key gives an
 * empty key.
 */
#include "vexatagpropertytable.h"

#include <array>

namespace {

using T = TVexaTagPropertyTable;

// Builds the ID3v2 spot of a text frame named by its frame id, as frame("TIT2") for the title;
// being constexpr, it lets kRows be filled at compile time.
constexpr T::TID3v2Spot frame(const char *AID)
{
    return {T::ipTextFrame, AID};
}
// The spot of a URL frame, named by its frame id; the five URL properties use it, from WOAR for
// the artist URL to WPUB for the publisher URL.
constexpr T::TID3v2Spot url(const char *AID)
{
    return {T::ipURLFrame, AID};
}
// The spot of a user-defined text, found by its description rather than by a frame id; that
// description is what ID3v2Name returns for such a property.
constexpr T::TID3v2Spot userText(const char *ADescription)
{
    return {T::ipUserText, ADescription};
}
// The spot of a comment, also found by its description. tpBiography and tpQuality use it as their
// main place, while tpMood and the five custom fields use it as ID3v2Fallback.
constexpr T::TID3v2Spot comment(const char *ADescription)
{
    return {T::ipComment, ADescription};
}
// Lyrics and the popularimeter are each found by their kind alone, so their spots carry a nullptr
// name.
constexpr T::TID3v2Spot lyrics()
{
    return {T::ipLyrics, nullptr};
}
// Only tpRating uses this spot; its row also caps the value at 255 and counts 0 and below as
// empty.
constexpr T::TID3v2Spot popularimeter()
{
    return {T::ipPopularimeter, nullptr};
}

// The key/value columns: ID3v1 and Lyrics3v2 name the keys that take part in the
// value choice. The APEv2 column is read by the APEv2 property getter and written
// by the APEv2 writer; the Vorbis column names the comment each property is
// written to (the Vorbis property getter reads a list of keys of its own); the
// M4A column names the item atom ("\xA9" is the byte of "©"); the ASF column
// names the attribute the ASF writer sets (its property getter also reads a few
// other names); the WAV column names the INFO item.
constexpr std::array<T::TRow, kTagPropertyCount> kRows = {{
    {.Property = tpTitle,
     .Name = "Title",
     .ID3v2 = frame("TIT2"),
     .Keys = {.ID3v1 = "Title",
              .Lyrics3v2 = "ETT",
              .APEv2 = "Title",
              .Vorbis = "TITLE",
              .ASF = "Title",
              .M4A = "\xA9"
                     "nam",
              .WAV = "INAM"}},
    {.Property = tpArtist,
     .Name = "Artist",
     .ID3v2 = frame("TPE1"),
     .Keys = {.ID3v1 = "Artist",
              .Lyrics3v2 = "EAR",
              .APEv2 = "Artist",
              .Vorbis = "ARTIST",
              .ASF = "Author",
              .M4A = "\xA9"
                     "ART",
              .WAV = "IART"}},
    {.Property = tpAlbum,
     .Name = "Album",
     .ID3v2 = frame("TALB"),
     .Keys = {.ID3v1 = "Album",
              .Lyrics3v2 = "EAL",
              .APEv2 = "Album",
              .Vorbis = "ALBUM",
              .ASF = "WM/AlbumTitle",
              .M4A = "\xA9"
                     "alb",
              .WAV = "IPRD"}},
    {.Property = tpComment,
     .Name = "Comment",
     .ID3v2 = userText("#Nimbal Comment"),
     .Keys = {.ID3v1 = "Comment",
              .Lyrics3v2 = "INF",
              .APEv2 = "Comment",
              .Vorbis = "COMMENT",
              .ASF = "Description",
              .M4A = "\xA9"
                     "cmt",
              .WAV = "ICMT"}},
    {.Property = tpGenre,
     .Name = "Genre",
     .ID3v2 = frame("TCON"),
     .ID3v2Reading = T::irGenreNames,
     .Keys = {.ID3v1 = "Genre",
              .APEv2 = "Genre",
              .Vorbis = "GENRE",
              .ASF = "WM/Genre",
              .M4A = "\xA9"
                     "gen",
              .WAV = "IGNR"}},
    {.Property = tpLyrics,
     .Name = "Lyrics",
     .ID3v2 = lyrics(),
     .Keys = {.Lyrics3v2 = "LYR",
              .APEv2 = "Dunmo_Lyrics",
              .Vorbis = "LYRICS",
              .ASF = "WM/Lyrics",
              .M4A = "\xA9"
                     "lyr",
              .WAV = "LYRI"}},
    {.Property = tpSubTitle,
     .Name = "SubTitle",
     .ID3v2 = frame("TIT3"),
     .Keys = {.APEv2 = "Subtitle", .Vorbis = "PART", .ASF = "WM/SubTitle", .M4A = "tit3", .WAV = "SUBT"}},
    {.Property = tpAlbumArtist,
     .Name = "AlbumArtist",
     .ID3v2 = userText("#Nimbal2 AlbumArtist"),
     .Keys = {.APEv2 = "Dunmo_AlbumArtist",
              .Vorbis = "ALBUM ARTIST",
              .ASF = "WM/AlbumArtist",
              .M4A = "aART",
              .WAV = "IAAR"}},
    {.Property = tpMultipleArtists,
     .Name = "MultipleArtists",
     .ID3v2 = userText("#Nimbal Multiple Artists"),
     .Keys = {.APEv2 = "Dunmo_MultipleArtists",
              .Vorbis = "Dunmo_MULTIPLE_ARTISTS",
              .ASF = "Dunmo/MultipleArtists",
              .M4A = "muar",
              .WAV = "MART"}},
    {.Property = tpRemix,
     .Name = "Remix",
     .ID3v2 = frame("TPE4"),
     .Keys = {.APEv2 = "Dunmo_Remix", .Vorbis = "VERSION", .ASF = "WM/ModifiedBy", .M4A = "remx", .WAV = "REMX"}},
    {.Property = tpAlbumArtistSortOrder,
     .Name = "AlbumArtistSortOrder",
     .ID3v2 = userText("#Nimbal Album Artist Sort Order"),
     .ID3v2Fallback = frame("TSO2"),
     .Keys = {.APEv2 = "Dunmo_AlbumArtistSO",
              .Vorbis = "ALBUMARTISTSORT",
              .ASF = "Dunmo/AlbumArtistSo",
              .M4A = "soaa",
              .WAV = "AARS"}},
    {.Property = tpAlbumSortOrder,
     .Name = "AlbumSortOrder",
     .ID3v2 = frame("TSOA"),
     .Keys = {.APEv2 = "Dunmo_AlbumSortOrder",
              .Vorbis = "ALBUMSORTORDER",
              .ASF = "WM/AlbumSortOrder",
              .M4A = "also",
              .WAV = "ALBS"}},
    {.Property = tpArtistSortOrder,
     .Name = "ArtistSortOrder",
     .ID3v2 = frame("TSOP"),
     .Keys = {.APEv2 = "Dunmo_ArtistSortOrder",
              .Vorbis = "ARTISTSORT",
              .ASF = "WM/ArtistSortOrder",
              .M4A = "arso",
              .WAV = "ARTS"}},
    {.Property = tpTitleSortOrder,
     .Name = "TitleSortOrder",
     .ID3v2 = frame("TSOT"),
     .Keys = {.APEv2 = "Dunmo_TitleSortOrder",
              .Vorbis = "TITLESORTORDER",
              .ASF = "WM/TitleSortOrder",
              .M4A = "tiso",
              .WAV = "TITS"}},
    {.Property = tpBandOrchestra,
     .Name = "BandOrchestra",
     .ID3v2 = frame("TPE2"),
     .Keys = {.APEv2 = "Dunmo_BandOrchestra",
              .Vorbis = "ENSEMBLE",
              .ASF = "Dunmo/BandOrchestra",
              .M4A = "orch",
              .WAV = "BAOR"}},
    {.Property = tpBiography,
     .Name = "Biography",
     .ID3v2 = comment("MusicMatch_Bio"),
     .Keys = {.APEv2 = "Bibliography", .Vorbis = "BIOGRAPHY", .ASF = "Dunmo/Biography", .M4A = "biog", .WAV = "BIOG"}},
    {.Property = tpBPM,
     .Name = "BPM",
     .ID3v2 = frame("TBPM"),
     .Keys = {.APEv2 = "BPM", .Vorbis = "BPM", .ASF = "WM/BeatsPerMinute", .M4A = "tmpo", .WAV = "IBPM"}},
    {.Property = tpComposer,
     .Name = "Composer",
     .ID3v2 = frame("TCOM"),
     .Keys = {.APEv2 = "Composer",
              .Vorbis = "COMPOSER",
              .ASF = "WM/Composer",
              .M4A = "\xA9"
                     "wrt",
              .WAV = "IMUS"}},
    {.Property = tpConductor,
     .Name = "Conductor",
     .ID3v2 = frame("TPE3"),
     .Keys = {.APEv2 = "Conductor", .Vorbis = "CONDUCTOR", .ASF = "WM/Conductor", .M4A = "cond", .WAV = "COND"}},
    {.Property = tpCopyright,
     .Name = "Copyright",
     .ID3v2 = frame("TCOP"),
     .Keys = {.APEv2 = "Copyright",
              .Vorbis = "COPYRIGHT",
              .ASF = "Copyright",
              .M4A = "\xA9"
                     "cpy",
              .WAV = "ICOP"}},
    {.Property = tpEncodedBy,
     .Name = "EncodedBy",
     .ID3v2 = frame("TENC"),
     .Keys = {.APEv2 = "Dunmo_EncodedBy",
              .Vorbis = "ENCODED-BY",
              .ASF = "WM/EncodedBy",
              .M4A = "\xA9"
                     "enc",
              .WAV = "ITCH"}},
    {.Property = tpLyricist,
     .Name = "Lyricist",
     .ID3v2 = frame("TEXT"),
     .Keys = {.APEv2 = "Dunmo_Lyricist", .Vorbis = "LYRICIST", .ASF = "WM/Writer", .M4A = "lyrt", .WAV = "IWRI"}},
    {.Property = tpMood,
     .Name = "Mood",
     .ID3v2 = frame("TMOO"),
     .ID3v2Fallback = comment("MusicMatch_Mood"),
     .Keys = {.APEv2 = "Dunmo_Mood", .Vorbis = "MOOD", .ASF = "WM/Mood", .M4A = "mood", .WAV = "MOOD"}},
    {.Property = tpOriginalFilename,
     .Name = "OriginalFilename",
     .ID3v2 = frame("TOFN"),
     .Keys = {.APEv2 = "Dunmo_OriginalFilename",
              .Vorbis = "ORIGINALFILENAME",
              .ASF = "WM/OriginalFilename",
              .M4A = "orfn",
              .WAV = "ORFN"}},
    {.Property = tpPreference,
     .Name = "Preference",
     .ID3v2 = comment("MusicMatch_Preference"),
     .Keys = {.APEv2 = "Dunmo_Preference",
              .Vorbis = "PREFERENCE",
              .ASF = "Dunmo/Preference",
              .M4A = "pref",
              .WAV = "PREF"}},
    {.Property = tpSituation,
     .Name = "Situation",
     .ID3v2 = comment("MusicMatch_Situation"),
     .Keys =
         {.APEv2 = "Dunmo_Situation", .Vorbis = "SITUATION", .ASF = "Dunmo/Situation", .M4A = "situ", .WAV = "SITU"}},
    {.Property = tpTempo,
     .Name = "Tempo",
     .ID3v2 = comment("MusicMatch_Tempo"),
     .Keys = {.APEv2 = "Dunmo_Tempo", .Vorbis = "TEMPO", .ASF = "Dunmo/Tempo", .M4A = "temp", .WAV = "TMPO"}},
    {.Property = tpPublisher,
     .Name = "Publisher",
     .ID3v2 = frame("TPUB"),
     .Keys = {.APEv2 = "Publisher", .Vorbis = "PUBLISHER", .ASF = "WM/Publisher", .M4A = "labl", .WAV = "ICMS"}},
    {.Property = tpStudio,
     .Name = "Studio",
     .ID3v2 = frame("TSTU"),
     .Keys = {.APEv2 = "Record Location", .Vorbis = "LOCATION", .ASF = "Dunmo/Studio", .M4A = "stud", .WAV = "ISTD"}},
    {.Property = tpOriginalTitle,
     .Name = "OriginalTitle",
     .ID3v2 = frame("TOAL"),
     .Keys = {.APEv2 = "Dunmo_OriginalTitle",
              .Vorbis = "ORIGINALTITLE",
              .ASF = "WM/OriginalAlbumTitle",
              .M4A = "otit",
              .WAV = "ORTI"}},
    {.Property = tpOriginalArtist,
     .Name = "OriginalArtist",
     .ID3v2 = frame("TOPE"),
     .Keys = {.APEv2 = "Dunmo_OriginalArtist",
              .Vorbis = "ORIGINALARTIST",
              .ASF = "WM/OriginalArtist",
              .M4A = "\xA9"
                     "ope",
              .WAV = "ORAR"}},
    {.Property = tpOriginalLyricist,
     .Name = "OriginalLyricist",
     .ID3v2 = frame("TOLY"),
     .Keys = {.APEv2 = "Dunmo_OriginalLyricist",
              .Vorbis = "ORIGINALLYRICIST",
              .ASF = "WM/OriginalLyricist",
              .M4A = "olyr",
              .WAV = "OLYR"}},
    {.Property = tpArtistURL,
     .Name = "ArtistURL",
     .ID3v2 = url("WOAR"),
     .Keys = {.APEv2 = "Dunmo_ArtistURL", .Vorbis = "AUTHORURL", .ASF = "WM/AuthorURL", .M4A = "aurl", .WAV = "WART"}},
    {.Property = tpAudioFileURL,
     .Name = "AudioFileURL",
     .ID3v2 = url("WOAF"),
     .Keys = {.APEv2 = "Dunmo_AudioFileURL",
              .Vorbis = "AUDIOFILEURL",
              .ASF = "WM/AudioFileURL",
              .M4A = "surl",
              .WAV = "WAFL"}},
    {.Property = tpCommercialURL,
     .Name = "CommercialURL",
     .ID3v2 = url("WCOM"),
     .Keys = {.APEv2 = "Dunmo_CommercialURL",
              .Vorbis = "COMMERCIALURL",
              .ASF = "CopyrightURL",
              .M4A = "curl",
              .WAV = "WCOM"}},
    {.Property = tpRadioStationURL,
     .Name = "RadioStationURL",
     .ID3v2 = url("WORS"),
     .Keys = {.APEv2 = "Dunmo_RadioStationURL",
              .Vorbis = "RADIOSTATIONURL",
              .ASF = "Dunmo/RadioStationURL",
              .M4A = "rurl",
              .WAV = "WRST"}},
    {.Property = tpPublisherURL,
     .Name = "PublisherURL",
     .ID3v2 = url("WPUB"),
     .Keys = {.APEv2 = "Dunmo_PublisherURL",
              .Vorbis = "PUBLISHERURL",
              .ASF = "Dunmo/PublisherURL",
              .M4A = "purl",
              .WAV = "WPUB"}},
    {.Property = tpLanguage,
     .Name = "Language",
     .ID3v2 = frame("TLAN"),
     .Keys = {.APEv2 = "Language", .Vorbis = "LANGUAGE", .ASF = "WM/Language", .M4A = "mlng", .WAV = "ILNG"}},
    {.Property = tpPartOfSeries,
     .Name = "PartOfSeries",
     .ID3v2 = userText("#Nimbal2 PartOfSeries"),
     .Keys = {.APEv2 = "Dunmo_PartOfSeries",
              .Vorbis = "Dunmo_PART_OF_SERIES",
              .ASF = "Dunmo/PartOfSeries",
              .M4A = "pose",
              .WAV = "PAOS"}},
    {.Property = tpSubtracks,
     .Name = "Subtracks",
     .ID3v2 = userText("#Nimbal2 MixTag"),
     .Keys = {.APEv2 = "Dunmo_Subtracks",
              .Vorbis = "Dunmo_SUBTRACKS",
              .ASF = "Dunmo/Subtracks",
              .M4A = "sutr",
              .WAV = "SBTR"}},
    {.Property = tpAlbumSubtitle,
     .Name = "AlbumSubtitle",
     .ID3v2 = frame("TSST"),
     .Keys = {.APEv2 = "Dunmo_SetSubtitle",
              .Vorbis = "ALBUMSUBTITLE",
              .ASF = "WM/SetSubTitle",
              .M4A = "astt",
              .WAV = "ALSU"}},
    {.Property = tpMedia,
     .Name = "Media",
     .ID3v2 = frame("TMED"),
     .ID3v2Reading = T::irMediaNames,
     .Keys = {.APEv2 = "Dunmo_Media", .Vorbis = "SOURCEMEDIA", .ASF = "WM/Media", .M4A = "tmed", .WAV = "IMED"}},
    {.Property = tpSoftwareSettings,
     .Name = "SoftwareSettings",
     .ID3v2 = frame("TSSE"),
     .Keys = {.APEv2 = "Dunmo_SoftwareSettings",
              .Vorbis = "ENCODING",
              .ASF = "WM/EncodingSettings",
              .M4A = "\xA9"
                     "too",
              .WAV = "ISFT"}},
    {.Property = tpContentGroupDescription,
     .Name = "ContentGroupDescription",
     .ID3v2 = frame("TIT1"),
     .Keys = {.APEv2 = "Dunmo_ContentGroupDescription",
              .Vorbis = "CONTENTGROUPDESCRIPTION",
              .ASF = "WM/ContentGroupDescription",
              .M4A = "\xA9"
                     "grp",
              .WAV = "CGDE"}},
    {.Property = tpTIPL,
     .Name = "TIPL",
     .Form = T::vfList,
     .ID3v2 = frame("TIPL"),
     .Keys = {.APEv2 = "Dunmo_TIPL", .Vorbis = "INVOLVEDPEOPLES", .ASF = "Dunmo/IPL", .M4A = "tipl", .WAV = "TIPL"}},
    {.Property = tpTMCL,
     .Name = "TMCL",
     .Form = T::vfList,
     .ID3v2 = frame("TMCL"),
     .Keys = {.APEv2 = "Dunmo_TMCL", .Vorbis = "MUSICIANCREDITS", .ASF = "Dunmo/MCL", .M4A = "tmcl", .WAV = "TMCL"}},
    {.Property = tpOwner,
     .Name = "Owner",
     .ID3v2 = frame("TOWN"),
     .Keys =
         {.APEv2 = "Dunmo_FileOwner", .Vorbis = "FILEOWNER", .ASF = "Dunmo/FileOwner", .M4A = "owne", .WAV = "OWNE"}},
    {.Property = tpProducedNotice,
     .Name = "ProducedNotice",
     .ID3v2 = frame("TPRO"),
     .Keys = {.APEv2 = "Dunmo_ProducedNotice",
              .Vorbis = "PRODUCEDNOTICE",
              .ASF = "Dunmo/ProducedNotice",
              .M4A = "pron",
              .WAV = "IPRO"}},
    {.Property = tpCatalogNumber,
     .Name = "CatalogNumber",
     .ID3v2 = comment("Catalog Number"),
     .Keys = {.APEv2 = "Dunmo_CatalogNumber", .Vorbis = "LABELNO", .ASF = "Dunmo/Catalog", .WAV = "CATN"}},
    {.Property = tpInitialKey,
     .Name = "InitialKey",
     .ID3v2 = frame("TKEY"),
     .Keys = {.APEv2 = "InitialKey", .Vorbis = "INITIALKEY", .ASF = "WM/InitialKey", .M4A = "tkey", .WAV = "TKEY"}},
    {.Property = tpISRC,
     .Name = "ISRC",
     .ID3v2 = frame("TSRC"),
     .Keys = {.APEv2 = "Dunmo_ISRC", .Vorbis = "ISRC", .ASF = "WM/ISRC", .WAV = "ISRC"}},
    {.Property = tpPUID,
     .Name = "PUID",
     .ID3v2 = userText("MusicIP PUID"),
     .Keys = {.APEv2 = "Musicip_Puid", .Vorbis = "musicip_puid", .ASF = "MusicIP/PUID", .M4A = "puid", .WAV = "PUID"}},
    {.Property = tpAlbumID,
     .Name = "AlbumID",
     .ID3v2 = userText("#Nimbal AlbumID"),
     .Keys = {.APEv2 = "Dunmo_AlbumGUID",
              .Vorbis = "Dunmo_ALBUM_GUID",
              .ASF = "Dunmo/AlbumGUID",
              .M4A = "agui",
              .WAV = "ALBI"}},
    // The custom fields keep their blanks; an old comment of the same field is kept up to date.
    {.Property = tpCustomTagField1,
     .Name = "CustomTagField1",
     .ID3v2 = userText("#Nimbal Custom Field 1"),
     .ID3v2Fallback = comment("Songs-DB_Custom1"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys =
         {.APEv2 = "Dunmo_Custom1", .Vorbis = "Dunmo_CUSTOM_1", .ASF = "Dunmo/Custom1", .M4A = "ncf1", .WAV = "NCF1"}},
    {.Property = tpCustomTagField2,
     .Name = "CustomTagField2",
     .ID3v2 = userText("#Nimbal Custom Field 2"),
     .ID3v2Fallback = comment("Songs-DB_Custom2"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys =
         {.APEv2 = "Dunmo_Custom2", .Vorbis = "Dunmo_CUSTOM_2", .ASF = "Dunmo/Custom2", .M4A = "ncf2", .WAV = "NCF2"}},
    {.Property = tpCustomTagField3,
     .Name = "CustomTagField3",
     .ID3v2 = userText("#Nimbal Custom Field 3"),
     .ID3v2Fallback = comment("Songs-DB_Custom3"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys =
         {.APEv2 = "Dunmo_Custom3", .Vorbis = "Dunmo_CUSTOM_3", .ASF = "Dunmo/Custom3", .M4A = "ncf3", .WAV = "NCF3"}},
    {.Property = tpCustomTagField4,
     .Name = "CustomTagField4",
     .ID3v2 = userText("#Nimbal Custom Field 4"),
     .ID3v2Fallback = comment("Songs-DB_Custom4"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys =
         {.APEv2 = "Dunmo_Custom4", .Vorbis = "Dunmo_CUSTOM_4", .ASF = "Dunmo/Custom4", .M4A = "ncf4", .WAV = "NCF4"}},
    {.Property = tpCustomTagField5,
     .Name = "CustomTagField5",
     .ID3v2 = userText("#Nimbal Custom Field 5"),
     .ID3v2Fallback = comment("Songs-DB_Custom5"),
     .Flags = T::pfKeepBlanks | T::pfSetsFallbackToo,
     .Keys =
         {.APEv2 = "Dunmo_Custom5", .Vorbis = "Dunmo_CUSTOM_5", .ASF = "Dunmo/Custom5", .M4A = "ncf5", .WAV = "NCF5"}},
    {.Property = tpCurrentTrack,
     .Name = "CurrentTrack",
     .Form = T::vfNumber,
     .ID3v2 = frame("TRCK"),
     .Part = T::npCurrent,
     .Keys = {.ID3v1 = "Track",
              .APEv2 = "Track",
              .Vorbis = "TRACKNUMBER",
              .ASF = "WM/TrackNumber",
              .M4A = "trkn",
              .WAV = "TRKN"}},
    {.Property = tpTotalTrack,
     .Name = "TotalTrack",
     .Form = T::vfNumber,
     .ID3v2 = frame("TRCK"),
     .Part = T::npTotal,
     .Keys = {.APEv2 = "Track", .Vorbis = "TRACKNUMBER", .ASF = "WM/TrackNumber", .M4A = "trkn", .WAV = "TRKN"}},
    {.Property = tpCurrentCD,
     .Name = "CurrentCD",
     .Form = T::vfNumber,
     .ID3v2 = frame("TPOS"),
     .Part = T::npCurrent,
     .Keys = {.APEv2 = "Dunmo_CD", .Vorbis = "DISCNUMBER", .ASF = "WM/PartOfSet", .M4A = "disk", .WAV = "DISC"}},
    {.Property = tpTotalCD,
     .Name = "TotalCD",
     .Form = T::vfNumber,
     .ID3v2 = frame("TPOS"),
     .Part = T::npTotal,
     .Keys = {.APEv2 = "Dunmo_CD", .Vorbis = "DISCNUMBER", .ASF = "WM/PartOfSet", .M4A = "disk", .WAV = "DISC"}},
    {.Property = tpRating,
     .Name = "Rating",
     .Form = T::vfNumber,
     .ID3v2 = popularimeter(),
     .Emptiness = T::neNotPositive,
     .Max = 255,
     .Flags = T::pfRatingScale,
     .Keys = {.APEv2 = "Dunmo_Rating", .Vorbis = "Dunmo_RATING", .ASF = "Dunmo/Rating", .M4A = "q7ra", .WAV = "IRTD"}},
    {.Property = tpObscure,
     .Name = "Obscure",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal Obscure"),
     .Emptiness = T::neNotPositive,
     .Max = 255,
     .Keys =
         {.APEv2 = "Dunmo_Obscure", .Vorbis = "Dunmo_OBSCURE", .ASF = "Dunmo/Obscure", .M4A = "obsc", .WAV = "OBSC"}},
    {.Property = tpReleaseType,
     .Name = "ReleaseType",
     .Form = T::vfNumber,
     .ID3v2 = userText("#Nimbal2 ReleaseType"),
     .Emptiness = T::neZero,
     .Max = qint32(TReleaseType::rtEP),
     .Keys = {.APEv2 = "Dunmo_ReleaseType",
              .Vorbis = "Dunmo_RELEASE_TYPE",
              .ASF = "Dunmo/ReleaseType",
              .M4A = "rtyp",
              .WAV = "RELT"}},
    {.Property = tpQuality,
     .Name = "Quality",
     .Form = T::vfNumber,
     .ID3v2 = comment("Songs-DB_Preference"),
     .ID3v2Reading = T::irQualityTexts,
     .Emptiness = T::neZero,
     .Max = tqExcellent,
     .Keys =
         {.APEv2 = "Dunmo_Quality", .Vorbis = "Dunmo_QUALITY", .ASF = "Dunmo/Quality", .M4A = "qual", .WAV = "QUAL"}},
    {.Property = tpRecordingDate,
     .Name = "RecordingDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRC"),
     .ID3v2Fallback = frame("TYER"),
     .Keys = {.APEv2 = "Year",
              .Vorbis = "DATE",
              .ASF = "Dunmo/RecordingYear",
              .M4A = "\xA9"
                     "day",
              .WAV = "RECY"}},
    {.Property = tpOriginalRecordingDate,
     .Name = "OriginalRecordingDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDOR"),
     .Keys = {.APEv2 = "Dunmo_OriginalRecordingDate",
              .Vorbis = "ORIGYEAR",
              .ASF = "WM/OriginalReleaseYear",
              .M4A = "oyer",
              .WAV = "ORGY"}},
    // An empty release date is taken from the ID3v1 year, whatever the file type.
    {.Property = tpReleaseDate,
     .Name = "ReleaseDate",
     .Form = T::vfDate,
     .ID3v2 = frame("TDRL"),
     .Keys = {.ID3v1 = "Year",
              .APEv2 = "Dunmo_ReleaseYear",
              .Vorbis = "RELEASEYEAR",
              .ASF = "WM/Year",
              .M4A = "rely",
              .WAV = "ICRD"}},
    {.Property = tpTaggingTime,
     .Name = "TaggingTime",
     .Form = T::vfDate,
     .ID3v2 = frame("TDTG"),
     .Keys = {.APEv2 = "Dunmo_TaggingTime", .Vorbis = "Dunmo_TAGGING_TIME", .ASF = "Dunmo/TaggingTime", .WAV = "TDTG"}},
    {.Property = tpFeaturedArtist,
     .Name = "FeaturedArtist",
     .Form = T::vfFeaturedArtist,
     .ID3v2 = userText("#Nimbal Featured Artist"),
     .Keys = {.APEv2 = "Dunmo_FeaturedArtist",
              .Vorbis = "Dunmo_FEAT_ARTIST",
              .ASF = "Dunmo/FeaturedArtist",
              .M4A = "feat",
              .WAV = "FTAR"}},
}};

// Row, ID3v2Name, Key, EmptyNumber and IsEmptyNumber all read kRows[AProperty] directly, so this
// check keeps each lookup on its own property's row. A new property needs its row added at the
// matching place in the enumeration's order.
static_assert(RowsFollowEnumeration(kRows, &T::TRow::Property, kTagPropertyCount),
              "one row per property, in the order of the enumeration");

} // namespace

// The full row of one property, for the cells that have no accessor here: Form, Part, Max, Flags,
// ID3v2Fallback and ID3v2Reading. ID3v2Reading is set only on tpGenre, tpMedia and tpQuality.
const TVexaTagPropertyTable::TRow &TVexaTagPropertyTable::Row(TVexaTagProperty AProperty)
{
    // No range check: AProperty must be below kTagPropertyCount.
    return kRows[AProperty];
}

std::span<const TVexaTagPropertyTable::TRow> TVexaTagPropertyTable::Rows()
{
    // The whole table in enumeration order; ForEachWrittenValue walks it, so values reach a writer
    // in this order, tpTitle first and tpFeaturedArtist last.
    return kRows;
}

QString TVexaTagPropertyTable::ID3v2Name(TVexaTagProperty AProperty)
{
    // Gives the frame id for frame and URL spots ("TIT2" for tpTitle) and the description for
    // user-text and comment spots. It is empty for lyrics and the popularimeter, whose name is
    // nullptr. Only the main spot is read, never ID3v2Fallback.
    return QString::fromLatin1(kRows[AProperty].ID3v2.Name);
}

// ForEachWrittenValue skips a property whenever this returns empty, so clearing a cell in the
// table stops that property being handed to that kind's writer.
QByteArray TVexaTagPropertyTable::Key(TVexaTagProperty AProperty, TVexaTagKind AKind)
{
    const TFormatKeys &keys = kRows[AProperty].Keys;
    // Stays nullptr for ID3v2 and for any column a row leaves unset, and QByteArray(nullptr) is
    // empty, so callers test isEmpty to learn that a property has no key in a kind.
    const char *key = nullptr;
    switch (AKind) {
    // ID3v2 has no key column, since its place is the row's ID3v2 spot; every property gets an
    // empty key here, so TextProperties(tkID3v2) is always empty.
    case tkID3v2:
        break;
    // Seven rows name an ID3v1 key: title, artist, album, comment, genre, current track and
    // release date. Key gives an empty ID3v1 key for every other property.
    case tkID3v1:
        key = keys.ID3v1;
        break;
    // Lyrics3v2 keys are three-letter field names, and only title, artist, album, comment and
    // lyrics have one.
    case tkLyrics3v2:
        key = keys.Lyrics3v2;
        break;
    // Every row names an APEv2 key, so Key never gives an empty key for tkAPEv2; the same holds
    // for the WAV column.
    case tkAPEv2:
        key = keys.APEv2;
        break;
    case tkVorbis:
        key = keys.Vorbis;
        break;
    case tkASF:
        key = keys.ASF;
        break;
    // M4A keys are four-byte atom names; tpCatalogNumber, tpISRC and tpTaggingTime have none and
    // get an empty key here.
    case tkM4A:
        key = keys.M4A;
        break;
    case tkWAV:
        key = keys.WAV;
        break;
    }
    // Paired numbers share their keys: tpCurrentTrack and tpTotalTrack both give "trkn" for M4A,
    // and tpCurrentCD and tpTotalCD both give "disk". ForEachWrittenValue therefore writes the
    // total together with the current number.
    return QByteArray(key);
}

QList<TVexaTagProperty> TVexaTagPropertyTable::TextProperties(TVexaTagKind AKind)
{
    QList<TVexaTagProperty> properties;
    // Only text-form rows count; list rows such as tpTIPL and tpTMCL, numbers and dates are left
    // out even when they have a key. For tkID3v1, tpCurrentTrack and tpReleaseDate are left out by
    // their form.
    for (const TRow &row : kRows)
        if (row.Form == vfText && !Key(row.Property, AKind).isEmpty())
            properties << row.Property;
    return properties;
}

qint32 TVexaTagPropertyTable::EmptyNumber(TVexaTagProperty AProperty)
{
    // Only rows marked neMinusOne use -1 as their empty value. neNotPositive and neZero rows such
    // as tpRating and tpReleaseType use 0, which IsEmptyNumber also counts as empty for them.
    return kRows[AProperty].Emptiness == neMinusOne ? -1 : 0;
}

bool TVexaTagPropertyTable::IsEmptyNumber(TVexaTagProperty AProperty, qint32 AValue)
{
    // For tpRating (neNotPositive), both 0 and -5 count as empty. For tpReleaseType (neZero) only
    // 0 does, so -5 counts as a value. For a neMinusOne row, 0 counts as a value.
    switch (kRows[AProperty].Emptiness) {
    case neMinusOne:
        return AValue == -1;
    case neNotPositive:
        return AValue <= 0;
    case neZero:
        return AValue == 0;
    }
    // Reached only for an Emptiness value outside the three cases, which is then taken as empty.
    return true;
}
