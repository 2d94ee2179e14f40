// The Vorbis comment tag: reading and writing comment packets, key
// normalisation, merging and ratings, FLAC pictures, the property getter's
// key lists, damaged packets, and Ogg and FLAC files of the encoders.
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/vorbis/flacpicture.h"
#include "audiofile/vorbis/strcomments.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommentpropertygetter.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"
#include "audiofile/vorbis/vexavorbiscommentfield.h"
#include "audiofile/vorbis/vorbiscommenttagiterator.h"
#include "audiofixtures.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Four bytes, least significant first, as the Vorbis comment packet stores its lengths and its
// count; le32(7) gives 07 00 00 00.
QByteArray le32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(AValue, bytes.data());
    return bytes;
}

// Most significant first, as FLAC picture bodies and metadata block headers store their numbers;
// be32(7) gives 00 00 00 07.
QByteArray be32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(AValue, bytes.data());
    return bytes;
}

// One comment as the packet holds it: its byte length, then its bytes with no terminator.
// comment("TITLE=T") is 11 bytes: 07 00 00 00, then the seven characters.
QByteArray comment(const QByteArray &AText)
{
    return le32(quint32(AText.size())) + AText;
}

// A packet body: vendor, count (ACount -1: the number of comments) and comments.
QByteArray packet(const QList<QByteArray> &AComments, const QByteArray &AVendor = "vendor", qint64 ACount = -1)
{
    // An explicit ACount lets a test state more or fewer comments than follow, which the
    // damaged-packet cases rely on. With the default vendor the body opens with 14 bytes: the
    // length 6, "vendor" and the count.
    QByteArray body =
        le32(quint32(AVendor.size())) + AVendor + le32(quint32(ACount < 0 ? AComments.size() : quint64(ACount)));
    for (const QByteArray &c : AComments)
        body += comment(c);
    return body;
}

// "KEY=content" of every comment in list order, "|" between them.
QString comments(const TVexaAudioFileVorbisCommentTag &ATag)
{
    // The dynamic_cast lists only Vorbis comment fields and skips the other entries of the tag
    // list, such as pictures, so loading a picture leaves the expected strings unchanged.
    QStringList list;
    for (const TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *c = dynamic_cast<const TVexaVorbisCommentField *>(field))
            list << QString::fromLatin1(c->Key()) + QLatin1Char('=') + c->Content();
    // An empty tag gives an empty string, which the damaged-packet cases expect when nothing was
    // kept.
    return list.join(u'|');
}

QByteArray pictureBody(quint32 AType, const QByteArray &AMIME, const QByteArray &ADescription, const QByteArray &AData,
                       quint32 AWidth = 0, quint32 AHeight = 0, quint32 ADepth = 0)
{
    // Fields in FLAC picture order: type, MIME length and MIME, description length and
    // description, width, height, depth, a colours-used count fixed at 0, then data length and
    // data. pictureBody(3, "image/png", "", "data") is 4+4+9+4+0+16+4+4 = 45 bytes.
    return be32(AType) + be32(quint32(AMIME.size())) + AMIME + be32(quint32(ADescription.size())) + ADescription +
           be32(AWidth) + be32(AHeight) + be32(ADepth) + be32(0) + be32(quint32(AData.size())) + AData;
}

std::unique_ptr<TVexaID3v2AttachedPictureField> apic(quint8 AType, const QByteArray &AMIME, const QByteArray &AData,
                                                     const QString &ADescription = {})
{
    // The frame is returned in a unique_ptr that callers dereference at once, so it lives only
    // until the end of that call's full expression; whatever the callee keeps must be its own.
    auto frame = std::make_unique<TVexaID3v2AttachedPictureField>();
    frame->SetPictureType(AType);
    frame->SetMIMEType(AMIME);
    frame->SetData(AData);
    frame->SetDescription(ADescription);
    return frame;
}

// Hand-made picture headers, padded to look like a picture file.
QByteArray pngHeader(quint32 AWidth, quint32 AHeight, char ABitDepth, char AColourType)
{
    // The PNG signature, then the IHDR chunk: length 13, name, width and height most significant
    // first, bit depth, colour type, and three zero bytes for compression, filter and interlace.
    // The chunk's CRC is left out and 100 filler bytes follow.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + be32(13) + "IHDR" + be32(AWidth) + be32(AHeight) + ABitDepth +
           AColourType + QByteArray(3, '\0') + QByteArray(100, 'p');
}

QByteArray jpegHeader(quint16 AWidth, quint16 AHeight, char AComponents)
{
    const QByteArray app0 = QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x02\x00\x00\x01\x00\x01\x00\x00", 18);
    // The frame header gives height before width, each as two bytes with the most significant
    // first, then the component count and 9 filler bytes. A width of 640 is written as 0x02 0x80.
    QByteArray sof("\xFF\xC2\x00\x11\x08", 5);
    sof += char(AHeight >> 8);
    sof += char(AHeight);
    sof += char(AWidth >> 8);
    sof += char(AWidth);
    sof += AComponents;
    sof += QByteArray(9, '\x11');
    // Start marker, the app0 segment, the frame header, a scan marker, then 100 filler bytes, so
    // the dimensions sit behind another segment rather than at a fixed offset.
    return QByteArray("\xFF\xD8", 2) + app0 + sof + QByteArray("\xFF\xDA", 2) + QByteArray(100, 'j');
}

QByteArray bmpHeader(quint32 AHeaderSize, qint32 AWidth, qint32 AHeight, quint16 ABits, quint32 ACompression = 0,
                     quint32 AGreenMask = 0)
{
    // The 14-byte file header: the "BM" mark and 12 zero bytes for the file size, the reserved
    // fields and the data offset.
    QByteArray bytes = QByteArray("BM") + QByteArray(12, '\0');
    // At least 12 bytes, the size of the core header; the first field written is the header size
    // as given.
    QByteArray header(qMax<quint32>(AHeaderSize, 12), '\0');
    qToLittleEndian<quint32>(AHeaderSize, header.data());
    // The 12-byte core header stores width and height as 16-bit values. Longer headers store them
    // as signed 32-bit values, so a negative height such as -22 still reads as 22 rows in the
    // tests.
    if (AHeaderSize == 12) {
        qToLittleEndian<quint16>(quint16(AWidth), header.data() + 4);
        qToLittleEndian<quint16>(quint16(AHeight), header.data() + 6);
        qToLittleEndian<quint16>(1, header.data() + 8);
        qToLittleEndian<quint16>(ABits, header.data() + 10);
    } else {
        qToLittleEndian<qint32>(AWidth, header.data() + 4);
        qToLittleEndian<qint32>(AHeight, header.data() + 8);
        qToLittleEndian<quint16>(1, header.data() + 12);
        qToLittleEndian<quint16>(ABits, header.data() + 14);
        qToLittleEndian<quint32>(ACompression, header.data() + 16);
    }
    // Three colour masks follow the header. The tests expect a 16-bit bitmap to read as depth 15,
    // or as 16 when compression 3 comes with the green mask 0x07E0.
    QByteArray masks = le32(0xF800) + le32(AGreenMask) + le32(0x001F);
    return bytes + header + masks + QByteArray(100, 'b');
}

// The metadata blocks of a FLAC file: STREAMINFO, the others (type and body)
// and the audio frames behind them.
struct TFlacFile {
    // Body of the type-0 block, which Build always writes first.
    QByteArray StreamInfo;
    // Every other block in file order as (type, body); tests filter these or replace them before
    // rebuilding the file.
    QList<QPair<int, QByteArray>> Blocks;
    // Everything after the block flagged last, copied back unchanged by Build.
    QByteArray Audio;

