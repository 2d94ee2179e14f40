// The Ogg Vorbis reader, comment editor and comment writer: properties against
// ffprobe, comment packets spanning pages against vorbiscomment, rewritten
// files checked packet by packet with libogg and against ogginfo and ffmpeg,
// refusals, damaged files and the real-world files of the corpus.
#include "testsupport.h"

#include "audiofile/ogg/oggvorbiscommenteditor.h"
#include "audiofile/ogg/removeoggvorbistagshelper.h"
#include "audiofile/ogg/vexaaudiofileoggvorbisfile.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstring>
#include <map>

using namespace testsupport;

namespace {

// Returns an empty array both when the file cannot be opened and when it is empty; the tests treat
// the two alike.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; WriteOnly truncates an existing file
// first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Four bytes little-endian, as Vorbis comment headers store lengths and counts; 2502 gives C6 09
// 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A whole comment packet: vendor, comments, framing byte.
QByteArray commentPacket(const QByteArray &vendor, const QList<QByteArray> &comments)
{
    // Packet type 3 and "vorbis", then the vendor's length and bytes, then the number of comments,
    // then each comment as a 32-bit length and its bytes. The framing byte 1 closes the packet.
    QByteArray packet =
        QByteArrayLiteral("\x03vorbis") + le32(quint32(vendor.size())) + vendor + le32(quint32(comments.size()));
    for (const QByteArray &comment : comments)
        packet += le32(quint32(comment.size())) + comment;
    return packet + '\x01';
}

// A comment packet of about ASize bytes: a title and one long comment.
QByteArray commentPacketOfSize(int size, const QByteArray &title)
{
    // The same packet with an empty COMMENT measures the fixed part, so the filler makes the total
    // exactly size. For title "Mux" the fixed part is 52 bytes, and 70000 asks for 69,948 'c's.
    // qMax keeps at least one filler byte, so a size under the fixed part yields a packet larger
    // than asked.
    const QByteArray base = commentPacket("test vendor", {"TITLE=" + title, "COMMENT="});
    return commentPacket("test vendor",
                         {"TITLE=" + title, "COMMENT=" + QByteArray(qMax(1, size - int(base.size())), 'c')});
}

// An ID3v2.3 tag holding only padding, as bytes in front of a stream.
QByteArray id3v2Prefix()
{
    // An ID3v2 header with version 3.0, no flags and a synchsafe size of 1000, then 1000 zero
    // bytes: 1010 bytes in all, the ID3v2Size the reader is expected to report for this prefix.
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += QByteArray("\x00\x00\x07\x68", 4); // synchsafe 1000
    return tag + QByteArray(1000, '\0');
}

// An Ogg Vorbis file made by oggenc from a tone; empty when that fails.
QString encodeOgg(const QString &dir, const QString &name, int rate, int channels, double seconds, int seed = 0)
{
    // The WAV is written next to the Ogg file and removed after encoding. oggenc runs quietly (-Q)
    // at quality 0, and the seed is passed on to tonePcm.
    const QString wav = dir + QLatin1Char('/') + name + QStringLiteral(".wav");
    const QString ogg = dir + QLatin1Char('/') + name + QStringLiteral(".ogg");
    if (!writeWav(wav, tonePcm(rate, channels, seconds, seed), rate, channels))
        return {};
    const ToolResult r = run(QStringLiteral("oggenc"), {QStringLiteral("-Q"), QStringLiteral("-q"), QStringLiteral("0"),
                                                        QStringLiteral("-o"), ogg, wav});
    QFile::remove(wav);
    // An empty path tells the caller that writing the WAV or encoding failed.
    return r.exitCode == 0 ? ogg : QString();
}

// --- The file seen through libogg ---------------------------------------------

struct PageInfo {
    // The whole page as libogg found it, header then body, so it can be copied or compared byte
    // for byte.
    QByteArray bytes;
    quint32 serial = 0;
    quint32 sequence = 0;
    // The page's granule position as stored; by the Ogg rules it is -1 when no packet ends on the
    // page.
    qint64 granule = 0;
    // Set when the page's first packet carries on from the page before.
    bool continued = false;
    int packetsBefore = 0; // packets of its stream that ended on earlier pages
};

// One logical stream: its packets in order with their granule positions, and its pages.
struct StreamDump {
    quint32 serial = 0;
    QList<QByteArray> packets;
    QList<qint64> granules; // each packet's granule position as libogg hands it out
    QList<PageInfo> pages;
    // Set when libogg reports a gap in the packet sequence, such as a missing or damaged page.
    bool hole = false;
};

struct OggDump {
    qint64 otherBytes = 0; // bytes that are no valid page
    QList<PageInfo> pages;
    QList<StreamDump> streams;
    // Linear search by serial. The pointer points into streams and stays valid only until that
    // list grows.
    StreamDump *stream(quint32 serial)
    {
        for (StreamDump &s : streams)
            if (s.serial == serial)
                return &s;
        return nullptr;
    }
    // The const overload reuses the non-const search.
    const StreamDump *stream(quint32 serial) const { return const_cast<OggDump *>(this)->stream(serial); }
};

OggDump dumpOgg(const QByteArray &data)
{
    OggDump dump;
    ogg_sync_state sync;
    // All bytes go into the sync state at once, so pageseek returns 0 only once the data is used
    // up, which ends the loop.
    ogg_sync_init(&sync);
    char *buffer = ogg_sync_buffer(&sync, long(data.size()));
    std::memcpy(buffer, data.constData(), size_t(data.size()));
    ogg_sync_wrote(&sync, long(data.size()));
    std::map<quint32, ogg_stream_state> states;
    ogg_page page;
    for (long r; (r = ogg_sync_pageseek(&sync, &page)) != 0;) {
        // A negative result is the number of bytes skipped while looking for the next page, such
        // as garbage or a page whose checksum fails.
        if (r < 0) {
            dump.otherBytes += -r;
            continue;
        }
        const auto serial = quint32(ogg_page_serialno(&page));
        // The first page of a new serial sets up its libogg stream state and its dump entry, so
        // streams appear in the order of their first pages. std::map keeps each state at a fixed
        // address while others are added.
        if (!states.count(serial)) {
            ogg_stream_init(&states[serial], int(serial));
            dump.streams.append(StreamDump{serial, {}, {}, {}, false});
        }
        StreamDump &stream = *dump.stream(serial);
        PageInfo info;
        info.bytes = QByteArray(reinterpret_cast<const char *>(page.header), page.header_len) +
                     QByteArray(reinterpret_cast<const char *>(page.body), page.body_len);
        info.serial = serial;
        info.sequence = quint32(ogg_page_pageno(&page));
        info.granule = ogg_page_granulepos(&page);
        info.continued = ogg_page_continued(&page);
        // Taken before the page is fed in, so it counts only the packets that earlier pages
        // completed.
        info.packetsBefore = int(stream.packets.size());
        stream.pages.append(info);
        dump.pages.append(info);
        ogg_stream_pagein(&states[serial], &page);
        ogg_packet packet;
        // Every packet this page completes is taken out now; a negative result marks a hole and is
        // skipped.
        for (int p; (p = ogg_stream_packetout(&states[serial], &packet)) != 0;) {
            if (p < 0) {
                stream.hole = true;
                continue;
            }
            stream.packets.append(QByteArray(reinterpret_cast<const char *>(packet.packet), packet.bytes));
            // libogg gives the page's granule position to the last packet completed on it and -1
            // to the others.
            stream.granules.append(packet.granulepos);
        }
    }
    // Bytes still buffered when no further page can be captured, such as a page cut off at the
    // end, also count as other bytes.
    dump.otherBytes += sync.fill - sync.returned;
    for (auto &[serial, state] : states)
        ogg_stream_clear(&state);
    ogg_sync_clear(&sync);
    return dump;
}

// A page made here, checksum set.
QByteArray makePage(quint8 flags, qint64 granule, quint32 serial, quint32 sequence, const QByteArray &lacing,
                    const QByteArray &body)
{
    // The header holds the capture pattern, version 0 and the flags (1 continued, 2 first page, 4
    // last page). Granule, serial and page number follow at bytes 6, 14 and 18, then a zero
    // checksum at 22, the lacing count at 26 and the lacing table from 27.
    QByteArray page("OggS\0", 5);
    page += char(flags);
    QByteArray fields(16, '\0');
    qToLittleEndian<qint64>(granule, fields.data());
    qToLittleEndian<quint32>(serial, fields.data() + 8);
    qToLittleEndian<quint32>(sequence, fields.data() + 12);
    // char(lacing.size()) can hold only up to 255 values, so callers keep each page to that many.
    page += fields + le32(0) + char(lacing.size()) + lacing;
    const qsizetype headerSize = page.size();
    page += body;
    // The ogg_page points into page's own buffer, so libogg writes the checksum over header and
    // body straight into the returned bytes.
    ogg_page og{};
    og.header = reinterpret_cast<unsigned char *>(page.data());
    og.header_len = long(headerSize);
    og.body = og.header + headerSize;
    og.body_len = long(body.size());
    ogg_page_checksum_set(&og);
    return page;
}

// A page with another page number, checksum set again.
QByteArray renumbered(QByteArray page, quint32 sequence)
{
    // The page number sits at byte 18. Changing it needs a new checksum over the whole page, whose
    // header is 27 bytes plus the lacing count stored at byte 26.
    qToLittleEndian<quint32>(sequence, page.data() + 18);
    std::memset(page.data() + 22, 0, 4);
    const int headerSize = 27 + quint8(page.at(26));
    ogg_page og{};
    og.header = reinterpret_cast<unsigned char *>(page.data());
    og.header_len = headerSize;
    og.body = og.header + headerSize;
    og.body_len = long(page.size() - headerSize);
    ogg_page_checksum_set(&og);
    return page;
}

QByteArray lacingOf(const QByteArray &packet)
{
    // n / 255 values of 255, then one value of n % 255. A packet whose size is a multiple of 255
    // therefore ends with a 0 value; for example, 510 bytes give 255, 255, 0.
    return QByteArray(packet.size() / 255, char(255)) + char(packet.size() % 255);
}

// The Vorbis stream of a one-stream file with other header page layouts and,
// where given, another comment packet. Audio pages stay as they are, renumbered.
enum class Layout { OneSegmentPages, SeventeenSegmentPages, HeadersOnFirstPage, SetupSharesAudioPage };

QByteArray relayout(const QByteArray &file, Layout layout, const QByteArray &comment)
{
    // The first stream is taken as the Vorbis one. Its three header packets are kept, with the
    // comment replaced when one is given.
    const OggDump dump = dumpOgg(file);
    const StreamDump &vorbis = dump.streams.first();
    const quint32 serial = vorbis.serial;
    const QByteArray packets[3] = {vorbis.packets[0], comment.isEmpty() ? vorbis.packets[1] : comment,
                                   vorbis.packets[2]};
    QList<QByteArray> audio;
    // Only pages that start after all three header packets have ended are copied as audio; the
    // header pages are rebuilt below.
    for (const PageInfo &page : vorbis.pages)
        if (page.packetsBefore >= 3)
            audio.append(page.bytes);

    QByteArray out;
    quint32 sequence = 0;
    // Header packets (from AFirst on) chopped into pages of ASegments lacing values.
    const auto chop = [&](int first, int segments) {
        // lacing and body join the packets from first up to the setup header, and ends marks each
        // lacing value that closes a packet.
        QByteArray lacing, body;
        QList<bool> ends;
        for (int p = first; p < 3; ++p) {
            const QByteArray l = lacingOf(packets[p]);
            for (int i = 0; i < l.size(); ++i)
                ends.append(i == l.size() - 1);
            lacing += l;
            body += packets[p];
        }
        qsizetype offset = 0;
        // Each page takes the next segments lacing values and the body bytes they add up to; the
        // last page may take fewer.
        for (qsizetype at = 0; at < lacing.size(); at += segments) {
            const QByteArray part = lacing.mid(at, segments);
            qsizetype size = 0;
            bool anyEnd = false;
            for (qsizetype i = 0; i < part.size(); ++i) {
                size += quint8(part.at(i));
                anyEnd |= ends[at + i];
            }
            // A page is continued when the lacing value before it did not end a packet. Only a
            // page that starts with the identification packet is the stream's first.
            const bool continued = at > 0 && !ends[at - 1];
            const bool bos = first == 0 && at == 0;
            // Header pages take granule 0 where a packet ends on them and -1 where none does.
            out += makePage(quint8((continued ? 1 : 0) | (bos ? 2 : 0)), anyEnd ? 0 : -1, serial, sequence++, part,
                            body.mid(offset, size));
            offset += size;
        }
    };
    switch (layout) {
    case Layout::OneSegmentPages:
    case Layout::SeventeenSegmentPages:
        // The original first page stays, with the identification packet alone on it. The comment
        // and setup headers follow on pages of one or 17 lacing values, so page breaks fall inside
        // packets. With one value a page, each page holds at most 255 body bytes.
        out += vorbis.pages.first().bytes;
        sequence = 1;
        chop(1, layout == Layout::OneSegmentPages ? 1 : 17);
        break;
    case Layout::HeadersOnFirstPage:
        // All three headers from page 0 on, with up to 255 lacing values a page.
        chop(0, 255);
        break;
    case Layout::SetupSharesAudioPage: {
        out += vorbis.pages.first().bytes;
        sequence = 1;
        // The first audio page is merged into one page behind the comment and setup headers. Its
        // lacing table (whose count is at byte 26) follows their lacing values, its body follows
        // theirs, and its granule position is read from byte 6.
        const QByteArray first = audio.takeFirst();
        const int segments = quint8(first.at(26));
        const QByteArray lacing = lacingOf(packets[1]) + lacingOf(packets[2]) + first.mid(27, segments);
        EXPECT_LE(lacing.size(), 255) << "the first audio page does not fit behind the headers";
        const qint64 granule = qFromLittleEndian<qint64>(first.constData() + 6);
        // lacing.left(255) keeps the page header writable even when the check above fails; flags 0
        // mark the page as neither continued nor first.
        out += makePage(0, granule, serial, sequence++, lacing.left(255),
                        packets[1] + packets[2] + first.mid(27 + segments));
        break;
    }
    }
    for (const QByteArray &page : audio)
        out += renumbered(page, sequence++);
    return out;
}

// --- The tools ------------------------------------------------------------------

QStringList vorbiscommentList(const QString &path)
{
    // -l lists the comments and -R keeps them as raw UTF-8. A failure yields a marker line, so it
    // can never match an expected empty list.
    const ToolResult r = run(QStringLiteral("vorbiscomment"), {QStringLiteral("-l"), QStringLiteral("-R"), path});
    QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r.exitCode == 0 ? lines : QStringList{QStringLiteral("<vorbiscomment failed>")};
}

// The warnings and errors ogginfo reports, without their byte offsets.
QStringList ogginfoProblems(const QString &path)
{
    const ToolResult r = run(QStringLiteral("ogginfo"), {path});
    QStringList problems;
    // A non-zero exit code counts as a problem too.
    if (r.exitCode != 0)
        problems << QStringLiteral("exit code %1").arg(r.exitCode);
    // Digits are removed so that the same complaint matches before and after a rewrite, although
    // offsets and sizes move.
    for (const QString &line : QString::fromUtf8(r.out + r.err).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("WARNING")) || line.contains(QStringLiteral("ERROR")) ||
            line.contains(QStringLiteral("error"), Qt::CaseInsensitive))
            problems << line.trimmed().remove(QRegularExpression(QStringLiteral("[0-9]+")));
    return problems;
}

