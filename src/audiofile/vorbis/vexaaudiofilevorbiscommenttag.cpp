/*
 * Reads, holds and writes a Vorbis comment tag. The packet body is a little-endian vendor length,
 * the vendor string, a comment count and the comments; ReadPacket reads it from a stream,
 * LoadVorbisTagsFromOggFile from an Ogg file's header packets through libogg and libvorbis. Both
 * paths pass every comment through AddReadComment, which merges comments of the same key, and then
 * FinishRead, which fills the rating list. FLAC pictures share FTagList with the comments, and
 * FTagList owns every field; the iterator links pictures and ratings, and the property getter
 * reads through the tag and the iterator.
 */
#include "vexaaudiofilevorbiscommenttag.h"

#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "flacpicture.h"
#include "strcomments.h"
#include "vexaaudiofilevorbiscommentpropertygetter.h"
#include "vexavorbiscommentfield.h"
#include "vorbiscommenttagiterator.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <memory>

namespace {
// Holds the rating on the byte scale; "RATING" holds the same rating as stars, 51 per star, and
// each is derived from the other.
const QByteArray kRatingKey = QByteArrayLiteral("Dunmo_RATING");

void appendLE32(QByteArray &ABytes, quint32 AValue)
{
    char bytes[4];
    qToLittleEndian<quint32>(AValue, bytes);
    ABytes.append(bytes, 4);
}

// On a short read, AValue is left unchanged and false is returned.
bool readLE32(QIODevice &AStream, quint32 &AValue)
{
    uchar bytes[4];
    if (AStream.read(reinterpret_cast<char *>(bytes), 4) != 4)
        return false;
    AValue = qFromLittleEndian<quint32>(bytes);
    return true;
}

// The two Vorbis header packets in front of the comments, as libvorbis reads them.
class TVorbisHeaders
{
public:
    // The sync and comment states are set up here. The stream state is set up only once the first
    // page gives its serial number, and FStreamStarted records this so the destructor clears only
    // what was set up.
    TVorbisHeaders()
    {
        ogg_sync_init(&FSync);
        vorbis_info_init(&FInfo);
        vorbis_comment_init(&FComments);
    }
    ~TVorbisHeaders()
    {
        vorbis_comment_clear(&FComments);
        vorbis_info_clear(&FInfo);
        if (FStreamStarted)
            ogg_stream_clear(&FStream);
        ogg_sync_clear(&FSync);
    }
    TVorbisHeaders(const TVorbisHeaders &) = delete;
    TVorbisHeaders &operator=(const TVorbisHeaders &) = delete;

    // Reads pages of the first logical stream until its identification and
    // comment headers are complete. False when the file ends first or a
    // header is not a Vorbis header.
    bool Read(QIODevice &AFile)
    {
        constexpr long kChunk = 65536;
        int headers = 0;
        // Pages are taken from what is buffered until both headers are in. Only when no full page
        // is left are up to kChunk more bytes of the file added.
        while (headers < 2) {
            ogg_page page;
            int result = 0;
            while (headers < 2 && (result = ogg_sync_pageout(&FSync, &page)) != 0) {
                // A negative result means bytes were skipped to find a page; the loop just asks
                // again.
                if (result < 0)
                    continue; // bytes skipped before a page
                if (!FStreamStarted) {
                    if (ogg_stream_init(&FStream, ogg_page_serialno(&page)) != 0)
                        return false;
                    FStreamStarted = true;
                }
                // The first page's serial picks the stream; pages of other multiplexed streams are
                // passed over.
                if (ogg_page_serialno(&page) != FStream.serialno)
                    continue;
                if (ogg_stream_pagein(&FStream, &page) != 0)
                    return false;
                ogg_packet packet;
                while (headers < 2 && (result = ogg_stream_packetout(&FStream, &packet)) != 0) {
                    // A negative packetout marks lost data, and headerin fails for a packet that
                    // is not the next Vorbis header. Only two packets are read, so the third
                    // (setup) header is never needed.
                    if (result < 0 || vorbis_synthesis_headerin(&FInfo, &FComments, &packet) != 0)
                        return false;
                    ++headers;
                }
            }
            if (headers == 2)
                break;
            char *buffer = ogg_sync_buffer(&FSync, kChunk);
            if (!buffer)
                return false;
            const qint64 read = AFile.read(buffer, kChunk);
            // The file ending before both headers are in gives false.
            if (read <= 0 || ogg_sync_wrote(&FSync, long(read)) != 0)
                return false;
        }
        return true;
    }
    const vorbis_comment &Comments() const { return FComments; }

private:
    ogg_sync_state FSync{};
    ogg_stream_state FStream{};
    bool FStreamStarted = false;
    vorbis_info FInfo{};
    vorbis_comment FComments{};
};
} // namespace