    // Walks the block headers after the 4-byte mark. The first header byte holds the last-block
    // flag in its top bit and the type in its low seven bits; the next three bytes hold the body
    // length. Bytes 84 00 00 28 mean the last block, type 4, 40 bytes long. Returns false on a
    // missing mark or on a header or body that runs past the file; blocks read before that point
    // stay in the members.
    bool Parse(const QByteArray &AFile)
    {
        if (!AFile.startsWith("fLaC"))
            return false;
        qsizetype pos = 4;
        bool last = false;
        while (!last) {
            if (pos + 4 > AFile.size())
                return false;
            const quint8 head = quint8(AFile.at(pos));
            // The 32-bit read includes the type byte; the mask keeps only the 24-bit length.
            const qsizetype length = qsizetype(qFromBigEndian<quint32>(AFile.constData() + pos) & 0xFFFFFF);
            last = head & 0x80;
            if (pos + 4 + length > AFile.size())
                return false;
            const QByteArray body = AFile.mid(pos + 4, length);
            if ((head & 0x7F) == 0)
                StreamInfo = body;
            else
                Blocks.append({head & 0x7F, body});
            pos += 4 + length;
        }
        Audio = AFile.mid(pos);
        return true;
    }
    // Bodies of every block of AType in file order, or an empty list when there are none; the
    // corpus test uses that to skip files without comments.
    QList<QByteArray> Bodies(int AType) const
    {
        QList<QByteArray> bodies;
        for (const auto &[type, body] : Blocks)
            if (type == AType)
                bodies << body;
        return bodies;
    }
    // Writes STREAMINFO, then Blocks, each behind a 4-byte header of type and length. Only the
    // final block gets the last flag, so an edited Blocks list still ends correctly. The audio
    // comes after. A 40-byte type-4 block written last gets the header 84 00 00 28.
    QByteArray Build() const
    {
        QList<QPair<int, QByteArray>> all = {{0, StreamInfo}};
        all += Blocks;
        QByteArray file("fLaC");
        for (qsizetype i = 0; i < all.size(); ++i) {
            // The body length must fit in 24 bits, because it is ORed with the type shifted into
            // the top byte.
            file += be32(quint32(all.at(i).second.size()) | quint32(all.at(i).first) << 24 |
                         (i == all.size() - 1 ? 0x80000000u : 0u));
            file += all.at(i).second;
        }
        return file + Audio;
    }
};

// A tool's standard output as UTF-8, or an empty string when the tool exits non-zero, so a failing
// tool shows up as a failed comparison.
QString toolText(const QString &AProgram, const QStringList &AArguments)
{
    const testsupport::ToolResult result = testsupport::run(AProgram, AArguments);
    return result.exitCode == 0 ? QString::fromUtf8(result.out) : QString();
}

} // namespace

TEST(VorbisCommentTag, ReadingNormalisesMergesAndRatesTheComments)
{
    const struct {
        const char *name;
        QList<QByteArray> comments;
        const char *expected;
        qint32 rating;
    } cases[] = {
        {"two values of a key are merged", {"ARTIST=A", "TITLE=T", "ARTIST=B"}, "ARTIST=A;B|TITLE=T", 0},
        {"keys that differ in case too, the first spelling kept", {"artist=A", "ARTIST=B"}, "artist=A;B", 0},
        {"stars alone are put on the byte scale", {"RATING=3"}, "RATING=3|Dunmo_RATING=153", 153},
        {"no stars empty both", {"RATING=0"}, "RATING=|Dunmo_RATING=", 0},
        {"our rating beside the stars is kept", {"RATING=1", "Dunmo_RATING=80"}, "RATING=1|Dunmo_RATING=80", 80},
        {"a rating of one to five stars", {"Dunmo_RATING=4"}, "Dunmo_RATING=204", 204},
        {"ratings of several users", {"Dunmo_RATING=user=200;150"}, "Dunmo_RATING=user=200;150", 200},
        {"older keys under their present names",
         {"Dunmo_CONTENTGROUPDESCRIPTION=Group", "ORGANIZATION=Label", "Dunmo_CD=2/3", "CONTENCTGROUPDESCRIPTION=G2"},
         "CONTENTGROUPDESCRIPTION=Group;G2|PUBLISHER=Label|DISCNUMBER=2/3",
         0},
        {"renaming is exact in case", {"organization=Label"}, "organization=Label", 0},
        {"blanks around a key, a value with \"=\"", {" TITLE =a=b"}, "TITLE=a=b", 0},
        {"a comment without \"=\" or with an empty key is dropped", {"NOEQUALS", "=x", "ALBUM=Al"}, "ALBUM=Al", 0},
        {"UTF-8 values", {"TITLE=Grüße – 日本"}, "TITLE=Grüße – 日本", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFileVorbisCommentTag tag;
        // Each case loads a fresh tag from a packet with the default vendor.
        ASSERT_TRUE(tag.LoadFromPacket(packet(c.comments)));
        EXPECT_TRUE(tag.Exists());
        EXPECT_FALSE(tag.IsErrorFile());
        EXPECT_EQ(comments(tag), QString::fromUtf8(c.expected));
        // Three stars give 153 and four give 204, 51 per star, so five stars reach 255.
        EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpRating), c.rating);
    }

    TVexaAudioFileVorbisCommentTag tag;
    // "user=200" carries an e-mail and the bare 150 has none; ORGANIZATION is renamed on reading.
    ASSERT_TRUE(tag.LoadFromPacket(packet({"Dunmo_RATING=user=200;150", "ORGANIZATION=Label"})));
    const TVorbisCommentTagIterator *iterator = tag.VorbisIterator();
    ASSERT_EQ(iterator->RatingCount(), 2);
    EXPECT_EQ(iterator->Rating(0).EMail, QStringLiteral("user"));
    EXPECT_EQ(iterator->Rating(0).Rating, 200);
    EXPECT_EQ(iterator->Rating(1).EMail, QString());
    EXPECT_EQ(iterator->Rating(1).Rating, 150);
    // FindRating matches the e-mail regardless of case and returns the stored element itself, so
    // the addresses compare equal.
    EXPECT_EQ(iterator->FindRating(QStringLiteral("USER")), &iterator->Rating(0));
    EXPECT_EQ(tag.PropertyGetter()->GetText(tpPublisher), QStringLiteral("Label"));

    // The stars and our rating are both empty: neither is written.
    ASSERT_TRUE(tag.LoadFromPacket(packet({"RATING=0"})));
    // RATING=0 leaves both comments empty, and empty comments are not written, so only the vendor
    // and a count of zero remain.
    EXPECT_EQ(tag.PacketBody(), packet({}));
}

TEST(VorbisCommentTag, SettingTheRatingSetsTheStars)
{
    TVexaAudioFileVorbisCommentTag tag;
    // Setting the rating under this exact spelling also sets the stars: 255 gives RATING=5, while
    // 50 empties RATING.
    tag.SetContentByKey("Dunmo_RATING", QStringLiteral("255"));
    EXPECT_EQ(comments(tag), QStringLiteral("Dunmo_RATING=255|RATING=5"));
    tag.SetContentByKey("Dunmo_RATING", QStringLiteral("50"));
    EXPECT_EQ(comments(tag), QStringLiteral("Dunmo_RATING=50|RATING="));
    // Another spelling of the key sets the comment but not the stars.
    tag.SetContentByKey("dunmo_rating", QStringLiteral("204"));
    // Only the exact spelling updates the stars, so RATING stays empty even though 204 stands for
    // four stars on reading.
    EXPECT_EQ(comments(tag), QStringLiteral("Dunmo_RATING=204|RATING="));
    // The rating list is the file's, not the edits'.
    EXPECT_EQ(tag.VorbisIterator()->RatingCount(), 0);
    tag.SetContentByKey("title", QStringLiteral("T"));
    // The second call finds the first comment regardless of case and replaces its value, keeping
    // the spelling "title".
    tag.SetContentByKey("TITLE", QStringLiteral("T2"));
    EXPECT_EQ(tag.GetContentByKey("Title"), QStringLiteral("T2"));
    // A value that is not a number reads as -1.
    EXPECT_EQ(tag.GetContentByKeyAsInteger("Title"), -1);
    EXPECT_EQ(comments(tag), QStringLiteral("Dunmo_RATING=204|RATING=|title=T2"));
}