QByteArray decodeStream(const QString &path, int index)
{
    // ffmpeg decodes the index-th audio stream of the file to raw 16-bit little-endian samples on
    // standard output, printing errors only.
    return run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                          QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(index),
                                          QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")})
        .out;
}

bool haveTools()
{
    for (const char *tool : {"oggenc", "vorbiscomment", "ogginfo", "ffmpeg", "ffprobe"})
        if (!haveTool(QString::fromLatin1(tool)))
            return false;
    return true;
}

// do/while (false) makes the macro a single statement. GTEST_SKIP returns from the function it is
// written in, so the macro belongs directly in a test body.
#define REQUIRE_TOOLS()                                                                                                \
    do {                                                                                                               \
        if (!haveTools()) {                                                                                            \
            GTEST_SKIP() << "needs oggenc, vorbiscomment, ogginfo (vorbis-tools), ffmpeg and ffprobe";                 \
        }                                                                                                              \
    } while (false)

// Everything a rewrite keeps, checked on the Ogg stream before and after (both
// without the bytes in front): the Vorbis stream of ASerial has the new comment
// packet, the identification and setup packets, and the audio packets with
// their granule positions as before; the identification page and the setup
// packet end their pages; its pages are numbered 0, 1, 2, ...; every page is
// valid; pages of other streams are the same bytes; ogginfo finds nothing new;
// vorbiscomment lists the new comments; ffmpeg decodes the same samples.
void expectRewritten(const QString &dir, const QByteArray &before, const QByteArray &after, quint32 serial,
                     const QByteArray &newPacket, int streamIndex = 0)
{
    const OggDump in = dumpOgg(before);
    const OggDump out = dumpOgg(after);
    // The rewrite must leave the count of bytes that fail to parse as pages as it was.
    EXPECT_EQ(out.otherBytes, in.otherBytes);
    const StreamDump *a = in.stream(serial);
    const StreamDump *b = out.stream(serial);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(b->hole);
    ASSERT_GE(b->packets.size(), 3);
    // The same number of packets, so among the headers only the comment packet may differ.
    ASSERT_EQ(b->packets.size(), a->packets.size());
    EXPECT_EQ(b->packets[0], a->packets[0]);
    EXPECT_EQ(b->packets[1], newPacket);
    EXPECT_EQ(b->packets[2], a->packets[2]);
    EXPECT_TRUE(b->packets.mid(3) == a->packets.mid(3)) << "audio packets changed";
    EXPECT_TRUE(b->granules.mid(3) == a->granules.mid(3)) << "granule positions changed";
    for (int i = 0; i < b->pages.size(); ++i)
        EXPECT_EQ(b->pages[i].sequence, quint32(i)) << "page " << i;
    ASSERT_GE(b->pages.size(), 2);
    // Page 1 must start afresh with the comment packet, the identification packet having ended on
    // page 0.
    EXPECT_EQ(b->pages[1].packetsBefore, 1);
    EXPECT_FALSE(b->pages[1].continued);
    // A stream with no audio packets passes. Otherwise some page must begin with the first audio
    // packet rather than carry it on from a header page.
    bool freshAudioPage = b->packets.size() == 3;
    for (const PageInfo &page : b->pages)
        freshAudioPage |= page.packetsBefore == 3 && !page.continued;
    EXPECT_TRUE(freshAudioPage) << "audio does not begin on a page of its own";
    // The identification page must stay byte for byte only when the input already had it alone on
    // page 0; a HeadersOnFirstPage input does not.
    if (a->pages.size() > 1 && a->pages[1].packetsBefore == 1 && !a->pages[1].continued) {
        EXPECT_EQ(b->pages[0].bytes, a->pages[0].bytes) << "the identification page changed";
    }
    // Pages of every other stream must come through unchanged, with their checksums and page
    // numbers.
    for (const StreamDump &other : in.streams)
        if (other.serial != serial) {
            const StreamDump *kept = out.stream(other.serial);
            ASSERT_TRUE(kept);
            ASSERT_EQ(kept->pages.size(), other.pages.size());
            for (int i = 0; i < other.pages.size(); ++i)
                EXPECT_EQ(kept->pages[i].bytes, other.pages[i].bytes) << "page " << i << " of another stream";
        }

    const QString beforeFile = dir + QStringLiteral("/check-before.ogg");
    const QString afterFile = dir + QStringLiteral("/check-after.ogg");
    ASSERT_TRUE(writeFile(beforeFile, before) && writeFile(afterFile, after));
    // Problems that ogginfo already finds in the input are allowed; only new ones fail.
    const QStringList known = ogginfoProblems(beforeFile);
    for (const QString &problem : ogginfoProblems(afterFile))
        EXPECT_TRUE(known.contains(problem)) << "ogginfo: " << problem.toStdString();
    TOggVorbisComments comments;
    // The new packet is parsed, together with the identification packet, into the comments that
    // vorbiscomment should list.
    ASSERT_TRUE(TOggVorbisCommentEditor::ParseComments(a->packets[0], newPacket, comments));
    // The vorbiscomment listing is checked only when the file holds a single stream.
    if (in.streams.size() == 1) {
        QStringList expected;
        for (const QByteArray &comment : comments.Comments)
            expected << QString::fromUtf8(comment);
        EXPECT_EQ(vorbiscommentList(afterFile), expected);
    }
    const QByteArray pcm = decodeStream(beforeFile, streamIndex);
    // An empty decode on both sides would make the equality below pass, so an empty one is ruled
    // out first.
    EXPECT_FALSE(pcm.isEmpty());
    EXPECT_TRUE(decodeStream(afterFile, streamIndex) == pcm) << "the decoded samples changed";
    QFile::remove(beforeFile);
    QFile::remove(afterFile);
}