// The comment packet's type byte and "vorbis"; they are written before the body in Ogg files but
// not in FLAC.
const QByteArray TVexaAudioFileVorbisCommentTag::kOggPacketPrefix = QByteArrayLiteral("\x03vorbis");

TVexaAudioFileVorbisCommentTag::TVexaAudioFileVorbisCommentTag() : TVexaAbstractTagClass(tkVorbis)
{
    // The iterator is made first because the getter is handed it.
    FTagIterator = std::make_unique<TVorbisCommentTagIterator>(&FTagList);
    FPropertyGetter = std::make_unique<TVexaAudioFileVorbisCommentPropertyGetter>(this, VorbisIterator());
}

TVorbisCommentTagIterator *TVexaAudioFileVorbisCommentTag::VorbisIterator() const
{
    // The constructor sets FTagIterator to a TVorbisCommentTagIterator, which this cast relies on.
    return static_cast<TVorbisCommentTagIterator *>(FTagIterator.get());
}

QString TVexaAudioFileVorbisCommentTag::GetVersion() const
{
    return QStringLiteral("N/A");
}

qint64 TVexaAudioFileVorbisCommentTag::GetSize() const
{
    // The size of the body as it would be written now, without the Ogg prefix.
    return PacketBody().size();
}

void TVexaAudioFileVorbisCommentTag::ClearFields()
{
    VorbisIterator()->ClearAll();
    ClearTagList();
}

void TVexaAudioFileVorbisCommentTag::Clear()
{
    ClearFields();
    TVexaAbstractTagClass::Clear();
    FVendorName.clear();
    FVendorLength = 0;
    FCommentCount = 0;
    FEndPosition = 0;
    FIsErrorFile = false;
}

void TVexaAudioFileVorbisCommentTag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                                    TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Clear();
    // With soEnd, the offset counts from the end: a 1000-byte stream with offset -200 starts at
    // 800. A start outside the stream marks the file as erroneous and reads nothing.
    const qint64 start = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    if (start < 0 || start > AStream.size() || !AStream.seek(start)) {
        FIsErrorFile = true;
        return;
    }
    FOffsetInStream = start;
    ReadPacket(AStream);
}

bool TVexaAudioFileVorbisCommentTag::LoadFromPacket(const QByteArray &ABody)
{
    Clear();
    QBuffer buffer;
    buffer.setData(ABody);
    buffer.open(QIODevice::ReadOnly);
    // The body is read from memory, so the offset counts from its start.
    FOffsetInStream = 0;
    return ReadPacket(buffer);
}

bool TVexaAudioFileVorbisCommentTag::ReadPacket(QIODevice &AStream)
{
    quint32 vendorLength = 0;
    quint32 count = 0;
    QByteArray vendor;
    // The vendor length is checked against the bytes left before anything is read, so a wrong
    // length fails at once. A vendor holding a NUL, or a count above kMaxComments, also fails.
    bool plausible = readLE32(AStream, vendorLength) && vendorLength <= quint64(AStream.bytesAvailable());
    if (plausible) {
        vendor = AStream.read(qint64(vendorLength));
        plausible = vendor.size() == qsizetype(vendorLength) && !vendor.contains('\0') && readLE32(AStream, count) &&
                    count <= kMaxComments;
    }
    if (!plausible) {
        FIsErrorFile = true;
        return false;
    }
    FVendorLength = qint32(vendorLength);
    FVendorName = vendor;
    // FCommentCount keeps the declared count, even when fewer comments load or some are dropped.
    FCommentCount = qint32(count);
    // A count above the comments present ends at the end of the stream.
    for (quint32 i = 0; i < count; ++i) {
        auto comment = std::make_unique<TVexaVorbisCommentField>();
        // A comment that fails to load ends the list. One with an empty key is dropped and freed
        // by the unique_ptr.
        if (!comment->LoadFromStream(AStream, false))
            break;
        if (!comment->Key().isEmpty())
            AddReadComment(comment.release());
    }
    FinishRead();
    FEndPosition = AStream.pos();
    FExists = true;
    return true;
}

void TVexaAudioFileVorbisCommentTag::AddReadComment(TVexaVorbisCommentField *AComment)
{
    // Takes ownership. The key is normalized, and a comment whose key is already held is merged
    // into the first such comment: "ARTIST=A" then "ARTIST=B" leave one ARTIST comment, "A;B".
    std::unique_ptr<TVexaVorbisCommentField> comment(AComment);
    comment->SetKey(TVexaVorbisCommentField::NormalizeKey(comment->Key()));
    if (TVexaVorbisCommentField *existing = FirstComment(comment->Key())) {
        existing->SetValue(existing->Content() + QLatin1Char(';') + comment->Content());
        return;
    }
    FTagList << comment.release();
}