TEST(VorbisCommentTag, WritesThePacketAndReadsItBack)
{
    // The lone byte 0xE9 makes this invalid UTF-8; the explicit length keeps all 12 bytes.
    const QByteArray notUtf8("COMMENT=caf\xE9", 12);
    const QByteArray body = packet({"TITLE=Grüße – 日本", "ARTIST=A", notUtf8, "EMPTY=", "Dunmo_CUSTOM_1=c"},
                                   "Xiph.Org libVorbis I 20150105 (⛄⛄⛄⛄)");
    TVexaAudioFileVorbisCommentTag tag;
    ASSERT_TRUE(tag.LoadFromPacket(body));
    EXPECT_EQ(tag.VendorName(), QStringLiteral("Xiph.Org libVorbis I 20150105 (⛄⛄⛄⛄)"));
    // The empty comment is counted here as read; only writing drops it.
    EXPECT_EQ(tag.CommentCount(), 5);
    // EndPosition is the offset just past the packet, which equals its size when the packet is
    // loaded on its own.
    EXPECT_EQ(tag.EndPosition(), body.size());
    EXPECT_EQ(tag.GetVersion(), QStringLiteral("N/A"));
    EXPECT_FALSE(tag.GetIsEmpty());

    // The empty comment is neither counted nor written; a value that is not
    // UTF-8 keeps its bytes; the vendor is the one read.
    const QByteArray expected =
        packet({"TITLE=Grüße – 日本", "ARTIST=A", notUtf8, "Dunmo_CUSTOM_1=c"}, tag.VendorBytes());
    EXPECT_EQ(tag.PacketBody(), expected);
    // GetSize matches the bytes PacketBody writes, not the bytes that were read.
    EXPECT_EQ(tag.GetSize(), expected.size());
    QBuffer ogg;
    ogg.open(QIODevice::WriteOnly);
    tag.SaveToStream(ogg);
    // The Ogg form puts the packet type byte 3 and "vorbis" in front, the 7 bytes that the Ogg
    // tests skip with header + 7.
    EXPECT_EQ(ogg.data(), QByteArray("\x03vorbis") + expected);
    // SetIsFLAC only drops that prefix: the vendor stays the same and the FLAC block is the bare
    // packet.
    tag.SetIsFLAC(true);
    EXPECT_EQ(tag.VendorBytes(), QByteArray("Xiph.Org libVorbis I 20150105 (⛄⛄⛄⛄)"));
    QBuffer flac;
    flac.open(QIODevice::WriteOnly);
    tag.SaveToStream(flac);
    EXPECT_EQ(flac.data(), expected);

    // Setting a value to empty removes it from the packet; a changed value is UTF-8.
    tag.SetContentByKey("ARTIST", QString());
    // A replaced value is written anew as UTF-8, so the non-UTF-8 comment reloads equal to "café".
    tag.SetContentByKey("COMMENT", QStringLiteral("café"));
    // Reading the written packet back and writing it again gives the same bytes.
    TVexaAudioFileVorbisCommentTag again;
    ASSERT_TRUE(again.LoadFromPacket(tag.PacketBody()));
    EXPECT_EQ(comments(again), QStringLiteral("TITLE=Grüße – 日本|COMMENT=café|Dunmo_CUSTOM_1=c"));
    EXPECT_EQ(again.PacketBody(), tag.PacketBody());

    // From a stream at an offset, up to its end; what follows the comments stays unread.
    QByteArray file = QByteArray(10, 'x') + body + QByteArray("\x01rest", 5);
    QBuffer stream(&file);
    stream.open(QIODevice::ReadOnly);
    TVexaAudioFileVorbisCommentTag fromStream;
    // Offset 10 from the beginning is the packet's first byte.
    fromStream.LoadFromStream(stream, QString(), 10, soBeginning);
    EXPECT_TRUE(fromStream.Exists());
    // EndPosition counts from the start of the stream: 10 plus the packet size, just before the
    // trailing bytes.
    EXPECT_EQ(fromStream.EndPosition(), 10 + body.size());
    EXPECT_EQ(fromStream.PacketBody(), expected);
    // A plain buffer has no Ogg page headers inside the packet.
    EXPECT_FALSE(fromStream.ContainsOggSegments());

    // Clear forgets everything, the vendor too.
    fromStream.Clear();
    EXPECT_FALSE(fromStream.Exists());
    // With the vendor gone as well, the packet is two zero lengths, 8 bytes.
    EXPECT_EQ(fromStream.PacketBody(), packet({}, ""));
}

TEST(VorbisCommentTag, ClearingKeepsReplayGainUnknownCommentsAndPictures)
{
    TVexaAudioFileVorbisCommentTag tag;
    ASSERT_TRUE(
        tag.LoadFromPacket(packet({"TITLE=T", "REPLAYGAIN_TRACK_GAIN=-3.1 dB", "Dunmo_CUSTOM_1=c", "ARTIST=A",
                                   "Dunmo_RATING=user=200", "replaygain_reference_loudness=89", "Dunmo_SUBTRACKS=s"})));
    ASSERT_TRUE(tag.LoadPicture(pictureBody(3, "image/png", "front", "png data")));
    ASSERT_EQ(tag.VorbisIterator()->RatingCount(), 1);
    // Keeping mode keeps the replay gain, custom and unknown comments and the pictures. It drops
    // TITLE, ARTIST, the rating and the subtracks comment, and it empties the rating list.
    tag.ClearVorbisTag(true);
    EXPECT_EQ(comments(tag), QStringLiteral("REPLAYGAIN_TRACK_GAIN=-3.1 dB|Dunmo_CUSTOM_1=c|"
                                            "replaygain_reference_loudness=89"));
    EXPECT_TRUE(tag.HasPictures());
    EXPECT_EQ(tag.VorbisIterator()->RatingCount(), 0);
    // Without keeping, every comment and every picture goes.
    tag.ClearVorbisTag(false);
    EXPECT_TRUE(tag.TagList().isEmpty());
    EXPECT_FALSE(tag.HasPictures());

    // What a tag rewritten from the ID3v2 model carries over.
    const struct {
        const char *key;
        bool known, replayGain, copy;
    } fields[] = {
        {"title", true, false, false},
        {"REPLAYGAIN_ALBUM_PEAK", true, true, true},
        {"REPLAYGAIN_REFERENCE_LOUDNESS", false, true, true},
        {"Dunmo_SUBTRACKS", true, false, true},
        {"Dunmo_CUSTOM_1", false, false, true},
        {"INITIALKEY", false, false, true},
        {"CONTENCTGROUPDESCRIPTION", true, false, false},
    };
    // KnowField is false for REPLAYGAIN_REFERENCE_LOUDNESS, the custom key and INITIALKEY.
    // IsCopyNeeded holds for those, for the other replay gain key and for the subtracks key.
    // CONTENCTGROUPDESCRIPTION, renamed on reading, is known but not copied.
    for (const auto &f : fields) {
        SCOPED_TRACE(f.key);
        TVexaVorbisCommentField field;
        field.SetData(f.key, QStringLiteral("v"));
        EXPECT_EQ(field.KnowField(), f.known);
        EXPECT_EQ(field.IsReplayGainField(), f.replayGain);
        EXPECT_EQ(field.IsCopyNeeded(), f.copy);
    }
}

