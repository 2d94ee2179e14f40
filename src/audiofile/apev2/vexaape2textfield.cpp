/*
 * Reads, writes and copies APEv2 items that are not pictures. The type bits of the item flags
 * decide whether the value is kept as text, as raw bytes, or as both. Known keys are matched with
 * exact case, so the copy decision treats differently cased keys as unknown.
 */
#include "vexaape2textfield.h"

#include "apev2item.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

#include <QIODevice>

#include <array>

namespace {
// The keys of the library, with exact case.
constexpr std::array<const char *, 71> kKnownKeys = {
    "Title",
    "Subtitle",
    "Artist",
    "Album",
    "Debut Album",
    "Publisher",
    "Conductor",
    "Track",
    "Composer",
    "Comment",
    "Copyright",
    "Publicationright",
    "EAN/UPC",
    "ISBN",
    "Catalog",
    "Year",
    "Record Date",
    "Record Location",
    "Genre",
    "ISRC",
    "Language",
    "Bibliography",
    "MP3GAIN_ALBUM_MINMAX",
    "REPLAYGAIN_TRACK_GAIN",
    "REPLAYGAIN_TRACK_PEAK",
    "REPLAYGAIN_ALBUM_GAIN",
    "REPLAYGAIN_ALBUM_PEAK",
    "Dunmo_Remix",
    "Dunmo_Rating",
    "Dunmo_ReleaseType",
    "Dunmo_ReleaseYear",
    "Dunmo_FeaturedArtist",
    "Dunmo_BPM",
    "Dunmo_Mood",
    "Dunmo_Preference",
    "Dunmo_Situation",
    "Dunmo_Tempo",
    "Dunmo_CD",
    "Dunmo_SetSubtitle",
    "Dunmo_AlbumGUID",
    "Dunmo_ArtistSortOrder",
    "Dunmo_AlbumSortOrder",
    "Dunmo_TitleSortOrder",
    "Dunmo_BandOrchestra",
    "Dunmo_AlbumArtist",
    "Dunmo_Subtracks",
    "Dunmo_Lyrics",
    "Dunmo_EncodedBy",
    "Dunmo_Lyricist",
    "Dunmo_OriginalFilename",
    "Dunmo_OriginalTitle",
    "Dunmo_OriginalArtist",
    "Dunmo_ArtistURL",
    "Dunmo_AudioFileURL",
    "Dunmo_OriginalLyricist",
    "Dunmo_PartOfSeries",
    "Dunmo_TaggingTime",
    "Dunmo_Quality",
    "Dunmo_OriginalRecordingDate",
    "Dunmo_Media",
    "Dunmo_SoftwareSettings",
    "Dunmo_CommercialURL",
    "Dunmo_ContentGroupDescription",
    "Dunmo_FileOwner",
    "Dunmo_ProducedNotice",
    "Dunmo_PublisherURL",
    "Dunmo_RadioStationURL",
    "Dunmo_TIPL",
    "Dunmo_TMCL",
    "Dunmo_CatalogNumber",
    "Dunmo_ISRC",
};
} // namespace

bool TVexaAPE2TextField::IsKnownKey(const QByteArray &AKey)
{
    // Compared byte for byte with exact case, so "title" is not a known key.
    for (const char *key : kKnownKeys)
        if (AKey == key)
            return true;
    return false;
}

bool TVexaAPE2TextField::GetExists() const
{
    // A raw item counts as present by its bytes, whatever its content holds.
    if (FRaw)
        return !FRawValue.isEmpty();
    if (FKey == "Dunmo_ReleaseType" || FKey == "Dunmo_Quality" || FKey == "Dunmo_Rating")
        return FContent != QLatin1String("0");
    return !FContent.isEmpty();
}

void TVexaAPE2TextField::Clear()
{
    TVexaAbstractTextField::Clear();
    FRaw = false;
    FRawValue.clear();
}

bool TVexaAPE2TextField::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    Q_UNUSED(AUnsynchronization);
    FOffsetInStream = AStream.pos();
    TAPE2ItemHeader header;
    QByteArray value;
    if (!header.ReadItem(AStream, value))
        return false;
    FKey = header.Key;
    FTagLength = qint32(header.ValueLength);
    FFlags = qint32(header.Flags);
    // Binary, external and reserved types all keep their bytes. For external and reserved types,
    // the content also holds the value decoded as UTF-8.
    FRaw = header.ValueType() != TAPE2ItemHeader::vtText;
    FRawValue = FRaw ? value : QByteArray();
    // The bytes of an "IMAGE" item are dropped: such an item has no content.
    if (FKey == "IMAGE") {
        // FRaw is reset too, so an "IMAGE" item has empty content; it counts as absent, and the
        // tag's ToBytes leaves it out.
        FRaw = false;
        FRawValue.clear();
        FContent.clear();
    } else if (header.ValueType() == TAPE2ItemHeader::vtBinary) {
        // A binary item has no text; its bytes stay only in FRawValue.
        FContent.clear();
    } else {
        FContent = QString::fromUtf8(value);
    }
    return true;
}

void TVexaAPE2TextField::SetValue(const QString &AValue)
{
    FContent = AValue;
    FRaw = false;
    FRawValue.clear();
}

QByteArray TVexaAPE2TextField::ToBytes() const
{
    // Raw items are written with their flags as read. Text items get flags 0, which marks them as
    // UTF-8 text.
    if (FRaw)
        return TAPE2ItemHeader::Encode(quint32(FRawValue.size()), quint32(FFlags), FKey) + FRawValue;
    const QByteArray value = FContent.toUtf8();
    return TAPE2ItemHeader::Encode(quint32(value.size()), 0, FKey) + value;
}

TVexaAPE2TextField *TVexaAPE2TextField::Clone() const
{
    auto *copy = new TVexaAPE2TextField(FKey);
    copy->FContent = FContent;
    copy->FTagLength = FTagLength;
    copy->FFlags = FFlags;
    copy->FIsImage = FIsImage;
    copy->FRaw = FRaw;
    copy->FRawValue = FRawValue;
    return copy;
}

void TVexaAPE2TextField::SaveToStream(QIODevice &AStream) const
{
    TAPE2ItemHeader::WriteItem(AStream, FKey, ToBytes());
}

bool TVexaAPE2TextField::IsCopyNeeded() const
{
    // These substrings are matched with exact case. "replaygain_track_gain" therefore falls
    // through to the unknown-key test below, which still returns true.
    if (FKey.contains("MP3GAIN_") || FKey.contains("REPLAYGAIN_"))
        return true;
    // These five keys are compared ignoring case, but the known-key test below is exact, so
    // "TITLE" is carried over while "Title" is not.
    for (const char *key : {"Debut Album", "Publicationright", "EAN/UPC", "ISBN", "Dunmo_Subtracks"})
        if (FKey.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return !IsKnownKey(FKey);
}