void loadFile(TVexaAudioFileOGGVorbisFile &reader, const QString &path)
{
    QFile file(path);
    // An ASSERT in this helper only leaves the helper, and the calling test carries on with an
    // unloaded reader. The offset is whatever OggStreamStart reports for the same file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    reader.LoadFromStream(file, path, TVexaAudioFileOGGVorbisFile::OggStreamStart(file));
}

void loadBytes(TVexaAudioFileOGGVorbisFile &reader, const QByteArray &data, qint64 offset = 0)
{
    // A copy goes into the QBuffer, which needs a non-const array; the reader loads without a file
    // name, from offset.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    reader.LoadFromStream(buffer, QString(), offset);
}

QStringList entriesOf(const QString &dir)
{
    // Hidden entries count too, so a temporary file left behind by a rewrite shows up even when
    // its name starts with a dot.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// --- Reading -------------------------------------------------------------------

TEST(OggFileReader, PropertiesMatchFfprobe)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    struct Case {
        int rate;
        int channels;
        double seconds;
        bool prefix;
    };
    // Mono, stereo and six channels at three rates; only the 44.1 kHz stereo file gets the
    // 1010-byte ID3v2 prefix.
    for (const Case c : {Case{22050, 1, 2.0, false}, Case{44100, 2, 3.5, true}, Case{48000, 6, 1.25, false}}) {
        SCOPED_TRACE(QStringLiteral("%1 Hz, %2 channels").arg(c.rate).arg(c.channels).toStdString());
        QString path = encodeOgg(dir.path(), QStringLiteral("p%1").arg(c.rate), c.rate, c.channels, c.seconds);
        ASSERT_FALSE(path.isEmpty());
        // ffprobe reads the file before the prefix goes in, so its values come from the plain Ogg
        // file.
        const ToolResult probe = run(QStringLiteral("ffprobe"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                      QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                                      QStringLiteral("stream=sample_rate,channels,duration_ts,duration,bit_rate"),
                                      QStringLiteral("-of"), QStringLiteral("json"), path});
        // In ffprobe's JSON, sample_rate, duration and bit_rate are strings while channels and
        // duration_ts are numbers, hence the different conversions below.
        const QJsonObject stream =
            QJsonDocument::fromJson(probe.out).object()[QStringLiteral("streams")].toArray().at(0).toObject();
        ASSERT_FALSE(stream.isEmpty()) << probe.err.toStdString();
        if (c.prefix) {
            const QByteArray data = id3v2Prefix() + readFile(path);
            ASSERT_TRUE(writeFile(path, data));
        }

        TVexaAudioFileOGGVorbisFile reader;
        loadFile(reader, path);
        ASSERT_TRUE(reader.Exists());
        EXPECT_EQ(reader.GetFileType(), QStringLiteral("OGG"));
        EXPECT_TRUE(reader.IsVBR());
        EXPECT_EQ(reader.Version(), QStringLiteral("Vorbis"));
        EXPECT_EQ(reader.Channels(), stream[QStringLiteral("channels")].toInt());
        EXPECT_EQ(reader.SampleRate(), stream[QStringLiteral("sample_rate")].toString().toUInt());
        EXPECT_EQ(reader.Samples(), stream[QStringLiteral("duration_ts")].toInteger());
        // The sample count equals rate times seconds: 44,100, 154,350 and 60,000 for the three
        // cases.
        EXPECT_EQ(reader.Samples(), qint64(std::llround(c.rate * c.seconds)));
        // ffprobe's bit_rate is in bit/s; divided by 1000 and rounded, it must equal Bitrate.
        EXPECT_EQ(reader.Bitrate(),
                  quint32(std::nearbyint(stream[QStringLiteral("bit_rate")].toString().toDouble() / 1000)));
        EXPECT_EQ(reader.Duration(), quint32(std::nearbyint(stream[QStringLiteral("duration")].toString().toDouble())));
        // 10 header bytes plus the 1000 padding bytes of id3v2Prefix.
        EXPECT_EQ(reader.Info().ID3v2Size, c.prefix ? 1010 : 0);
        EXPECT_EQ(reader.FileSize(), QFileInfo(path).size());
        ASSERT_TRUE(reader.CommentPacket().startsWith("\x03vorbis"));
        // The comment packet is read where the reader says it begins.
        const QByteArray data = readFile(path);
        // VorbisCommentsOffset is a file offset that counts the prefix. The seven bytes before it
        // are the packet's type and "vorbis", and the four bytes at it are the vendor length.
        EXPECT_EQ(data.mid(reader.VorbisCommentsOffset() - 7, 7), QByteArray("\x03vorbis"));
        EXPECT_EQ(data.mid(reader.VorbisCommentsOffset(), 4), reader.CommentPacket().mid(7, 4));
    }
}