// Damaged packets never crash or read past the packet; the comments before a fault are kept.
TEST(VorbisCommentTag, DamagedPackets)
{
    // Two well-formed comments of 11 and 12 bytes that the damaged packets place before the
    // damage.
    const QByteArray good = comment("TITLE=T") + comment("ARTIST=A");
    const struct {
        const char *name;
        QByteArray body;
        bool plausible;
        const char *comments;
    } cases[] = {
        {"nothing", QByteArray(), false, ""},
        {"a vendor length alone", le32(0), false, ""},
        {"a vendor longer than the packet", le32(1000) + "vendor" + le32(0), false, ""},
        {"a vendor length of 4 GB", le32(0xFFFFFFFFu) + "vendor", false, ""},
        {"a NUL in the vendor", packet({"TITLE=T"}, QByteArray("ven\0dor", 7)), false, ""},
        {"more than 10000 comments", packet({"TITLE=T"}, "v", 10001), false, ""},
        {"a count of 4 G", packet({"TITLE=T"}, "v", 0xFFFFFFFFu), false, ""},
        {"more comments counted than present", packet({"TITLE=T", "ARTIST=A"}, "v", 10000), true, "TITLE=T|ARTIST=A"},
        {"a comment longer than the packet", le32(1) + "v" + le32(3) + good + le32(500) + "X=y", true,
         "TITLE=T|ARTIST=A"},
        {"a negative comment length", le32(1) + "v" + le32(4) + good + le32(0x80000000u) + comment("ALBUM=x"), true,
         "TITLE=T|ARTIST=A"},
        {"a length cut off", le32(1) + "v" + le32(3) + good + QByteArray("\x05\x00", 2), true, "TITLE=T|ARTIST=A"},
        {"a comment cut off", le32(1) + "v" + le32(3) + good + le32(9) + "ALB", true, "TITLE=T|ARTIST=A"},
        // Keys hold printable ASCII: other characters read as "?" and stay so.
        {"keys outside ASCII",
         packet({QByteArray("\xC3\xA1"
                            "KEY=v"),
                 QByteArray("TI\x01TLE=x")}),
         true, "?KEY=v|TI?TLE=x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFileVorbisCommentTag tag;
        tag.SetVendorName(QStringLiteral("old"));
        // The plausibility check decides the return value, the error flag and Exists together. A
        // vendor that runs past the packet or holds a NUL, or a count above 10000, keeps nothing.
        // A count larger than the comments present, or a broken comment after good ones, keeps the
        // good ones.
        EXPECT_EQ(tag.LoadFromPacket(c.body), c.plausible);
        EXPECT_EQ(tag.IsErrorFile(), !c.plausible);
        EXPECT_EQ(tag.Exists(), c.plausible);
        EXPECT_EQ(comments(tag), QLatin1String(c.comments));
        TVexaAudioFileVorbisCommentTag again;
        // Whatever was kept, even after a failed load, must write a packet that reads back as
        // plausible and writes the same bytes again.
        ASSERT_TRUE(again.LoadFromPacket(tag.PacketBody()));
        EXPECT_EQ(again.PacketBody(), tag.PacketBody());

        // The same through a stream, the packet at its end.
        QByteArray file = "head" + c.body;
        QBuffer stream(&file);
        stream.open(QIODevice::ReadOnly);
        TVexaAudioFileVorbisCommentTag fromStream;
        // A negative offset from the end lands on the packet's first byte; for the empty body that
        // is the end itself.
        fromStream.LoadFromStream(stream, QString(), -c.body.size(), soEnd);
        EXPECT_EQ(fromStream.IsErrorFile(), !c.plausible);
        EXPECT_EQ(comments(fromStream), QLatin1String(c.comments));
    }
}

TEST(VorbisCommentPicture, ReadsAndWritesPictureBlocks)
{
    const QByteArray data = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j');
    TVexaAudioFileVorbisCommentTag tag;
    // The MIME "image/jpg" is accepted on reading and kept as read.
    ASSERT_TRUE(tag.LoadPicture(pictureBody(4, "image/jpg", "Rückseite", data, 640, 480, 24)));
    ASSERT_EQ(tag.VorbisIterator()->APICCount(), 1);
    const TFLACPicture *picture = tag.VorbisIterator()->APIC(0);
    EXPECT_EQ(picture->PictureType(), 4u);
    EXPECT_EQ(picture->PictureTypeDisplay(), QStringLiteral("Cover (back)"));
    EXPECT_EQ(picture->MIME(), QByteArray("image/jpg"));
    EXPECT_EQ(picture->Description(), QStringLiteral("Rückseite"));
    EXPECT_EQ(picture->Width(), 640u);
    EXPECT_EQ(picture->Height(), 480u);
    EXPECT_EQ(picture->ColorDepth(), 24u);
    EXPECT_EQ(picture->PictureSize(), quint32(data.size()));
    EXPECT_EQ(picture->PictureData(), data);
    EXPECT_TRUE(picture->Exists());
    EXPECT_EQ(picture->ToString(), QString());

    // Written with "image/jpeg"; the block header is type 6 and the body's length.
    const QByteArray body = pictureBody(4, "image/jpeg", "Rückseite", data, 640, 480, 24);
    EXPECT_EQ(picture->Body(), body);
    EXPECT_EQ(picture->GetFrameSize(), body.size());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    tag.SavePicturesToStream(out);
    // The block header is type 6 with no last flag, then a 24-bit length with the most significant
    // byte first; for 256 bytes it reads 06 00 01 00. Only the two low length bytes are computed
    // here, which is enough while the body stays under 64 KiB.
    EXPECT_EQ(out.data(), QByteArray("\x06\x00", 2) + char(body.size() >> 8) + char(body.size()) + body);

    // Pictures stand beside the comments: no comment is counted for them.
    EXPECT_EQ(tag.PacketBody(), packet({}, ""));

    // Bodies whose lengths run past them are not pictures.
    const QByteArray cases[] = {
        QByteArray(),
        be32(3),
        be32(3) + be32(100) + "image/png",
        be32(3) + be32(9) + "image/png" + be32(0xFFFFFFFFu),
        pictureBody(3, "image/png", "", "data").chopped(1),
        pictureBody(3, "image/png", "", "data").left(40),
    };
    // Every length field is checked against the bytes left: an empty body, a type alone, a MIME
    // length of 100 over 9 bytes, a description length of 4 G, one data byte missing, and the
    // 45-byte body cut to 40. None of them is added to the tag, and none makes a lone picture
    // exist.
    for (const QByteArray &bad : cases) {
        EXPECT_FALSE(tag.LoadPicture(bad)) << bad.toHex().constData();
        TFLACPicture lone;
        EXPECT_FALSE(lone.LoadFromBody(bad));
        EXPECT_FALSE(lone.Exists());
    }
    // The failed loads left the one picture that was there before.
    EXPECT_EQ(tag.VorbisIterator()->APICCount(), 1);

    // From a stream at offsets, as the FLAC reader finds them; a bad offset is left out.
    QByteArray file = "fLaC" + body + pictureBody(3, "image/png", "", "png");
    QBuffer stream(&file);
    stream.open(QIODevice::ReadOnly);
    TVexaAudioFileVorbisCommentTag fromFile;
    // Offsets 4 and 4 + 256 = 260 are the two bodies. file.size() - 2 leaves too few bytes and -1
    // lies outside the stream, so both of those are skipped.
    fromFile.LoadPictures(stream, {4, 4 + body.size(), file.size() - 2, -1});
    ASSERT_EQ(fromFile.VorbisIterator()->APICCount(), 2);
    EXPECT_EQ(fromFile.VorbisIterator()->APIC(1)->Offset(), 4 + body.size());
    // The PNG, type 3, is the second picture loaded, so its index is 1; no picture has type -1.
    EXPECT_EQ(fromFile.VorbisIterator()->FindAPICIndexForType(3), 1);
    EXPECT_EQ(fromFile.VorbisIterator()->FindAPICIndexForType(-1), -1);

    // A block holds at most 16 MiB - 1 bytes.
    TFLACPicture huge;
    // 16 MiB is 16,777,216 bytes, one more than a 24-bit length can hold, even before the other
    // fields of the body.
    huge.SetPictureData(QByteArray(16 * 1024 * 1024, 'h'));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // Saving throws before writing anything, so no partial block reaches the stream.
    EXPECT_THROW(huge.SaveToStream(sink), EVexaAudioFile);
    EXPECT_TRUE(sink.data().isEmpty());
}

TEST(VorbisCommentPicture, PicturesFromID3v2FramesGetTheirDimensions)
{
    const struct {
        const char *name;
        QByteArray mime;
        QByteArray data;
        quint32 width, height, depth;
    } cases[] = {
        {"PNG, RGB", "image/png", pngHeader(300, 200, 8, 2), 300, 200, 24},
        {"PNG, RGBA", "image/png", pngHeader(300, 200, 8, 6), 300, 200, 32},
        {"PNG, palette", "image/png", pngHeader(16, 16, 8, 3), 16, 16, 8},
        {"PNG, 1-bit greyscale", "image/png", pngHeader(16, 16, 1, 0), 16, 16, 1},
        {"PNG, 16-bit RGB", "image/png", pngHeader(16, 16, 16, 2), 16, 16, 0},
        {"PNG, cut off", "image/png", pngHeader(16, 16, 8, 2).left(20), 0, 0, 0},
        {"JPEG, colour", "image/jpeg", jpegHeader(640, 480, 3), 640, 480, 24},
        {"JPEG named jpg, greyscale", "image/jpg", jpegHeader(64, 48, 1), 64, 48, 8},
        {"JPEG, CMYK", "image/jpeg", jpegHeader(64, 48, 4), 64, 48, 0},
        {"JPEG, cut inside its frame header", "image/jpeg", jpegHeader(64, 48, 3).left(25), 0, 0, 0},
        {"JPEG, a segment longer than the file", "image/jpeg", QByteArray("\xFF\xD8\xFF\xE1\x7F\xFF", 6), 0, 0, 0},
        {"BMP, 24 bits", "image/bmp", bmpHeader(40, 33, -22, 24), 33, 22, 24},
        {"BMP, 16 bits 5-5-5", "image/bitmap", bmpHeader(40, 8, 8, 16), 8, 8, 15},
        {"BMP, 16 bits 5-6-5", "image/bmp", bmpHeader(40, 8, 8, 16, 3, 0x07E0), 8, 8, 16},
        {"BMP, core header", "image/bmp", bmpHeader(12, 5, 7, 4), 5, 7, 4},
        {"BMP, cut off", "image/bmp", QByteArray("BM\0\0", 4), 0, 0, 0},
        {"GIF", "image/gif", QByteArray("GIF89a\x10\x00\x10\x00", 10), 0, 0, 0},
        {"garbage named PNG", "image/png", QByteArray("not a picture"), 0, 0, 0},
    };
    // The expected depth is 24 bits for 8-bit RGB PNG, 32 for RGBA, the bit depth for palette and
    // greyscale, and 0 for 16-bit RGB. JPEG gives 8 bits per component for one or three components
    // and 0 for four. BMP gives its bit count, with 16 read as 15 or as 16 as described above. Cut
    // files, GIF and garbage give zeros.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFileVorbisCommentTag tag;
        // A picture of another size is replaced: its dimensions go with it.
        tag.PutPictureFromAPIC(*apic(3, "image/png", pngHeader(999, 999, 8, 2)));
        tag.PutPictureFromAPIC(*apic(3, c.mime, c.data, QStringLiteral("desc")));
        ASSERT_EQ(tag.VorbisIterator()->APICCount(), 1);
        const TFLACPicture *picture = tag.VorbisIterator()->APIC(0);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        EXPECT_EQ(picture->ColorDepth(), c.depth);
        EXPECT_EQ(picture->ColorsUsed(), 0u);
        // "image/jpg" is stored as "image/jpeg"; every other MIME is kept as given.
        EXPECT_EQ(picture->MIME(), c.mime == "image/jpg" ? QByteArray("image/jpeg") : c.mime);
        EXPECT_EQ(picture->PictureData(), c.data);
    }
    // Another type is appended.
    TVexaAudioFileVorbisCommentTag tag;
    // Type 4 differs from type 3, so the second picture is added rather than replacing the first.
    tag.PutPictureFromAPIC(*apic(3, "image/png", pngHeader(1, 1, 8, 2)));
    tag.PutPictureFromAPIC(*apic(4, "image/png", pngHeader(1, 1, 8, 2)));
    EXPECT_EQ(tag.VorbisIterator()->APICCount(), 2);
}

