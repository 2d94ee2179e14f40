/*
 * Reads and writes the 128-byte ID3v1 tag. LoadFromStream resets the seven fields, then fills them
 * from fixed offsets in the last 128 bytes of the stream; ToBytes lays them out again at the same
 * offsets, and SaveToStream writes that block. The tag owns its seven field objects: FTagList only
 * points at them, and it is filled only after a successful read. A zero byte at offset 28 of the
 * comment marks version 1.1, whose comment shrinks to 28 bytes so that byte 126 can hold the
 * track. Key lookups go through OwnField, and dynamic_cast picks between text and number fields.
 */
#include "vexaid3v1tag.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"
#include "core/windows1252codec.h"
#include "vexaid3v1genrefield.h"
#include "vexaid3v1textfield.h"
#include "vexaid3v1valuefield.h"

#include <QIODevice>

#include <cstring>

namespace {
// Text up to the first 0 byte.
QString fieldText(const QByteArray &ATag, int AOffset, int ALength)
{
    const char *start = ATag.constData() + AOffset;
    const void *nul = std::memchr(start, 0, static_cast<size_t>(ALength));
    // At most ALength bytes are scanned, so a field with no 0 byte (for example a 30-byte title
    // that fills its slot) is decoded in full.
    const qsizetype length = nul ? static_cast<const char *>(nul) - start : ALength;
    return TWindows1252Codec::Decode(start, length);
}

void putText(QByteArray &ATag, int AOffset, int ALength, const QString &AText)
{
    // Text longer than the slot is cut to ALength bytes after encoding; shorter text leaves the
    // zero bytes that ToBytes filled in, and these end it.
    const QByteArray bytes = TWindows1252Codec::Encode(AText).left(ALength);
    std::memcpy(ATag.data() + AOffset, bytes.constData(), static_cast<size_t>(bytes.size()));
}
} // namespace

TVexaID3v1Tag::TVexaID3v1Tag()
    : TVexaAbstractTagClass(tkID3v1), FTitleField(new TVexaID3v1TextField("Title")),
      FArtistField(new TVexaID3v1TextField("Artist")), FAlbumField(new TVexaID3v1TextField("Album")),
      FYearField(new TVexaID3v1ValueField("Year")), FCommentField(new TVexaID3v1TextField("Comment")),
      FTrackField(new TVexaID3v1ValueField("Track")), FGenreField(new TVexaID3v1GenreField("Genre"))
{
    FOwnsFields = false; // the seven fields belong to the tag, the list only points at them
}

TVexaID3v1Tag::~TVexaID3v1Tag()
{
    // The list is emptied before the fields are deleted, so it never holds pointers to freed
    // fields.
    FTagList.clear();
    delete FTitleField;
    delete FArtistField;
    delete FAlbumField;
    delete FYearField;
    delete FCommentField;
    delete FTrackField;
    delete FGenreField;
}

QString TVexaID3v1Tag::GetVersion() const
{
    return Format(QStringLiteral("%d.%d"), {FMajVersion, FMinVersion});
}

void TVexaID3v1Tag::ResetFields()
{
    FTitleField->Clear();
    FArtistField->Clear();
    FAlbumField->Clear();
    FYearField->Clear();
    FCommentField->Clear();
    FTrackField->Clear();
    // Genre index 255 is what GetExists reads as no genre, so the reset sets the index directly.
    FGenreField->SetGenreIndex(255);
    FMajVersion = 1;
    FMinVersion = 0;
}

void TVexaID3v1Tag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                   TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Q_UNUSED(AOffset);
    Q_UNUSED(ASeekOrigin);
    FTagList.clear();
    FOffsetInStream = -1;
    FExists = false;
    ResetFields(); // a load starts from an empty tag, also when the file has none

    // A stream shorter than 128 bytes gives a negative start, so the stream is treated as having
    // no tag.
    const qint64 start = AStream.size() - kTagSize;
    if (start < 0 || !AStream.seek(start))
        return;
    const QByteArray tag = AStream.read(kTagSize);
    // A short read, or a block that does not open with "TAG", leaves the reset tag with FExists
    // false and offset -1.
    if (tag.size() != kTagSize || !tag.startsWith("TAG"))
        return;
    FOffsetInStream = start;
    FTitleField->SetValue(fieldText(tag, 3, 30));
    FArtistField->SetValue(fieldText(tag, 33, 30));
    FAlbumField->SetValue(fieldText(tag, 63, 30));
    FYearField->SetValueAsString(fieldText(tag, 93, 4));
    // Byte 125 is offset 28 of the comment. A nonzero byte there means a v1.0 comment of 30 bytes
    // with no track, and the track is stored as -1.
    if (tag.at(97 + 28) != 0) {
        FCommentField->SetValue(fieldText(tag, 97, 30));
        FTrackField->SetValue(-1);
        FMinVersion = 0;
    } else {
        FCommentField->SetValue(fieldText(tag, 97, 28));
        // Track byte 255 means no track. For example, byte 7 gives track 7 and version 1.1, while
        // byte 0 gives track 0 and version 1.0.
        const auto track = static_cast<quint8>(tag.at(97 + 29));
        FTrackField->SetValue(track == 255 ? -1 : track);
        FMinVersion = FTrackField->Content() > 0 ? 1 : 0;
    }
    // Byte 127 is the genre index; the genre field takes its name from the table, and 255 means no
    // genre.
    FGenreField->SetGenreIndex(static_cast<quint8>(tag.at(127)));
    FTagList = {FTitleField, FArtistField, FAlbumField, FYearField, FCommentField, FTrackField, FGenreField};
    FExists = true;
}