TEST(OggFileReader, ReassemblesALargeCommentPacketWrittenByMutagen)
{
    REQUIRE_TOOLS();
    if (!haveMutagen())
        GTEST_SKIP() << "needs python3-mutagen";
    QTemporaryDir dir;
    const QString path = encodeOgg(dir.path(), QStringLiteral("large"), 44100, 2, 1.0);
    ASSERT_FALSE(path.isEmpty());
    // mutagen writes a 120,000-byte DESCRIPTION, two ARTIST values and the title given as the
    // second argument. The title has non-ASCII letters, so UTF-8 is checked on the way through.
    const QString script = QStringLiteral(R"(
import sys
from mutagen.oggvorbis import OggVorbis
f = OggVorbis(sys.argv[1])
f['TITLE'] = [sys.argv[2]]
f['DESCRIPTION'] = ['x' * 120000]
f['ARTIST'] = ['One', 'Two']
f.save()
)");
    ASSERT_EQ(
        run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QStringLiteral("Grüße")}).exitCode,
        0);
    const QByteArray data = readFile(path);
    const OggDump dump = dumpOgg(data);
    ASSERT_EQ(dump.streams.size(), 1);
    const QByteArray expected = dump.streams[0].packets.value(1);
    ASSERT_GT(expected.size(), 120000);
    // A page with exactly one packet finished before it carries the comment packet; more than one
    // such page shows that the packet spans pages.
    int commentPages = 0;
    for (const PageInfo &page : dump.streams[0].pages)
        commentPages += page.packetsBefore == 1 ? 1 : 0;
    ASSERT_GT(commentPages, 1) << "the packet was meant to span pages";

    TVexaAudioFileOGGVorbisFile reader;
    loadFile(reader, path);
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.CommentPacket(), expected);
    // SPagePos is expected where the second page starts, which is the size of the first page.
    EXPECT_EQ(reader.Info().SPagePos, dump.streams[0].pages[0].bytes.size());
    EXPECT_EQ(reader.Info().Tag, QByteArray("\x03vorbis"));
    // TagEndPos must lie behind the start of the comments and point at the framing byte.
    EXPECT_GT(reader.Info().TagEndPos, reader.VorbisCommentsOffset());
    EXPECT_EQ(data.at(reader.Info().TagEndPos), '\x01') << "the framing byte follows the last comment";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TOggVorbisCommentEditor editor;
    ASSERT_TRUE(editor.Open(file, 0)) << editor.LastError().toStdString();
    TOggVorbisComments comments;
    ASSERT_TRUE(editor.ReadComments(comments));
    QStringList listed;
    for (const QByteArray &comment : comments.Comments)
        listed << QString::fromUtf8(comment);
    // The editor's comments must be the ones vorbiscomment lists, in the same order.
    EXPECT_EQ(listed, vorbiscommentList(path));
    EXPECT_TRUE(listed.contains(QStringLiteral("TITLE=Grüße")));
}

