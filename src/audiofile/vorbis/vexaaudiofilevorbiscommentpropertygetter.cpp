/*
 * Answers text, number and date properties from a Vorbis comment tag. Each property maps to a
 * range of kKeys, found once through keyRange. FirstComment tries those keys in table order
 * against the tag's first comment of each key, and FirstText, GetText, GetNumber and GetDate build
 * on it. The rating does not come from comments here but from the first entry of the iterator's
 * rating list.
 */
#include "vexaaudiofilevorbiscommentpropertygetter.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "vexaaudiofilevorbiscommenttag.h"
#include "vexavorbiscommentfield.h"
#include "vorbiscommenttagiterator.h"

#include <array>
#include <iterator>

namespace {
// One key of a property; a property with several keys is looked up through them in table order.
struct TPropertyKey {
    TVexaTagProperty Property;
    const char *Key;
};

// The keys of each property in the order they are looked up; a property's
// keys stand together.
constexpr TPropertyKey kKeys[] = {
    {tpTitle, "TITLE"},
    {tpArtist, "ARTIST"},
    {tpAlbum, "ALBUM"},
    {tpComment, "COMMENT"},
    {tpGenre, "GENRE"},
    {tpLyrics, "LYRICS"},
    {tpSubTitle, "PART"},
    {tpAlbumArtist, "ALBUM ARTIST"},
    {tpAlbumArtist, "ALBUMARTIST"},
    {tpAlbumArtist, "Dunmo_ALBUM_ARTIST"},
    {tpAlbumArtist, "WM/ALBUMARTIST"},
    {tpMultipleArtists, "Dunmo_MULTIPLE_ARTISTS"},
    {tpRemix, "VERSION"},
    {tpRemix, "INTERPRETED, REMIXED, OR OTHERWISE MODIFIED BY"},
    {tpAlbumArtistSortOrder, "ALBUMARTISTSORT"},
    {tpAlbumArtistSortOrder, "ALBUMARTISTSORTORDER"},
    {tpAlbumArtistSortOrder, "Dunmo_ALBUM_ARTIST_SORT_ORDER"},
    {tpAlbumSortOrder, "ALBUMSORTORDER"},
    {tpAlbumSortOrder, "Dunmo_ASO"},
    {tpArtistSortOrder, "ARTISTSORT"},
    {tpArtistSortOrder, "ARTISTSORTORDER"},
    {tpArtistSortOrder, "Dunmo_ARSO"},
    {tpTitleSortOrder, "TITLESORTORDER"},
    {tpTitleSortOrder, "Dunmo_TSO"},
    {tpBandOrchestra, "ENSEMBLE"},
    {tpBiography, "BIOGRAPHY"},
    {tpBiography, "Dunmo_BIO"},
    {tpBPM, "BPM"},
    {tpComposer, "COMPOSER"},
    {tpConductor, "CONDUCTOR"},
    {tpCopyright, "COPYRIGHT"},
    {tpEncodedBy, "ENCODED-BY"},
    {tpEncodedBy, "ENCODED BY"},
    {tpLyricist, "LYRICIST"},
    {tpMood, "MOOD"},
    {tpOriginalFilename, "ORIGINALFILENAME"},
    {tpOriginalFilename, "Dunmo_ORIGINAL_FILENAME"},
    {tpPreference, "PREFERENCE"},
    {tpPreference, "Dunmo_PREFERENCE"},
    {tpSituation, "SITUATION"},
    {tpSituation, "Dunmo_SITUATION"},
    {tpTempo, "TEMPO"},
    {tpTempo, "Dunmo_TEMPO"},
    {tpPublisher, "PUBLISHER"},
    {tpPublisher, "ORGANIZATION"},
    {tpStudio, "LOCATION"},
    {tpOriginalTitle, "ORIGINALTITLE"},
    {tpOriginalTitle, "Dunmo_ORIGINAL_TITLE"},
    {tpOriginalArtist, "ORIGINALARTIST"},
    {tpOriginalArtist, "Dunmo_ORIGINAL_ARTIST"},
    {tpOriginalLyricist, "ORIGINALLYRICIST"},
    {tpOriginalLyricist, "Dunmo_ORIGINAL_LYRICIST"},
    {tpArtistURL, "AUTHORURL"},
    {tpAudioFileURL, "AUDIOFILEURL"},
    {tpCommercialURL, "Dunmo_COMMERCIAL_URL"},
    {tpCommercialURL, "COMMERCIALURL"},
    {tpRadioStationURL, "RADIOSTATIONURL"},
    {tpPublisherURL, "PUBLISHERURL"},
    {tpPublisherURL, "Dunmo_PUBLISHERURL"},
    {tpLanguage, "LANGUAGE"},
    {tpLanguage, "Dunmo_LANGUAGE"},
    {tpPartOfSeries, "Dunmo_PART_OF_SERIES"},
    {tpSubtracks, "Dunmo_SUBTRACKS"},
    {tpAlbumSubtitle, "ALBUMSUBTITLE"},
    {tpAlbumSubtitle, "Dunmo_ALBUM_SUBTITLE"},
    {tpMedia, "SOURCEMEDIA"},
    {tpMedia, "SOURCE"},
    {tpSoftwareSettings, "ENCODING"},
    {tpContentGroupDescription, "CONTENTGROUPDESCRIPTION"},
    {tpContentGroupDescription, "CONTENCTGROUPDESCRIPTION"},
    {tpContentGroupDescription, "Dunmo_CONTENTGROUPDESCRIPTION"},
    {tpTIPL, "INVOLVEDPEOPLES"},
    {tpTIPL, "Dunmo_TIPL"},
    {tpTMCL, "MUSICIANCREDITS"},
    {tpTMCL, "Dunmo_TMCL"},
    {tpOwner, "FILEOWNER"},
    {tpOwner, "Dunmo_FILEOWNER"},
    {tpProducedNotice, "PRODUCEDNOTICE"},
    {tpProducedNotice, "Dunmo_PRODUCEDNOTICE"},
    {tpCatalogNumber, "LABELNO"},
    {tpCatalogNumber, "CATALOG NUMBER"},
    {tpInitialKey, "INITIALKEY"},
    {tpISRC, "ISRC"},
    {tpPUID, "musicip_puid"},
    {tpAlbumID, "Dunmo_ALBUM_GUID"},
    {tpCustomTagField1, "Dunmo_CUSTOM_1"},
    {tpCustomTagField2, "Dunmo_CUSTOM_2"},
    {tpCustomTagField3, "Dunmo_CUSTOM_3"},
    {tpCustomTagField4, "Dunmo_CUSTOM_4"},
    {tpCustomTagField5, "Dunmo_CUSTOM_5"},
    {tpCurrentTrack, "TRACKNUMBER"},
    {tpTotalTrack, "TRACKNUMBER"},
    {tpCurrentCD, "DISCNUMBER"},
    {tpTotalCD, "DISCNUMBER"},
    {tpObscure, "Dunmo_OBSCURE"},
    {tpReleaseType, "Dunmo_RELEASE_TYPE"},
    {tpQuality, "Dunmo_QUALITY"},
    {tpRecordingDate, "DATE"},
    {tpOriginalRecordingDate, "ORIGYEAR"},
    {tpOriginalRecordingDate, "Dunmo_ORIGINAL_DATE"},
    {tpReleaseDate, "RELEASEYEAR"},
    {tpReleaseDate, "Dunmo_RELEASE_YEAR"},
    {tpTaggingTime, "Dunmo_TAGGING_TIME"},
    {tpFeaturedArtist, "Dunmo_FEAT_ARTIST"},
};

// The table keeps a property's keys together, so they are a range of it.
constexpr bool keysStandTogether()
{
    // Any later entry j of the same property as entry i must follow an entry of that property.
    // A,B,A fails at i=0, j=2 because entry 1 is B. Neighbouring entries need no check, so j
    // starts at i+2.
    for (size_t i = 0; i < std::size(kKeys); ++i)
        for (size_t j = i + 2; j < std::size(kKeys); ++j)
            if (kKeys[j].Property == kKeys[i].Property && kKeys[j - 1].Property != kKeys[i].Property)
                return false;
    return true;
}
// Checked at compile time, so a key placed away from its property's other keys stops the build
// instead of being missed by keyRange.
static_assert(keysStandTogether());

// Count 0 and First 0 for a property with no key, which leaves every loop over its range empty.
struct TKeyRange {
    size_t First = 0;
    size_t Count = 0;
};

// Every file is asked for every property: where each property's keys stand.
const TKeyRange &keyRange(TVexaTagProperty AProperty)
{
    // Built once, on the first call, and indexed by the property's value.
    static const std::array<TKeyRange, 256> ranges = [] {
        std::array<TKeyRange, 256> result{};
        // Walking backwards leaves First at the lowest index of the property: the four album
        // artist keys, met at 10, 9, 8 and 7, end with First 7 and Count 4.
        for (size_t i = std::size(kKeys); i-- > 0;) {
            TKeyRange &range = result[kKeys[i].Property];
            range.First = i;
            ++range.Count;
        }
        return result;
    }();
    return ranges[AProperty];
}
} // namespace