// Pictures as ffmpeg writes them.
TEST(VorbisCommentPicture, DimensionsOfPicturesMadeByFfmpeg)
{
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    const struct {
        const char *ext, *pixelFormat, *mime;
        quint32 depth;
    } cases[] = {
        {"png", "rgb24", "image/png", 24},    {"png", "rgba", "image/png", 32},      {"png", "gray", "image/png", 8},
        {"png", "pal8", "image/png", 8},      {"jpg", "yuvj420p", "image/jpeg", 24}, {"bmp", "bgr24", "image/bmp", 24},
        {"bmp", "rgb555le", "image/bmp", 15}, {"bmp", "rgb565le", "image/bmp", 16},  {"bmp", "pal8", "image/bmp", 8},
        {"bmp", "bgra", "image/bmp", 32},     {"bmp", "monob", "image/bmp", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + c.pixelFormat);
        const QString file = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(c.pixelFormat), c.ext));
        // A single 40×30 frame in each pixel format; the expected depth follows the format, for
        // example 15 for rgb555le and 1 for monob.
        const testsupport::ToolResult made = testsupport::run(
            QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=c=red:size=40x30", "-frames:v", "1",
                                       "-pix_fmt", c.pixelFormat, "-f", "image2", "-y", file});
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
        TFLACPicture picture;
        picture.AssignFromAPIC(*apic(3, c.mime, fixtures::readFile(file)));
        EXPECT_EQ(picture.Width(), 40u);
        EXPECT_EQ(picture.Height(), 30u);
        EXPECT_EQ(picture.ColorDepth(), c.depth);
    }
}