// A reader loaded again keeps nothing of the file before: a file whose
// comment header cannot be read has no encoder name.
TEST(OggFileReader, ReloadingKeepsNothingOfTheFileBefore)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString path = encodeOgg(dir.path(), QStringLiteral("reload"), 44100, 2, 1.0);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray good = readFile(path);
    // The first page plus 60 bytes, so the data ends inside the comment header.
    const QByteArray noComment = good.left(dumpOgg(good).streams[0].pages[0].bytes.size() + 60);
    TVexaAudioFileOGGVorbisFile reader;
    TVexaAudioFileVorbisCommentTag tag;
    // The same reader and tag load the whole file, then the cut one. ProfileName must be empty
    // only for the cut one, so nothing may carry over from the first load.
    for (const QByteArray &data : {good, noComment}) {
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        reader.LoadFromStream(buffer, QString(), 0);
        reader.LoadOwnTag(tag, buffer);
        EXPECT_EQ(reader.ProfileName().isEmpty(), data.size() != good.size());
    }
}

TEST(OggFileReader, DamagedFilesLoadAsFarAsTheyParse)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString path = encodeOgg(dir.path(), QStringLiteral("damage"), 44100, 2, 3.0);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray good = readFile(path);
    const OggDump dump = dumpOgg(good);
    const QList<PageInfo> &pages = dump.streams[0].pages;
    ASSERT_GE(pages.size(), 4);
    // The file holds one stream, so the running sum of page sizes gives each page's offset in the
    // file.
    QList<qint64> offsets;
    qint64 at = 0;
    for (const PageInfo &page : pages) {
        offsets << at;
        at += page.bytes.size();
    }
    const qint64 lastOffset = offsets.last();
    const qint64 granule = pages.last().granule;
    const qint64 previousGranule = pages[pages.size() - 2].granule;
    const QByteArray goodComment = dump.streams[0].packets[1];

    // XOR with 0x5A changes one byte, which breaks the checksum of the page holding it.
    const auto flip = [&](qint64 position) {
        QByteArray data = good;
        data[position] = char(data.at(position) ^ 0x5A);
        return data;
    };
    // The same file muxed after another logical stream that is no Vorbis.
    QByteArray foreignFirst = makePage(2, 0, 4711, 0, QByteArray(1, char(19)),
                                       QByteArray("OpusHead\x01\x02\x00\x00\x80\xbb\x00\x00\x00\x00\x00\x00\x00", 19));
    // A first page of serial 4711 holding a 19-byte Opus identification header goes in front, so
    // the Vorbis stream is no longer the first.
    foreignFirst += good;
    struct Case {
        const char *name;
        QByteArray data;
        qint64 offset;
        bool exists;
        bool comment;
        qint64 samples;
    };
    // Each case gives whether a stream is found and whether the comment packet is read. It also
    // gives the expected sample count: the last page's granule when that page survives, the one
    // before it when the last page is damaged or cut, and 0 when no audio page is read.
    const Case cases[] = {
        {"intact", good, 0, true, true, granule},
        {"damaged comment page", flip(offsets[1] + 40), 0, true, false, granule},
        {"damaged identification page", flip(offsets[0] + 35), 0, false, false, 0},
        {"damaged last page", flip(lastOffset + 30), 0, true, true, previousGranule},
        {"lacing beyond the end of the file", good.left(good.size() - 20), 0, true, true, previousGranule},
        {"cut inside the comment header", good.left(offsets[1] + 60), 0, true, false, 0},
        {"cut inside the identification page", good.left(40), 0, false, false, 0},
        {"no page at the offset", good, 3, false, false, 0},
        {"garbage only", QByteArray(5000, 'O'), 0, false, false, 0},
        {"a stream of another codec first", foreignFirst, 0, true, true, granule},
        {"a trailing ID3v1 tag", good + "TAG" + QByteArray(125, ' '), 0, true, true, granule},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVexaAudioFileOGGVorbisFile reader;
        loadBytes(reader, c.data, c.offset);
        EXPECT_EQ(reader.Exists(), c.exists);
        EXPECT_EQ(!reader.CommentPacket().isEmpty(), c.comment);
        // VorbisCommentsOffset is negative exactly when no comment packet was read.
        EXPECT_EQ(reader.VorbisCommentsOffset() >= 0, c.comment);
        if (c.comment) {
            EXPECT_EQ(reader.CommentPacket(), goodComment);
        }
        EXPECT_EQ(reader.Samples(), c.samples);
        if (c.exists) {
            EXPECT_EQ(reader.SampleRate(), 44100u);
            EXPECT_EQ(reader.Channels(), 2);
            // Without a sample count the duration comes from the nominal bitrate.
            EXPECT_LE(reader.Duration(), 4u);
        }
    }

    // Random damage: never a crash, a hang or an implausible value.
    QRandomGenerator random(20240611);
    // 300 rounds each replace 1 to 8 random bytes with random values, and every third copy is cut
    // at a random length. Only a non-negative sample count and a comment packet that is empty or
    // begins as a comment header are required.
    for (int round = 0; round < 300; ++round) {
        QByteArray data = good;
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            data[qsizetype(random.bounded(quint32(data.size())))] = char(random.bounded(256));
        if (round % 3 == 0)
            data.truncate(qsizetype(random.bounded(quint32(data.size()))));
        TVexaAudioFileOGGVorbisFile reader;
        loadBytes(reader, data);
        EXPECT_GE(reader.Samples(), 0);
        EXPECT_TRUE(reader.CommentPacket().isEmpty() || reader.CommentPacket().startsWith("\x03vorbis"));
    }
}