QByteArray TVexaID3v1Tag::ToBytes() const
{
    // Fields that do not exist stay as zero bytes, which LoadFromStream reads back as empty text.
    QByteArray tag(kTagSize, '\0');
    std::memcpy(tag.data(), "TAG", 3);
    if (FTitleField->Exists())
        putText(tag, 3, 30, FTitleField->Content());
    if (FArtistField->Exists())
        putText(tag, 33, 30, FArtistField->Content());
    if (FAlbumField->Exists())
        putText(tag, 63, 30, FAlbumField->Content());
    if (FYearField->Exists())
        putText(tag, 93, 4, QString::number(FYearField->Content()).left(4));
    // A track beyond what one byte holds cannot be stored; the comment then keeps 30 bytes.
    const qint32 track = FTrackField->Content();
    if (track > 0 && track < 256) {
        if (FCommentField->Exists())
            putText(tag, 97, 28, FCommentField->Content());
        // Byte 125 keeps its 0 from the fill, and that 0 is what makes LoadFromStream read byte
        // 126 as the track.
        tag[126] = static_cast<char>(track);
    } else if (FCommentField->Exists()) {
        putText(tag, 97, 30, FCommentField->Content());
    }
    // The genre byte is always written, with 255 when no genre is set.
    tag[127] = static_cast<char>(FGenreField->GenreIndex());
    return tag;
}

void TVexaID3v1Tag::SaveToStream(QIODevice &AStream)
{
    const QByteArray tag = ToBytes();
    // A short write throws EVexaAudioFile carrying the device's error text.
    if (AStream.write(tag) != tag.size())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing ID3v1 tag: %s"), {AStream.errorString()}));
}

TVexaAbstractTagField *TVexaID3v1Tag::OwnField(const QByteArray &AKey) const
{
    // Keys match regardless of case, so "title" finds the Title field. An unknown key gives
    // nullptr, and the callers' dynamic_casts turn that into a default or a no-op.
    for (TVexaAbstractTagField *field : std::initializer_list<TVexaAbstractTagField *>{
             FTitleField, FArtistField, FAlbumField, FYearField, FCommentField, FTrackField, FGenreField})
        if (field->Key().compare(AKey, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

QString TVexaID3v1Tag::GetContentByKey(const QByteArray &AKey) const
{
    TVexaAbstractTagField *field = OwnField(AKey);
    // The number-field cast is tried first, so Year and Track come back as decimal text. Text and
    // genre fields give their content, and unknown keys give empty text.
    if (auto *value = dynamic_cast<TVexaID3v1ValueField *>(field))
        return QString::number(value->Content());
    if (auto *text = dynamic_cast<TVexaAbstractTextField *>(field))
        return text->Content();
    return {};
}

qint32 TVexaID3v1Tag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    if (auto *value = dynamic_cast<TVexaID3v1ValueField *>(OwnField(AKey)))
        return value->Content();
    // Keys of text fields also give -1.
    return -1;
}

void TVexaID3v1Tag::SetContentByKey(const QByteArray &AKey, const QString &AValue)
{
    if (auto *text = dynamic_cast<TVexaAbstractTextField *>(OwnField(AKey)))
        text->SetValue(AValue);
}

void TVexaID3v1Tag::SetContentByKeyAsInteger(const QByteArray &AKey, qint32 AValue)
{
    if (auto *value = dynamic_cast<TVexaID3v1ValueField *>(OwnField(AKey)))
        value->SetValue(AValue);
}

void TVexaID3v1Tag::Clear()
{
    // Besides emptying the fields, this resets the version to 1.0. FExists, FOffsetInStream and
    // FTagList keep their values.
    ResetFields();
}

bool TVexaID3v1Tag::TagIsEmpty() const
{
    return !FTitleField->Exists() && !FArtistField->Exists() && !FAlbumField->Exists() && !FYearField->Exists() &&
           !FCommentField->Exists() && !FTrackField->Exists() && !FGenreField->Exists();
}

quint8 TVexaID3v1Tag::GenreIndex() const
{
    return FGenreField->GenreIndex();
}