TEST(VorbisCommentPicture, PicturesAreSavedOnlyIntoTheFolderGiven)
{
    QTemporaryDir dir;
    TVexaAudioFileVorbisCommentTag tag;
    // The three pictures have no description, a description with parent-folder steps, and a MIME
    // type with no known extension.
    tag.AddPictureFromAPIC(*apic(3, "image/jpeg", jpegHeader(1, 1, 3)));
    tag.AddPictureFromAPIC(*apic(4, "image/png", pngHeader(1, 1, 8, 2), QStringLiteral("../../evil/name")));
    tag.AddPictureFromAPIC(*apic(5, "application/octet-stream", "raw"));
    const TVorbisCommentTagIterator *pictures = tag.VorbisIterator();
    // Index 0 appears as "Index 1" in the name, and the JPEG MIME gives ".jpg".
    const QString unnamed = pictures->APIC(0)->SavePictureToFilename(dir.path(), 0, false, false, {});
    EXPECT_EQ(QFileInfo(unnamed).fileName(), QStringLiteral("No Description. (Index 1).jpg"));
    EXPECT_EQ(fixtures::readFile(unnamed), jpegHeader(1, 1, 3));
    const QString first = pictures->APIC(1)->SavePictureToFilename(dir.path(), 1, true, false, QStringLiteral("p_"));
    // Saving the same picture twice under the same name does not overwrite the first file: the
    // second name gains "Copy of " after the prefix.
    const QString second = pictures->APIC(1)->SavePictureToFilename(dir.path(), 1, true, false, QStringLiteral("p_"));
    // Despite the "../" steps in the description, the file lands in the given folder; the path
    // characters in the name are replaced.
    EXPECT_EQ(QFileInfo(first).dir(), QDir(dir.path()));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("p_____evil_name.png"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("p_Copy of ____evil_name.png"));
    const QString guid = pictures->APIC(2)->SavePictureToFilename(dir.path(), 2, false, true, {});
    // A type without an extension: the name is the GUID alone.
    EXPECT_FALSE(QFileInfo(guid).fileName().startsWith(QLatin1String("No Description")));
    EXPECT_FALSE(QFileInfo(guid).fileName().contains(QLatin1Char('.')));
    EXPECT_EQ(fixtures::readFile(guid), QByteArray("raw"));
    // Four files: the unnamed one, the named one, its copy and the GUID-named one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(VorbisCommentTag, PutCopyOfReplacesCommentsAndAppendsPictures)
{
    TVexaAudioFileVorbisCommentTag source;
    ASSERT_TRUE(source.LoadFromPacket(packet({"REPLAYGAIN_TRACK_GAIN=-1 dB", "WEIRD=x"})));
    ASSERT_TRUE(source.LoadPicture(pictureBody(3, "image/png", "", "p")));
    TVexaAudioFileVorbisCommentTag target;
    target.SetContentByKey("TITLE", QStringLiteral("T"));
    // A lowercase replay gain key in the target shows that the source's comment replaces it
    // regardless of case.
    target.SetContentByKey("replaygain_track_gain", QStringLiteral("+2 dB"));
    // TagList also holds the source's picture, so this loop copies it too.
    for (const TVexaAbstractTagField *field : source.TagList())
        target.PutCopyOf(*field);
    // The replay gain comment takes the source's spelling and value, and WEIRD, which the target
    // lacked, is added.
    EXPECT_EQ(comments(target), QStringLiteral("TITLE=T|REPLAYGAIN_TRACK_GAIN=-1 dB|WEIRD=x"));
    ASSERT_EQ(target.VorbisIterator()->APICCount(), 1);
    // The picture is a new object with an equal body, not a shared pointer.
    EXPECT_NE(target.VorbisIterator()->APIC(0), source.VorbisIterator()->APIC(0));
    EXPECT_EQ(target.VorbisIterator()->APIC(0)->Body(), source.VorbisIterator()->APIC(0)->Body());
}

TEST(VorbisCommentProperties, EachPropertyReadsItsKeysInOrder)
{
    // A property, one of its keys and the value it gives.
    const struct {
        TVexaTagProperty property;
        const char *key;
        const char *value;
    } texts[] = {
        {tpArtist, "ARTIST", "A"},
        {tpTitle, "title", "T"},
        {tpAlbumArtist, "ALBUM ARTIST", "AA"},
        {tpAlbumArtist, "WM/ALBUMARTIST", "AA"},
        {tpRemix, "INTERPRETED, REMIXED, OR OTHERWISE MODIFIED BY", "R"},
        {tpArtistSortOrder, "ARTISTSORTORDER", "S"},
        {tpAlbumArtistSortOrder, "ALBUMARTISTSORTORDER", "S"},
        {tpEncodedBy, "ENCODED BY", "E"},
        {tpPublisher, "PUBLISHER", "P"},
        {tpStudio, "LOCATION", "L"},
        {tpMedia, "SOURCE", "CD"},
        {tpCatalogNumber, "CATALOG NUMBER", "C1"},
        {tpInitialKey, "INITIALKEY", "Am"},
        {tpPUID, "MUSICIP_PUID", "id"},
        {tpAlbumID, "Dunmo_ALBUM_GUID", "guid"},
        {tpCustomTagField3, "Dunmo_CUSTOM_3", " c "},
        {tpCommercialURL, "COMMERCIALURL", "http://c"},
        {tpMultipleArtists, "Dunmo_MULTIPLE_ARTISTS", "M"},
        {tpFeaturedArtist, "Dunmo_FEAT_ARTIST", "feat.|F"},
        {tpBPM, "BPM", "120"},
        {tpTIPL, "INVOLVEDPEOPLES", "producer\1P\1mix\1M"},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.key);
        TVexaAudioFileVorbisCommentTag tag;
        // QChar(1) becomes NUL in the value that is set and CRLF in the expected text, so the
        // NUL-separated TIPL items read back one per line.
        tag.SetContentByKey(t.key, QString::fromUtf8(t.value).replace(QChar(1), QChar(0)));
        const QString expected = QString::fromUtf8(t.value).replace(QChar(1), QStringLiteral("\r\n"));
        EXPECT_EQ(tag.PropertyGetter()->GetText(t.property), expected);
        // Keys lists every key a property reads; the key set here must be among them, compared
        // regardless of case.
        const QByteArrayList keys = TVexaAudioFileVorbisCommentPropertyGetter::Keys(t.property);
        EXPECT_TRUE(std::any_of(keys.cbegin(), keys.cend(),
                                [&](const QByteArray &AKey) { return AKey.compare(t.key, Qt::CaseInsensitive) == 0; }));
    }

    // The first key with a value wins; an empty comment does not count.
    TVexaAudioFileVorbisCommentTag tag;
    ASSERT_TRUE(tag.LoadFromPacket(
        packet({"WM/ALBUMARTIST=last", "ALBUMARTIST=second", "ALBUM ARTIST=", "ORGANIZATION=org", "TRACKNUMBER=3/12",
                "DISCNUMBER=/2", "Dunmo_OBSCURE=x", "Dunmo_RELEASE_TYPE=2", "Dunmo_QUALITY=good", "DATE=2001-05-17",
                "Dunmo_ORIGINAL_DATE=1970", "Dunmo_TAGGING_TIME=bad"})));
    const TVexaAudioFileAbstractPropertyGetter *getter = tag.PropertyGetter();
    // ALBUMARTIST wins over WM/ALBUMARTIST even though that comes first in the packet, so the
    // getter follows its own key order, not the packet's; the empty ALBUM ARTIST is passed over.
    EXPECT_EQ(getter->GetText(tpAlbumArtist), QStringLiteral("second"));
    EXPECT_EQ(getter->GetText(tpPublisher), QStringLiteral("org"));
    const struct {
        TVexaTagProperty property;
        qint32 value;
    } numbers[] = {
        {tpCurrentTrack, 3}, {tpTotalTrack, 12}, {tpCurrentCD, -1}, {tpTotalCD, -1},
        {tpObscure, -1},     {tpReleaseType, 2}, {tpQuality, 0},    {tpRating, 0},
    };
    // TRACKNUMBER=3/12 splits into 3 and 12. DISCNUMBER=/2 gives -1 for both parts, as the text
    // Obscure value does. The text quality reads as 0, and the absent rating also reads as 0.
    for (const auto &n : numbers)
        EXPECT_EQ(getter->GetNumber(n.property), n.value) << TVexaTagPropertyTable::Row(n.property).Name;
    // DATE=2001-05-17 parses to day 17; the unparsable tagging time and the absent release date
    // are empty.
    EXPECT_EQ(getter->GetDate(tpRecordingDate).Day, 17);
    EXPECT_EQ(getter->GetDate(tpOriginalRecordingDate).Year, 1970);
    EXPECT_TRUE(getter->GetDate(tpTaggingTime).IsEmpty());
    EXPECT_TRUE(getter->GetDate(tpReleaseDate).IsEmpty());
    EXPECT_EQ(getter->GetText(tpComment), QString());
}