TEST(OggFileMultiplexed, OnlyTheVorbisStreamIsReadAndRewritten)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString flacRaw = dir.filePath(QStringLiteral("a.raw"));
    const QString vorbisRaw = dir.filePath(QStringLiteral("b.raw"));
    const QString path = dir.filePath(QStringLiteral("mux.ogg"));
    ASSERT_TRUE(writeFile(flacRaw, tonePcm(22050, 1, 2.0, 1)) && writeFile(vorbisRaw, tonePcm(44100, 2, 3.0, 2)));
    // ffmpeg muxes a mono 22,050 Hz FLAC stream and a stereo 44,100 Hz Vorbis stream, made from
    // raw tones, into one Ogg file.
    const ToolResult made = run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"),
                                                           QStringLiteral("error"),
                                                           QStringLiteral("-y"),
                                                           QStringLiteral("-f"),
                                                           QStringLiteral("s16le"),
                                                           QStringLiteral("-ar"),
                                                           QStringLiteral("22050"),
                                                           QStringLiteral("-ac"),
                                                           QStringLiteral("1"),
                                                           QStringLiteral("-i"),
                                                           flacRaw,
                                                           QStringLiteral("-f"),
                                                           QStringLiteral("s16le"),
                                                           QStringLiteral("-ar"),
                                                           QStringLiteral("44100"),
                                                           QStringLiteral("-ac"),
                                                           QStringLiteral("2"),
                                                           QStringLiteral("-i"),
                                                           vorbisRaw,
                                                           QStringLiteral("-map"),
                                                           QStringLiteral("0"),
                                                           QStringLiteral("-map"),
                                                           QStringLiteral("1"),
                                                           QStringLiteral("-c:a:0"),
                                                           QStringLiteral("flac"),
                                                           QStringLiteral("-c:a:1"),
                                                           QStringLiteral("libvorbis"),
                                                           path});
    if (made.exitCode != 0)
        GTEST_SKIP() << "ffmpeg cannot mux FLAC and Vorbis into Ogg: " << made.err.toStdString();
    const QByteArray before = readFile(path);
    const OggDump dump = dumpOgg(before);
    ASSERT_EQ(dump.streams.size(), 2);
    // dumpOgg lists streams in the order of their first pages, so the Vorbis stream is expected
    // second; the next line checks its identification packet.
    const StreamDump &vorbis = dump.streams[1];
    ASSERT_TRUE(vorbis.packets.value(0).startsWith("\x01vorbis")) << "ffmpeg put the streams in another order";

    TVexaAudioFileOGGVorbisFile reader;
    loadFile(reader, path);
    ASSERT_TRUE(reader.Exists());
    EXPECT_EQ(reader.Channels(), 2);
    EXPECT_EQ(reader.SampleRate(), 44100u);
    // Samples must be the granule of the Vorbis stream's last page, not of the FLAC stream's.
    EXPECT_EQ(reader.Samples(), vorbis.pages.last().granule);
    EXPECT_EQ(reader.CommentPacket(), vorbis.packets[1]);

    // Rewriting leaves the FLAC stream's pages as they were.
    const QByteArray packet = commentPacketOfSize(70000, "Mux");
    TVexaAudioFileOGGVorbisFile::SaveCommentPacket(path, packet);
    expectRewritten(dir.path(), before, readFile(path), vorbis.serial, packet, 1);
}

TEST(OggFileReader, CorpusFilesLoadAndRewrite)
{
    const QString corpus = corpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << "the shared corpus (../shared/corpus) is not there";
    // Only files under the corpus folder are used; any others that realWorldFiles returns are left
    // out.
    const QStringList files = realWorldFiles({QStringLiteral("*.ogg"), QStringLiteral("*.oga")});
    QStringList fromCorpus;
    for (const QString &file : files)
        if (file.startsWith(corpus))
            fromCorpus << file;
    if (fromCorpus.isEmpty())
        GTEST_SKIP() << "the corpus holds no .ogg or .oga file";
    QTemporaryDir dir;
    for (const QString &path : fromCorpus) {
        SCOPED_TRACE(path.toStdString());
        TVexaAudioFileOGGVorbisFile reader;
        loadFile(reader, path);
        // Files the reader rejects are not rewritten.
        if (!reader.Exists())
            continue;
        EXPECT_EQ(reader.Version(), QStringLiteral("Vorbis"));
        EXPECT_GE(reader.Samples(), 0);
        EXPECT_TRUE(reader.CommentPacket().isEmpty() || reader.VorbisCommentsOffset() > 0);

        // A copy either takes a new comment packet that reads back, or is refused unchanged.
        const QString copy = dir.filePath(QFileInfo(path).fileName());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        // The copy is made readable and writable by its owner, whatever the source's permissions.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = readFile(copy);
        const QByteArray packet = commentPacket("corpus", {"TITLE=Rewritten"});
        // A save either succeeds or throws. If it succeeds, the copy must read back with the new
        // packet and the same sample count. If it throws EVexaAudioFile, the copy must be byte for
        // byte as it was.
        try {
            TVexaAudioFileOGGVorbisFile::SaveCommentPacket(copy, packet);
            TVexaAudioFileOGGVorbisFile after;
            loadFile(after, copy);
            EXPECT_EQ(after.CommentPacket(), packet);
            EXPECT_EQ(after.Samples(), reader.Samples());
        } catch (const EVexaAudioFile &) {
            EXPECT_EQ(readFile(copy), original);
        }
    }
}

