/*
 * Holds the key tables that decide how a Vorbis comment is treated, and reads and writes one
 * comment. A comment comes in either as a length-prefixed stream record (LoadFromStream) or as
 * bare bytes (LoadFromBytes). Both split the text at the first "=", turn the key into printable
 * ASCII, and keep the value's original bytes beside its decoded text. ToBytes, Size and
 * SaveToStream write those original bytes until SetValue or SetData replaces the content, and Size
 * is computed to match the length of ToBytes. The static tables answer IsKnownKey, IsReplayGainKey
 * and NormalizeKey for the tag that owns the comments.
 */
#include "vexavorbiscommentfield.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

#include <limits>
#include <utility>

namespace {
// The keys the library reads and writes itself (compared ignoring case).
constexpr const char *kKnownKeys[] = {
    "TITLE",
    "musicip_puid",
    "ALBUM ARTIST",
    "ALBUMARTIST",
    "CATALOG NUMBER",
    "VERSION",
    "ALBUM",
    "TRACKNUMBER",
    "ARTIST",
    "ORGANIZATION",
    "COMMENT",
    "GENRE",
    "DATE",
    "LOCATION",
    "COPYRIGHT",
    "PUBLISHER",
    "ISRC",
    "LABELNO",
    "SOURCEMEDIA",
    "ENCODED-BY",
    "ENCODING",
    "COMPOSER",
    "LYRICIST",
    "CONDUCTOR",
    "ENSEMBLE",
    "PART",
    "RATING",
    "Dunmo_SUBTITLE",
    "Dunmo_ALBUM_SUBTITLE",
    "Dunmo_BAND_ORCH",
    "Dunmo_FEAT_ARTIST",
    "DISCNUMBER",
    "BPM",
    "Dunmo_RATING",
    "ORIGYEAR",
    "MOOD",
    "ORIGINALLYRICIST",
    "ORIGINALTITLE",
    "PRODUCEDNOTICE",
    "PUBLISHERURL",
    "RELEASEYEAR",
    "PREFERENCE",
    "TEMPO",
    "BIOGRAPHY",
    "FILEOWNER",
    "INVOLVEDPEOPLES",
    "Dunmo_MOOD",
    "MUSICIANCREDITS",
    "COMMERCIALURL",
    "CONTENCTGROUPDESCRIPTION",
    "CONTENTGROUPDESCRIPTION",
    "ORIGINALFILENAME",
    "ALBUMARTISTSORT",
    "ALBUMSORTORDER",
    "ARTISTSORT",
    "TITLESORTORDER",
    "SITUATION",
    "Dunmo_SITUATION",
    "Dunmo_PREFERENCE",
    "Dunmo_TEMPO",
    "Dunmo_RELEASE_TYPE",
    "Dunmo_RELEASE_YEAR",
    "Dunmo_ASO",
    "Dunmo_ARSO",
    "Dunmo_TSO",
    "Dunmo_BIO",
    "Dunmo_CONDUCTOR",
    "Dunmo_COMP",
    "Dunmo_ENCODEDBY",
    "Dunmo_FILEOWNER",
    "Dunmo_ALBUM_ARTIST",
    "Dunmo_SUBTRACKS",
    "Dunmo_LYRICS",
    "LYRICS",
    "Dunmo_LYRICIST",
    "Dunmo_ORIGINAL_FILENAME",
    "Dunmo_ORIGINAL_TITLE",
    "Dunmo_ORIGINAL_ARTIST",
    "ORIGINALARTIST",
    "Dunmo_ARTIST_URL",
    "Dunmo_AUDIO_FILE_URL",
    "Dunmo_LANGUAGE",
    "LANGUAGE",
    "Dunmo_ORIGINAL_LYRICIST",
    "Dunmo_PART_OF_SERIES",
    "Dunmo_TAGGING_TIME",
    "Dunmo_QUALITY",
    "Dunmo_ORIGINAL_DATE",
    "AUDIOFILEURL",
    "RADIOSTATIONURL",
    "AUTHORURL",
    "Dunmo_ALBUM_GUID",
    "Dunmo_MEDIA",
    "Dunmo_SOFTWARE_SETTINGS",
    "Dunmo_COMMERCIAL_URL",
    "Dunmo_CONTENTGROUPDESCRIPTION",
    "Dunmo_PRODUCEDNOTICE",
    "Dunmo_PUBLISHERURL",
    "Dunmo_RADIOSTATIONURL",
    "Dunmo_TIPL",
    "Dunmo_TMCL",
    "Dunmo_CATALOG_NUMBER",
    "Dunmo_ISRC",
    "REPLAYGAIN_TRACK_PEAK",
    "REPLAYGAIN_TRACK_GAIN",
    "REPLAYGAIN_ALBUM_PEAK",
    "REPLAYGAIN_ALBUM_GAIN",
};

// The keys kept when a tag is cleared with replay gain preserved. The reference loudness key
// appears here but not in kKnownKeys, so KnowField is false for it, while IsCopyNeeded still
// carries it over through its replay gain test.
constexpr const char *kReplayGainKeys[] = {
    "REPLAYGAIN_TRACK_PEAK", "REPLAYGAIN_TRACK_GAIN",         "REPLAYGAIN_ALBUM_PEAK",
    "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_REFERENCE_LOUDNESS",
};

// Older keys and the keys they are kept under (exact case; the first match wins).
constexpr std::pair<const char *, const char *> kKeyRenames[] = {
    {"ORGANIZATION", "PUBLISHER"},
    {"Dunmo_BAND_ORCH", "ENSEMBLE"},
    {"Dunmo_ISRC", "ISRC"},
    {"Dunmo_ORIGINAL_TITLE", "ORIGINALTITLE"},
    {"Dunmo_ORIGINAL_ARTIST", "ORIGINALARTIST"},
    {"Dunmo_LANGUAGE", "LANGUAGE"},
    {"Dunmo_TSO", "TITLESORTORDER"},
    {"Dunmo_ARSO", "ARTISTSORT"},
    {"Dunmo_ASO", "ALBUMSORTORDER"},
    {"Dunmo_ALBUM_ARTIST_SORT_ORDER", "ALBUMARTISTSORT"},
    {"Dunmo_ORIGINAL_FILENAME", "ORIGINALFILENAME"},
    {"Dunmo_CONTENTGROUPDESCRIPTION", "CONTENTGROUPDESCRIPTION"},
    {"CONTENCTGROUPDESCRIPTION", "CONTENTGROUPDESCRIPTION"},
    {"Dunmo_COMMERCIAL_URL", "COMMERCIALURL"},
    {"Dunmo_ORIGINAL_DATE", "ORIGYEAR"},
    {"Dunmo_MOOD", "MOOD"},
    {"Dunmo_ORIGINAL_LYRICIST", "ORIGINALLYRICIST"},
    {"Dunmo_PRODUCEDNOTICE", "PRODUCEDNOTICE"},
    {"Dunmo_TMCL", "MUSICIANCREDITS"},
    {"Dunmo_TIPL", "INVOLVEDPEOPLES"},
    {"Dunmo_BIO", "BIOGRAPHY"},
    {"Dunmo_FILEOWNER", "FILEOWNER"},
    {"Dunmo_RELEASE_YEAR", "RELEASEYEAR"},
    {"Dunmo_TEMPO", "TEMPO"},
    {"Dunmo_PREFERENCE", "PREFERENCE"},
    {"Dunmo_SITUATION", "SITUATION"},
    {"Dunmo_PUBLISHERURL", "PUBLISHERURL"},
    {"Dunmo_CATALOG_NUMBER", "LABELNO"},
    {"Dunmo_MEDIA", "SOURCEMEDIA"},
    {"Dunmo_ENCODEDBY", "ENCODED-BY"},
    {"Dunmo_SOFTWARE_SETTINGS", "ENCODING"},
    {"Dunmo_COMP", "COMPOSER"},
    {"Dunmo_LYRICIST", "LYRICIST"},
    {"Dunmo_SUBTITLE", "PART"},
    {"Dunmo_CONDUCTOR", "CONDUCTOR"},
    {"Dunmo_CD", "DISCNUMBER"},
    {"Dunmo_BPM", "BPM"},
    {"Dunmo_ALBUM_SUBTITLE", "ALBUMSUBTITLE"},
    {"Dunmo_ARTIST_URL", "AUTHORURL"},
    {"Dunmo_AUDIO_FILE_URL", "AUDIOFILEURL"},
    {"Dunmo_RADIOSTATIONURL", "RADIOSTATIONURL"},
    {"Dunmo_LYRICS", "LYRICS"},
};

// A linear scan with a case-insensitive comparison, so "title" and "Title" both match "TITLE". It
// serves both key tables.
template <typename TList>
bool containsIgnoringCase(const TList &AList, const QByteArray &AKey)
{
    for (const char *key : AList)
        if (AKey.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

bool TVexaVorbisCommentField::IsKnownKey(const QByteArray &AKey)
{
    return containsIgnoringCase(kKnownKeys, AKey);
}

bool TVexaVorbisCommentField::IsReplayGainKey(const QByteArray &AKey)
{
    return containsIgnoringCase(kReplayGainKeys, AKey);
}

bool TVexaVorbisCommentField::IsCopyNeeded() const
{
    // A comment is carried over when it is replay gain, the subtracks key, or any key absent from
    // kKnownKeys. For example, "REPLAYGAIN_TRACK_GAIN" is a known key, yet it is still copied
    // through the first test.
    return IsReplayGainField() || FKey.compare("Dunmo_SUBTRACKS", Qt::CaseInsensitive) == 0 || !KnowField();
}

QByteArray TVexaVorbisCommentField::NormalizeKey(const QByteArray &AKey)
{
    // Unlike the other lookups, this match is exact-case: a lower-case spelling of an older key is
    // kept as it is. Keys not in the table come back unchanged.
    for (const auto &[from, to] : kKeyRenames)
        if (AKey == from)
            return QByteArray(to);
    return AKey;
}

QByteArray TVexaVorbisCommentField::KeyFromText(const QString &AText)
{
    // A key holds the printable ASCII characters but "="; any other becomes
    // "?", so that what we write is a key and reads back as the same key.
    QByteArray key;
    key.reserve(AText.size());
    for (const QChar c : AText)
        key += c.unicode() >= 0x20 && c.unicode() <= 0x7D && c != QLatin1Char('=') ? char(c.unicode()) : '?';
    return key;
}

bool TVexaVorbisCommentField::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    Q_UNUSED(AUnsynchronization);
    // Every field is reset first, so a failed read leaves an empty comment instead of the previous
    // comment's key and value.
    FContent.clear();
    FKey.clear();
    FHasRawValue = false;
    FRawValue.clear();
    FContainsOggS = false;
    FOffsetInStream = AStream.pos();
    uchar length[4];
    // When the length prefix itself is short, FTagLength becomes 0 and nothing is read.
    if (AStream.read(reinterpret_cast<char *>(length), 4) != 4) {
        FTagLength = 0;
        return false;
    }
    FTagLength = qFromLittleEndian<qint32>(length);
    // Bounding the length by bytesAvailable stops a corrupt length from making read ask for far
    // more than the stream holds. Lengths of 2^31 or more arrive negative through the signed
    // conversion and are refused here too.
    if (FTagLength < 0 || FTagLength > AStream.bytesAvailable())
        return false;
    const QByteArray bytes = AStream.read(FTagLength);
    if (bytes.size() != FTagLength)
        return false;
    // LoadFromBytes recomputes FTagLength from these same bytes, which gives the same value.
    LoadFromBytes(bytes);
    return true;
}

void TVexaVorbisCommentField::LoadFromBytes(const QByteArray &ABytes)
{
    FContent.clear();
    FKey.clear();
    FHasRawValue = false;
    FRawValue.clear();
    FContainsOggS = false;
    // The value is clamped so that a byte array over 2 GiB cannot wrap the 32-bit field.
    FTagLength = qint32(qMin<qsizetype>(ABytes.size(), std::numeric_limits<qint32>::max()));
    const qsizetype equals = ABytes.indexOf('=');
    // Without "=", the key stays empty and FHasRawValue stays false. A rewrite then writes "="
    // followed by the text encoded as UTF-8.
    if (equals < 0) {
        FContent = QString::fromUtf8(ABytes);
        return;
    }
    // A page header inside a comment: the packet went on in the next Ogg page.
    FContainsOggS = ABytes.contains("OggS");
    // Only the key is trimmed. The value keeps its surrounding whitespace byte for byte.
    FKey = KeyFromText(QString::fromUtf8(ABytes.left(equals)).trimmed());
    FRawValue = ABytes.mid(equals + 1);
    FHasRawValue = true;
    FContent = QString::fromUtf8(FRawValue);
    // A rating of one to five stars, as some programs write it, on the byte scale.
    if (FKey.compare("Dunmo_RATING", Qt::CaseInsensitive) == 0) {
        // Only the low byte of the number is kept. For example, "4" becomes 204, while "0" or
        // "200" lie outside 1..5 and are left as they are.
        const qint32 stars = TVexaAudioFileHelper::StrToIntDef(FContent, 0) & 0xFF;
        if (stars >= 1 && stars <= 5)
            SetValue(QString::number(stars * 51));
    }
}

void TVexaVorbisCommentField::SetValue(const QString &AValue)
{
    FContent = AValue;
    // Clearing the raw bytes makes ToBytes and Size encode the new content as UTF-8 from now on.
    FHasRawValue = false;
    FRawValue.clear();
}

void TVexaVorbisCommentField::SetData(const QByteArray &AKey, const QString &AContent)
{
    FKey = AKey;
    SetValue(AContent);
}

QByteArray TVexaVorbisCommentField::ToBytes() const
{
    // The key is written as stored, with no renaming. The value comes from the raw bytes while
    // they are still held.
    const QByteArray text = FKey + '=' + (FHasRawValue ? FRawValue : FContent.toUtf8());
    QByteArray bytes(4, '\0');
    // For example, "TITLE=Ab" is 8 bytes, so the prefix is 8 in little-endian order.
    qToLittleEndian<quint32>(quint32(text.size()), bytes.data());
    return bytes + text;
}

qint64 TVexaVorbisCommentField::Size() const
{
    // This must equal the length of ToBytes: "TITLE=Ab" gives 4 + 5 + 1 + 2 = 12.
    return 4 + FKey.size() + 1 + (FHasRawValue ? FRawValue.size() : FContent.toUtf8().size());
}

void TVexaVorbisCommentField::SaveToStream(QIODevice &AStream) const
{
    QString reason;
    // On failure, the exception message names the key that could not be written.
    if (!FileGuards::WriteAll(AStream, ToBytes(), &reason))
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing Vorbis comment %s: %s"), {QString::fromLatin1(FKey), reason}));
}

TVexaVorbisCommentField *TVexaVorbisCommentField::Clone() const
{
    // All the read state is copied, including the raw bytes, so the clone writes the same bytes as
    // the original.
    auto *copy = new TVexaVorbisCommentField(FKey);
    copy->FContent = FContent;
    copy->FTagLength = FTagLength;
    copy->FFlags = FFlags;
    copy->FContainsOggS = FContainsOggS;
    copy->FRawValue = FRawValue;
    copy->FHasRawValue = FHasRawValue;
    return copy;
}