TEST(VorbisCommentStrComments, ConvertsTheCommentsOfLibvorbis)
{
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add(&vc, "TITLE=Grüße €");
    vorbis_comment_add(&vc, "bad~key=x");
    vorbis_comment_add(&vc, "no equals");
    // A key with a blank in it, and an empty value.
    vorbis_comment_add(&vc, "A B=");
    const struct {
        TStrCommentMode mode;
        const char *values[4];
    } modes[] = {
        {cmUTF8, {"Grüße €", "bad~key=x", "no equals", ""}},
        {cmANSI, {"Grüße ?", "bad~key=x", "no equals", ""}},
        {cmOEM, {"Grüße ?", "bad~key=x", "no equals", ""}},
        {cmASCII, {"Gr????e ???", "bad~key=x", "no equals", ""}},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        // UTF-8 mode keeps the text as it is; ANSI and OEM turn € into "?"; ASCII turns each
        // non-ASCII byte into "?", so ü and ß become two each and € becomes three.
        TStrComments list(vc, m.mode);
        ASSERT_EQ(list.size(), 4);
        const char *names[] = {"TITLE", "", "", "A B"};
        for (int i = 0; i < 4; ++i) {
            // A comment without "=", or with "~" in its key, gets an empty Name and its whole text
            // as Value; a key containing a blank is kept.
            EXPECT_EQ(list.at(i).Name, QLatin1String(names[i]));
            EXPECT_EQ(list.at(i).Value, QString::fromUtf8(m.values[i]));
        }
        EXPECT_EQ(list.at(0).FullStr, QStringLiteral("TITLE=") + list.at(0).Value);
        EXPECT_EQ(list.at(1).FullStr, QStringLiteral("bad~key=x"));
        // FreeComments empties the list; vc itself is cleared once, after the loop.
        list.FreeComments();
        EXPECT_TRUE(list.isEmpty());
    }
    vorbis_comment_clear(&vc);
}

// A comment packet larger than an Ogg page: the stream reader sees page
// headers inside it, the Ogg reader reassembles it.
TEST(VorbisCommentFiles, CommentPacketsSpanningOggPages)
{
    for (const char *tool : {"oggenc", "vorbiscomment"})
        if (!testsupport::haveTool(QLatin1String(tool)))
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString ogg = dir.filePath(QStringLiteral("tone.ogg"));
    ASSERT_TRUE(testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 1.0), 44100, 2));
    ASSERT_EQ(testsupport::run(QStringLiteral("oggenc"), {"-Q", "-o", ogg, wav}).exitCode, 0);
    // 70,000 bytes exceed the 65,025-byte payload of one Ogg page (255 segments of 255 bytes), so
    // the comment packet spans several pages.
    const QString big(70000, QLatin1Char('b'));
    const QString tags = dir.filePath(QStringLiteral("tags.txt"));
    ASSERT_TRUE(fixtures::writeFile(
        tags, QStringLiteral("TITLE=Grüße\nartist=A\nARTIST=B\nRATING=2\nBIG=%1\n").arg(big).toUtf8()));
    ASSERT_EQ(testsupport::run(QStringLiteral("vorbiscomment"), {"-w", "-c", tags, ogg}).exitCode, 0);

    const QByteArray file = fixtures::readFile(ogg);
    // The index is above 0 because an Ogg page header comes before the packet.
    const qsizetype header = file.indexOf("\x03vorbis");
    ASSERT_GT(header, 0);
    QBuffer stream;
    stream.setData(file);
    stream.open(QIODevice::ReadOnly);
    TVexaAudioFileVorbisCommentTag tag;
    // Reading straight from the stream past the 7-byte prefix takes the page headers inside the
    // packet for comment bytes, so the tag notes the segments and BIG does not come out whole.
    tag.LoadFromStream(stream, ogg, header + 7, soBeginning);
    EXPECT_TRUE(tag.Exists());
    EXPECT_TRUE(tag.ContainsOggSegments());
    EXPECT_NE(tag.GetContentByKey("BIG"), big);

    // Reading through the Ogg pages joins the packet, so BIG is whole.
    ASSERT_TRUE(tag.LoadVorbisTagsFromOggFile(ogg));
    EXPECT_FALSE(tag.ContainsOggSegments());
    EXPECT_EQ(tag.GetContentByKey("BIG"), big);
    EXPECT_EQ(tag.GetContentByKey("TITLE"), QStringLiteral("Grüße"));
    // artist and ARTIST merge under the first spelling, and lookup ignores case.
    EXPECT_EQ(tag.GetContentByKey("ARTIST"), QStringLiteral("A;B"));
    // RATING=2 on its own gives 102 on the byte scale.
    EXPECT_EQ(tag.PropertyGetter()->GetNumber(tpRating), 102);
    EXPECT_TRUE(tag.VendorName().startsWith(QStringLiteral("Xiph.Org libVorbis")));

    // Not an Ogg Vorbis file: nothing is read.
    EXPECT_FALSE(tag.LoadVorbisTagsFromOggFile(wav));
    EXPECT_TRUE(tag.TagList().isEmpty());
    EXPECT_FALSE(tag.LoadVorbisTagsFromOggFile(dir.filePath(QStringLiteral("missing.ogg"))));
}