// --- Writing -------------------------------------------------------------------

TEST(OggFileWriter, CommentPacketsGrowAndShrink)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString path = encodeOgg(dir.path(), QStringLiteral("sizes"), 44100, 2, 3.0);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray prefix = id3v2Prefix();
    const QByteArray original = readFile(path);
    ASSERT_TRUE(writeFile(path, prefix + original));
    // Owner read and write plus group read, which every rewrite must keep.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));

    // The packet goes to 200, 3000 and 150,000 bytes, more than two pages hold (2 * 65,025), then
    // back to 200. It therefore grows and shrinks across page counts.
    for (const int size : {200, 3000, 150000, 200}) {
        SCOPED_TRACE(size);
        const QByteArray packet = commentPacketOfSize(size, "Size " + QByteArray::number(size));
        TVexaAudioFileOGGVorbisFile::SaveCommentPacket(path, packet);
        const QByteArray after = readFile(path);
        ASSERT_TRUE(after.startsWith(prefix)) << "the bytes in front changed";
        // The stream after the prefix is compared with the original Ogg file, which never had the
        // prefix.
        expectRewritten(dir.path(), original, after.mid(prefix.size()), dumpOgg(original).streams[0].serial, packet);
        // Only the file remains, so no temporary file is left in the folder.
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QFileInfo(path).fileName()});
        // QFile::Permissions keeps owner bits at 0x7000, current-user bits at 0x0700, group bits
        // at 0x0070 and others at 0x0007. The mask leaves out the user bits, which depend on who
        // runs the test.
        EXPECT_EQ(QFile::permissions(path) & 0x7077, mode); // owner, group, others

        TVexaAudioFileOGGVorbisFile reader;
        loadFile(reader, path);
        EXPECT_EQ(reader.CommentPacket(), packet);
        // 44,100 Hz times 3 s.
        EXPECT_EQ(reader.Samples(), 132300);
    }
}

TEST(OggFileWriter, ReadsAndRewritesEveryPageLayout)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString path = encodeOgg(dir.path(), QStringLiteral("layout"), 44100, 2, 2.0);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray encoded = readFile(path);
    // Packet offsets 253 to 256 hold the second comment's length: with pages of
    // one lacing value (255 bytes) a page break falls inside it.
    const QByteArray first = "A=" + QByteArray(231, 'a');
    // The crafted packet has vendor "v", a 233-byte first comment, a 2502-byte second comment and
    // a title.
    const QByteArray crafted = commentPacket("v", {first, "B=" + QByteArray(2500, 'b'), "TITLE=Layout"});
    // 7 + 4 + 1 + 4 + 4 + 233 = 253 bytes come before the second comment's length, which is 2 +
    // 2500 = 2502.
    ASSERT_EQ(crafted.mid(253, 4), le32(2502));

    const std::pair<const char *, Layout> layouts[] = {
        {"pages of one lacing value", Layout::OneSegmentPages},
        {"pages of 17 lacing values", Layout::SeventeenSegmentPages},
        {"all headers on the first page", Layout::HeadersOnFirstPage},
        {"setup and audio on one page", Layout::SetupSharesAudioPage},
    };
    for (const auto &[name, layout] : layouts) {
        SCOPED_TRACE(name);
        const QByteArray input = relayout(encoded, layout, crafted);
        ASSERT_TRUE(writeFile(path, input));
        // vorbiscomment must read the crafted file first, so a failure further down lies with the
        // reader and not with the test file.
        EXPECT_EQ(vorbiscommentList(path),
                  (QStringList{QString::fromLatin1(first), QStringLiteral("B=") + QString(2500, QLatin1Char('b')),
                               QStringLiteral("TITLE=Layout")}))
            << "the crafted file is no valid stream";

        TVexaAudioFileOGGVorbisFile reader;
        loadFile(reader, path);
        ASSERT_TRUE(reader.Exists());
        EXPECT_EQ(reader.CommentPacket(), crafted);
        // The vendor "v" is one byte long, so the four bytes at VorbisCommentsOffset must read 1,
        // whatever page boundary falls near them.
        EXPECT_EQ(input.mid(reader.VorbisCommentsOffset(), 4), le32(1));
        // 44,100 Hz times 2 s.
        EXPECT_EQ(reader.Samples(), 88200);

        const QByteArray packet = commentPacketOfSize(700, "Rewritten");
        TVexaAudioFileOGGVorbisFile::SaveCommentPacket(path, packet);
        expectRewritten(dir.path(), input, readFile(path), dumpOgg(input).streams[0].serial, packet);
    }
}