TVexaAudioFileVorbisCommentPropertyGetter::TVexaAudioFileVorbisCommentPropertyGetter(
    const TVexaAudioFileVorbisCommentTag *ATag, const TVorbisCommentTagIterator *AIterator)
    : TVexaAudioFileAbstractPropertyGetter(ATag), FVorbisTag(ATag), FVorbisIterator(AIterator)
{
}

QByteArrayList TVexaAudioFileVorbisCommentPropertyGetter::Keys(TVexaTagProperty AProperty)
{
    // tpRating has no key in the table, so its list is empty.
    QByteArrayList keys;
    const TKeyRange &range = keyRange(AProperty);
    for (size_t i = range.First; i < range.First + range.Count; ++i)
        keys << QByteArray(kKeys[i].Key);
    return keys;
}

const TVexaVorbisCommentField *TVexaAudioFileVorbisCommentPropertyGetter::FirstComment(
    TVexaTagProperty AProperty, const std::function<bool(const TVexaVorbisCommentField &)> &AUse) const
{
    // Only the tag's first comment of each key is offered to AUse; when AUse turns it down, the
    // next key is tried, not a later comment with the same key.
    const TKeyRange &range = keyRange(AProperty);
    for (size_t i = range.First; i < range.First + range.Count; ++i)
        if (const TVexaVorbisCommentField *comment = FVorbisTag->FirstComment(QByteArrayView(kKeys[i].Key)))
            if (AUse(*comment))
                return comment;
    return nullptr;
}