// Comment and picture blocks we write, put into a FLAC file made by flac,
// read right in metaflac; and what metaflac wrote reads right here.
TEST(VorbisCommentFiles, FlacBlocksAgainstMetaflac)
{
    for (const char *tool : {"flac", "metaflac", "ffmpeg"})
        if (!testsupport::haveTool(QLatin1String(tool)))
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString flac = dir.filePath(QStringLiteral("tone.flac"));
    const QString png = dir.filePath(QStringLiteral("cover.png"));
    const QString jpg = dir.filePath(QStringLiteral("back.jpg"));
    ASSERT_TRUE(testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 0.5), 44100, 2));
    ASSERT_EQ(testsupport::run(QStringLiteral("flac"), {"-s", "-f", "-o", flac, wav}).exitCode, 0);
    ASSERT_EQ(testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=size=40x30",
                                                          "-frames:v", "1", "-f", "image2", "-y", png})
                  .exitCode,
              0);
    ASSERT_EQ(testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "color=size=40x30",
                                                          "-frames:v", "1", "-f", "image2", "-y", jpg})
                  .exitCode,
              0);
    // metaflac writes the comments and a type-3 picture with the description "Front".
    ASSERT_EQ(
        testsupport::run(QStringLiteral("metaflac"),
                         {"--set-tag=TITLE=Grüße – 日本", "--set-tag=Dunmo_RATING=5", "--set-tag=genre=Pop",
                          "--set-tag=GENRE=Rock", QStringLiteral("--import-picture-from=3||Front||%1").arg(png), flac})
            .exitCode,
        0);

    TFlacFile blocks;
    ASSERT_TRUE(blocks.Parse(fixtures::readFile(flac)));
    ASSERT_EQ(blocks.Bodies(4).size(), 1);
    ASSERT_EQ(blocks.Bodies(6).size(), 1);
    TVexaAudioFileVorbisCommentTag tag;
    // Block type 4 is the comment packet and type 6 the picture body.
    ASSERT_TRUE(tag.LoadFromPacket(blocks.Bodies(4).at(0)));
    ASSERT_TRUE(tag.LoadPicture(blocks.Bodies(6).at(0)));
    // The prefixed rating of 5 stars reads as 255, and genre and GENRE merge under the first
    // spelling.
    EXPECT_EQ(comments(tag), QStringLiteral("TITLE=Grüße – 日本|Dunmo_RATING=255|genre=Pop;Rock"));
    EXPECT_TRUE(tag.VendorName().startsWith(QStringLiteral("reference libFLAC")));
    const TFLACPicture *picture = tag.VorbisIterator()->APIC(0);
    EXPECT_EQ(picture->Description(), QStringLiteral("Front"));
    EXPECT_EQ(picture->MIME(), QByteArray("image/png"));
    EXPECT_EQ(picture->PictureData(), fixtures::readFile(png));
    EXPECT_EQ(picture->Width(), 40u);
    EXPECT_EQ(picture->Height(), 30u);
    // The picture body written here equals metaflac's byte for byte.
    EXPECT_EQ(picture->Body(), blocks.Bodies(6).at(0));

    // Our blocks in place of metaflac's.
    tag.SetContentByKey("ALBUM", QStringLiteral("Album ü"));
    // An empty value removes genre from what is written.
    tag.SetContentByKey("genre", QString());
    // Given as "image/jpg"; metaflac's listing below checks that image/jpeg is what gets written.
    tag.AddPictureFromAPIC(*apic(4, "image/jpg", fixtures::readFile(jpg), QStringLiteral("Back")));
    tag.SetIsFLAC(true);
    QBuffer commentBlock;
    commentBlock.open(QIODevice::WriteOnly);
    tag.SaveToStream(commentBlock);
    QBuffer pictureBlocks;
    pictureBlocks.open(QIODevice::WriteOnly);
    tag.SavePicturesToStream(pictureBlocks);
    // Only our comment block and picture blocks remain; metaflac's picture and any other
    // non-STREAMINFO blocks are dropped.
    blocks.Blocks = {{4, commentBlock.data()}};
    // Each picture block: header (type 6, length) then body.
    const QByteArray written = pictureBlocks.data();
    // Splits the written picture stream at its block headers; the mask keeps the 24-bit length,
    // and the loop stops when fewer than 4 bytes remain.
    for (qsizetype pos = 0; pos + 4 <= written.size();) {
        const qsizetype length = qsizetype(qFromBigEndian<quint32>(written.constData() + pos) & 0xFFFFFF);
        EXPECT_EQ(written.at(pos), '\x06');
        blocks.Blocks.append({6, written.mid(pos + 4, length)});
        pos += 4 + length;
    }
    // The comment block plus two pictures.
    ASSERT_EQ(blocks.Blocks.size(), 3);
    ASSERT_TRUE(fixtures::writeFile(flac, blocks.Build()));

    // --no-utf8-convert prints the raw UTF-8; genre is gone and ALBUM follows the comments that
    // were read.
    EXPECT_EQ(toolText(QStringLiteral("metaflac"), {"--no-utf8-convert", "--export-tags-to=-", flac}),
              QStringLiteral("TITLE=Grüße – 日本\nDunmo_RATING=255\nALBUM=Album ü\n"));
    const QString list = toolText(QStringLiteral("metaflac"), {"--list", "--block-type=PICTURE", flac});
    EXPECT_TRUE(list.contains(QStringLiteral("MIME type: image/jpeg"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("description: Back")));
    // Both pictures are 40 pixels wide, so the width line appears twice.
    EXPECT_EQ(list.count(QStringLiteral("width: 40")), 2);
    const QString exported = dir.filePath(QStringLiteral("back.bin"));
    // Block numbers count STREAMINFO as 0, then the comment block as 1, the PNG as 2 and the JPEG
    // as 3.
    ASSERT_EQ(testsupport::run(QStringLiteral("metaflac"),
                               {"--block-number=3", QStringLiteral("--export-picture-to=%1").arg(exported), flac})
                  .exitCode,
              0);
    EXPECT_EQ(fixtures::readFile(exported), fixtures::readFile(jpg));
    // The audio is intact.
    EXPECT_EQ(testsupport::run(QStringLiteral("flac"), {"-t", "-s", flac}).exitCode, 0);
}

// The FLAC and Ogg files of the shared corpus: every comment block and picture
// reads without fault, what metaflac and vorbiscomment list is found here, and
// what we write reads back the same.
TEST(VorbisCommentFiles, CorpusFiles)
{
    const QString corpus = testsupport::corpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << "the shared corpus is not there";
    const QStringList files =
        QDir(corpus + QStringLiteral("/taglib")).entryList({"*.flac", "*.ogg", "*.oga"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus holds no FLAC or Ogg files";
    // Without both tools, only reading and the round trips are checked.
    const bool tools =
        testsupport::haveTool(QStringLiteral("metaflac")) && testsupport::haveTool(QStringLiteral("vorbiscomment"));
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpus + QStringLiteral("/taglib/") + name;
        const QByteArray file = fixtures::readFile(path);
        TVexaAudioFileVorbisCommentTag tag;
        QString listed;
        if (name.endsWith(QLatin1String(".flac"))) {
            TFlacFile blocks;
            // Files that do not parse or have no comment block are skipped.
            if (!blocks.Parse(file) || blocks.Bodies(4).isEmpty())
                continue;
            EXPECT_TRUE(tag.LoadFromPacket(blocks.Bodies(4).at(0)));
            for (const QByteArray &body : blocks.Bodies(6))
                EXPECT_TRUE(tag.LoadPicture(body));
            if (tools)
                listed = toolText(QStringLiteral("metaflac"), {"--no-utf8-convert", "--export-tags-to=-", path});
        } else {
            // Ogg files without a Vorbis comment header are skipped.
            const qsizetype header = file.indexOf("\x03vorbis");
            if (header < 0)
                continue;
            QBuffer stream;
            stream.setData(file);
            stream.open(QIODevice::ReadOnly);
            tag.LoadFromStream(stream, path, header + 7, soBeginning);
            // The file is read again through the Ogg pages only when the direct read met page
            // headers.
            if (tag.ContainsOggSegments())
                tag.LoadVorbisTagsFromOggFile(path);
            if (tools && tag.Exists())
                listed = toolText(QStringLiteral("vorbiscomment"), {"-l", "-R", path});
        }
        for (const QString &line : listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Lines without "=", or with nothing before it, are not comments.
            if (equals <= 0)
                continue;
            // The listed key goes through the same normalisation as reading, so older names match
            // the renamed comments.
            const QByteArray key = TVexaVorbisCommentField::NormalizeKey(line.left(equals).trimmed().toLatin1());
            // Rating comments are skipped because reading rewrites their values onto the byte
            // scale.
            if (key.compare("Dunmo_RATING", Qt::CaseInsensitive) == 0 ||
                key.compare("RATING", Qt::CaseInsensitive) == 0)
                continue;
            // Merged values are joined by ";", so wrapping both sides in ";" checks that the
            // listed value is one whole element rather than part of one.
            const QString merged = QLatin1Char(';') + tag.GetContentByKey(key) + QLatin1Char(';');
            EXPECT_TRUE(merged.contains(QLatin1Char(';') + line.mid(equals + 1) + QLatin1Char(';')))
                << line.toStdString();
        }
        TVexaAudioFileVorbisCommentTag again;
        // The packet written from each file must read back and then write the same bytes.
        EXPECT_TRUE(again.LoadFromPacket(tag.PacketBody()));
        EXPECT_EQ(again.PacketBody(), tag.PacketBody());
        // Every picture body must load into a lone picture that writes an equal body.
        for (qsizetype i = 0; i < tag.VorbisIterator()->APICCount(); ++i) {
            TFLACPicture copy;
            EXPECT_TRUE(copy.LoadFromBody(tag.VorbisIterator()->APIC(i)->Body()));
            EXPECT_EQ(copy.Body(), tag.VorbisIterator()->APIC(i)->Body());
        }
    }
}