TEST(OggFileWriter, RefusesWhatItCannotWriteAndLeavesTheFile)
{
    REQUIRE_TOOLS();
    QTemporaryDir source;
    const QString encoded = encodeOgg(source.path(), QStringLiteral("refuse"), 44100, 2, 1.0);
    ASSERT_FALSE(encoded.isEmpty());
    const QByteArray good = readFile(encoded);
    const OggDump dump = dumpOgg(good);
    // Taken as the end of the header pages: the first two pages of the encoded stream.
    const qint64 headerEnd = dump.streams[0].pages[0].bytes.size() + dump.streams[0].pages[1].bytes.size();
    QByteArray wav;
    {
        const QString wavPath = source.filePath(QStringLiteral("w.wav"));
        ASSERT_TRUE(writeWav(wavPath, tonePcm(8000, 1, 0.5), 8000, 1));
        wav = readFile(wavPath);
    }
    QByteArray damagedSetup = good;
    // One byte 10 bytes before that end is changed, which breaks the second page's checksum.
    damagedSetup[headerEnd - 10] = char(damagedSetup.at(headerEnd - 10) ^ 0x33);
    // Two pages of serial 99 with Opus identification and comment headers: a valid Ogg file
    // without any Vorbis stream.
    const QByteArray opus = makePage(2, 0, 99, 0, QByteArray(1, char(19)),
                                     QByteArray("OpusHead\x01\x02\x00\x00\x80\xbb\x00\x00\x00\x00\x00\x00\x00", 19)) +
                            makePage(0, 0, 99, 1, QByteArray(1, char(16)), QByteArray("OpusTags\0\0\0\0\0\0\0\0", 16));
    const QByteArray valid = commentPacket("vendor", {"TITLE=x"});
    QByteArray noFraming = valid;
    // The valid packet without its last byte, the framing byte.
    noFraming.chop(1);

    struct Case {
        const char *name;
        QByteArray file;
        QByteArray packet;
    };
    // Each case is a file or a packet that must be refused. The files are a WAV, an Ogg file with
    // only Opus, headers cut 100 bytes short, a broken second page and an empty file. The packets
    // are one without its framing byte and one whose type byte is 5 instead of 3.
    const Case cases[] = {
        {"not an Ogg file", wav, valid},
        {"no Vorbis stream", opus, valid},
        {"headers cut short", good.left(headerEnd - 100), valid},
        {"a damaged setup header page", damagedSetup, valid},
        {"an empty file", QByteArray(), valid},
        {"a packet without its framing byte", good, noFraming},
        {"a packet that is no comment header", good, QByteArray("\x05vorbis") + valid.mid(7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.ogg"));
        ASSERT_TRUE(writeFile(path, c.file));
        EXPECT_THROW(TVexaAudioFileOGGVorbisFile::SaveCommentPacket(path, c.packet), EVexaAudioFile);
        // A refusal leaves the file's bytes and the folder's entries as they were.
        EXPECT_EQ(readFile(path), c.file);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("file.ogg")}) << "a temporary file was left";
    }
    // A missing file is refused with the same exception.
    EXPECT_THROW(TVexaAudioFileOGGVorbisFile::SaveCommentPacket(source.filePath(QStringLiteral("missing.ogg")), valid),
                 EVexaAudioFile);
}

// --- Removing the comments ---------------------------------------------------------

TEST(OggFileRemoveTags, ReadsTheCommonFieldsAndRemovesAllCommentsKeepingTheVendor)
{
    REQUIRE_TOOLS();
    QTemporaryDir dir;
    const QString encoded = encodeOgg(dir.path(), QStringLiteral("remove"), 44100, 1, 1.0);
    ASSERT_FALSE(encoded.isEmpty());
    const QByteArray audio = readFile(encoded);
    struct Case {
        QStringList comments;
        const char *artist;
        const char *comment;
        quint16 track;
    };
    // The first case has a lower-case name with trailing spaces in the title, both ARTIST and
    // PERFORMER, both COMMENT and DESCRIPTION, and track 3/12. The second has only PERFORMER and
    // DESCRIPTION and a track that is no number. The expected values take ARTIST and COMMENT first
    // and fall back to PERFORMER and DESCRIPTION without them. A track that does not parse gives
    // 0.
    const Case cases[] = {
        {{"title=Ünïcode  ", "ARTIST=A", "PERFORMER=P", "ALBUM=Al", "TRACKNUMBER=3/12", "DATE=2001", "GENRE=Rock",
          "COMMENT=C", "DESCRIPTION=D", "OTHER=o"},
         "A",
         "C",
         3},
        {{"TITLE=Ünïcode", "PERFORMER=P", "DESCRIPTION=D", "TRACKNUMBER=x", "ALBUM=Al", "DATE=2001", "GENRE=Rock"},
         "P",
         "D",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comments.join(QLatin1Char(' ')).toStdString());
        const QString path = dir.filePath(QStringLiteral("tagged.ogg"));
        ASSERT_TRUE(writeFile(path, audio));
        // -w replaces all comments with the -t ones, and -R takes them as raw UTF-8.
        QStringList args{QStringLiteral("-w"), QStringLiteral("-R")};
        for (const QString &comment : c.comments)
            args << QStringLiteral("-t") << comment;
        ASSERT_EQ(run(QStringLiteral("vorbiscomment"), args << path).exitCode, 0);

        TRemoveOggVorbisTagsHelper helper;
        ASSERT_TRUE(helper.ReadFromFile(path)) << helper.LastError().toStdString();
        EXPECT_EQ(helper.Title(), QStringLiteral("Ünïcode"));
        EXPECT_EQ(helper.Artist(), QString::fromLatin1(c.artist));
        EXPECT_EQ(helper.Album(), QStringLiteral("Al"));
        EXPECT_EQ(helper.Track(), c.track);
        EXPECT_EQ(helper.Date(), QStringLiteral("2001"));
        EXPECT_EQ(helper.Genre(), QStringLiteral("Rock"));
        EXPECT_EQ(helper.Comment(), QString::fromLatin1(c.comment));
        EXPECT_EQ(helper.FileSize(), QFileInfo(path).size());
        const QByteArray vendor = helper.VendorBytes();
        EXPECT_TRUE(vendor.startsWith("Xiph.Org libVorbis")) << vendor.toStdString();

        const QByteArray before = readFile(path);
        // Deleting must write a comment packet with no comments but the same vendor, exactly the
        // one EmptyCommentPacket builds for that vendor.
        TRemoveOggVorbisTagsHelper::DeleteOggVorbisTags(path);
        EXPECT_EQ(vorbiscommentList(path), QStringList());
        const QByteArray empty = TRemoveOggVorbisTagsHelper::EmptyCommentPacket(vendor);
        expectRewritten(dir.path(), before, readFile(path), dumpOgg(before).streams[0].serial, empty);
        // A fresh helper must read back the same vendor and empty fields.
        TRemoveOggVorbisTagsHelper again;
        ASSERT_TRUE(again.ReadFromFile(path));
        EXPECT_EQ(again.VendorBytes(), vendor);
        EXPECT_TRUE(again.Title().isEmpty() && again.Artist().isEmpty() && again.Comment().isEmpty());
    }

    // Clearing a file that is no Ogg Vorbis file reports it and changes nothing.
    const QString notOgg = dir.filePath(QStringLiteral("not.ogg"));
    ASSERT_TRUE(writeFile(notOgg, QByteArray(3000, 'x')));
    TRemoveOggVorbisTagsHelper helper;
    // ClearTag reports the failure through its result and LastError, while DeleteOggVorbisTags
    // throws; neither may change the file.
    EXPECT_FALSE(helper.ClearTag(notOgg));
    EXPECT_FALSE(helper.LastError().isEmpty());
    EXPECT_EQ(readFile(notOgg), QByteArray(3000, 'x'));
    EXPECT_THROW(TRemoveOggVorbisTagsHelper::DeleteOggVorbisTags(notOgg), EVexaAudioFile);
}