QString TVexaAudioFileVorbisCommentPropertyGetter::FirstText(TVexaTagProperty AProperty) const
{
    // Empty comments are passed over, so with "ALBUM ARTIST" empty and "ALBUMARTIST" set to "X",
    // the album artist is "X".
    const TVexaVorbisCommentField *comment =
        FirstComment(AProperty, [](const TVexaVorbisCommentField &AComment) { return !AComment.Content().isEmpty(); });
    return comment ? comment->Content() : QString();
}

QString TVexaAudioFileVorbisCommentPropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    const QString text = FirstText(AProperty);
    // The involved-people and musician-credit texts are stored null-separated and come back as one
    // entry per line.
    return AProperty == tpTIPL || AProperty == tpTMCL ? TVexaAudioFileHelper::NullSeparatedToLines(text) : text;
}

qint32 TVexaAudioFileVorbisCommentPropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpCurrentTrack:
    case tpTotalTrack:
    case tpCurrentCD:
    case tpTotalCD: {
        // The first key whose comment has a current number gives both numbers.
        TVexaAudioFileTrackRecord track;
        // track keeps the split of the comment AUse accepted. When no comment has a current number
        // above 0, the result is -1, even for a total.
        if (!FirstComment(AProperty, [&track](const TVexaVorbisCommentField &AComment) {
                track = TVexaAudioFileHelper::SplitTrack(AComment.Content());
                return track.Current > 0;
            }))
            return -1;
        const qint32 value = AProperty == tpCurrentTrack || AProperty == tpCurrentCD ? track.Current : track.Total;
        // A total or current number of 0 from SplitTrack gives -1.
        return value > 0 ? value : -1;
    }
    case tpRating:
        // 0, not -1, when the tag holds no rating.
        return FVorbisIterator->RatingCount() > 0 ? FVorbisIterator->Rating(0).Rating : 0;
    case tpObscure:
        // Text that is not a number gives -1 here, and 0 for release type and quality below.
        return TVexaAudioFileHelper::StrToIntDef(FirstText(AProperty), -1);
    case tpReleaseType:
    case tpQuality:
        return TVexaAudioFileHelper::StrToIntDef(FirstText(AProperty), 0);
    default:
        // Properties with no number reading for Vorbis get the table's empty number.
        return TVexaTagPropertyTable::EmptyNumber(AProperty);
    }
}

TVexaAudioFileDateRecord TVexaAudioFileVorbisCommentPropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    switch (AProperty) {
    case tpRecordingDate:
    case tpOriginalRecordingDate:
    case tpReleaseDate:
    case tpTaggingTime:
        // Each of these dates is its property's first non-empty comment text, parsed; any other
        // property gives an empty record.
        return TVexaAudioFileHelper::ParseDate(FirstText(AProperty));
    default:
        return {};
    }
}