void TVexaAudioFileVorbisCommentTag::FinishRead()
{
    // A rating of stars only: on the byte scale under our key as well.
    if (const TVexaVorbisCommentField *stars = FirstComment("RATING"); stars && !FirstComment(kRatingKey)) {
        // RATING "3" is stored as 153, while 0 or text that is not a number gives an empty value.
        // This happens only when kRatingKey is absent, so a byte-scale rating read from the file
        // wins.
        const qint64 rating = qint64(TVexaAudioFileHelper::StrToIntDef(stars->Content(), 0)) * 51;
        SetContentByKey(kRatingKey, rating < 1 ? QString() : QString::number(rating));
    }
    // Every kRatingKey comment, including one just derived from RATING, is parsed into the
    // iterator's rating list.
    for (const TVexaAbstractTagField *field : std::as_const(FTagList)) {
        const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
        if (comment && comment->Key() == kRatingKey)
            for (const TVorbisRating &rating : TVorbisCommentTagIterator::ParseRatings(comment->Content()))
                VorbisIterator()->AddRating(rating);
    }
}

bool TVexaAudioFileVorbisCommentTag::LoadVorbisTagsFromOggFile(const QString &AFilename)
{
    // Only the fields are cleared; FEndPosition keeps its value.
    ClearFields();
    FIsErrorFile = false;
    FExists = false;
    QFile file(AFilename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TVorbisHeaders headers;
    // A file that cannot be opened, or whose headers cannot be read, gives false with FExists
    // false.
    if (!headers.Read(file))
        return false;
    const vorbis_comment &comments = headers.Comments();
    FVendorName = comments.vendor ? QByteArray(comments.vendor) : QByteArray();
    FVendorLength = qint32(FVendorName.size());
    FCommentCount = comments.comments;
    // The comments go the way of those read from the packet itself: the same
    // keys, the same merging, the same ratings.
    for (const TStrComment &entry : TStrComments(comments, cmUTF8)) {
        auto comment = std::make_unique<TVexaVorbisCommentField>();
        // Each comment is rebuilt as "Name=Value" in UTF-8 and read by the field itself, so keys
        // follow the same rules as in a packet.
        comment->LoadFromBytes(entry.FullStr.toUtf8());
        if (!comment->Key().isEmpty())
            AddReadComment(comment.release());
    }
    FinishRead();
    FExists = true;
    return true;
}

QByteArray TVexaAudioFileVorbisCommentTag::PacketBody() const
{
    QByteArray comments;
    quint32 count = 0;
    for (const TVexaAbstractTagField *field : FTagList) {
        const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
        // Only comments that exist are written and counted, and pictures are not comments, so the
        // count written before the comments matches them.
        if (!comment || !comment->Exists())
            continue;
        comments += comment->ToBytes();
        ++count;
    }
    QByteArray body;
    appendLE32(body, quint32(FVendorName.size()));
    body += FVendorName;
    appendLE32(body, count);
    return body + comments;
}

void TVexaAudioFileVorbisCommentTag::SaveToStream(QIODevice &AStream)
{
    QString reason;
    // In a FLAC file the body goes out bare; in an Ogg file the packet prefix comes first. A
    // failed write throws with the reason.
    if (!FileGuards::WriteAll(AStream, (FIsFLAC ? QByteArray() : kOggPacketPrefix) + PacketBody(), &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing Vorbis comments: %s"), {reason}));
}

void TVexaAudioFileVorbisCommentTag::SavePicturesToStream(QIODevice &AStream) const
{
    for (qsizetype i = 0; i < VorbisIterator()->APICCount(); ++i)
        VorbisIterator()->APIC(i)->SaveToStream(AStream);
}

TVexaVorbisCommentField *TVexaAudioFileVorbisCommentTag::FirstComment(QByteArrayView AKey) const
{
    // The key first: asking for the kind of every field costs more.
    for (TVexaAbstractTagField *field : FTagList)
        if (field->Key().size() == AKey.size() && field->Key().compare(AKey, Qt::CaseInsensitive) == 0)
            if (auto *comment = dynamic_cast<TVexaVorbisCommentField *>(field))
                return comment;
    return nullptr;
}

QString TVexaAudioFileVorbisCommentTag::GetContentByKey(const QByteArray &AKey) const
{
    // Unlike FirstComment, this searches from the end, so with two comments of one key, the last
    // one's content is returned.
    for (qsizetype i = FTagList.size() - 1; i >= 0; --i)
        if (const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(FTagList.at(i)))
            if (comment->Key().compare(AKey, Qt::CaseInsensitive) == 0)
                return comment->Content();
    return {};
}

qint32 TVexaAudioFileVorbisCommentTag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    // -1 for any key.
    return -1;
}

void TVexaAudioFileVorbisCommentTag::SetContentByKey(const QByteArray &AKey, const QString &AValue)
{
    // An empty key changes nothing.
    if (AKey.isEmpty())
        return;
    TVexaVorbisCommentField *comment = FirstComment(AKey);
    if (comment) {
        comment->SetValue(AValue);
    } else {
        comment = new TVexaVorbisCommentField(AKey);
        comment->SetValue(AValue);
        FTagList << comment;
    }
    // The stars of the rating for programs that read "RATING".
    if (AKey == kRatingKey) {
        // Byte values below 51 give no star: 204 sets RATING to "4", and 50 empties it. The nested
        // call goes no further, as "RATING" is not kRatingKey.
        const qint32 stars = TVexaAudioFileHelper::StrToIntDef(comment->Content(), 0) / 51;
        SetContentByKey("RATING", stars < 1 ? QString() : QString::number(stars));
    }
}

void TVexaAudioFileVorbisCommentTag::ClearVorbisTag(bool APreserveReplayGain)
{
    if (APreserveReplayGain) {
        // Walking backwards keeps the indices still to visit valid as fields are taken out. Only
        // known comments that are not replay gain go; comments with unknown keys and pictures
        // stay.
        for (qsizetype i = FTagList.size() - 1; i >= 0; --i) {
            const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(FTagList.at(i));
            if (comment && comment->KnowField() && !comment->IsReplayGainField()) {
                delete FTagList.takeAt(i);
            }
        }
    } else {
        ClearTagList();
    }
    // The iterator is emptied, then linked again to the fields that are left.
    VorbisIterator()->ClearAll();
    VorbisIterator()->UpdateFieldLinks();
}

bool TVexaAudioFileVorbisCommentTag::LoadPicture(const QByteArray &ABody)
{
    auto picture = std::make_unique<TFLACPicture>();
    if (!picture->LoadFromBody(ABody))
        return false;
    // The iterator gets a link, and FTagList owns the picture.
    VorbisIterator()->AddAPICFrame(picture.get());
    FTagList << picture.release();
    return true;
}

void TVexaAudioFileVorbisCommentTag::LoadPictures(QIODevice &AStream, const QList<qint64> &AOffsets)
{
    for (const qint64 offset : AOffsets) {
        auto picture = std::make_unique<TFLACPicture>();
        // An offset whose block fails to load is skipped.
        if (!picture->LoadFromStream(AStream, offset))
            continue;
        VorbisIterator()->AddAPICFrame(picture.get());
        FTagList << picture.release();
    }
}

TFLACPicture *TVexaAudioFileVorbisCommentTag::AddPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    auto picture = std::make_unique<TFLACPicture>();
    picture->AssignFromAPIC(APIC);
    VorbisIterator()->AddAPICFrame(picture.get());
    FTagList << picture.get();
    // The returned picture stays owned by FTagList.
    return picture.release();
}

void TVexaAudioFileVorbisCommentTag::PutPictureFromAPIC(const TVexaID3v2AttachedPictureField &APIC)
{
    // A picture of the same type is overwritten; otherwise a new one is added.
    const qsizetype index = VorbisIterator()->FindAPICIndexForType(APIC.PictureType());
    if (index >= 0)
        VorbisIterator()->APIC(index)->AssignFromAPIC(APIC);
    else
        AddPictureFromAPIC(APIC);
}

void TVexaAudioFileVorbisCommentTag::PutCopyOf(const TVexaAbstractTagField &AField)
{
    // A picture copy is always added, so several pictures may share a type. Field kinds other than
    // pictures and comments are ignored.
    if (const auto *picture = dynamic_cast<const TFLACPicture *>(&AField)) {
        TFLACPicture *copy = picture->Clone();
        FTagList << copy;
        VorbisIterator()->AddAPICFrame(copy);
        return;
    }
    const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(&AField);
    if (!comment)
        return;
    TVexaVorbisCommentField *copy = comment->Clone();
    // The first comment of the key is replaced in place, keeping its position; later comments with
    // that key stay.
    if (TVexaVorbisCommentField *existing = FirstComment(comment->Key())) {
        FTagList[FTagList.indexOf(existing)] = copy;
        delete existing;
    } else {
        FTagList << copy;
    }
}

bool TVexaAudioFileVorbisCommentTag::ContainsOggSegments() const
{
    for (const TVexaAbstractTagField *field : FTagList)
        if (const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
            comment && comment->ContainsOggS())
            return true;
    return false;
}

bool TVexaAudioFileVorbisCommentTag::HasPictures() const
{
    // Counts the pictures linked in the iterator.
    return VorbisIterator()->APICCount() > 0;
}
