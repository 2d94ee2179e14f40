// Vorbis comments in FLAC and Ogg Vorbis files against independent tools: what
// metaflac, vorbiscomment, vorbisgain and mutagen wrote reads right in nimbal
// info, what nimbal tag writes reads right in them, and the audio frames, the
// other FLAC metadata blocks and the Ogg pages stay whole.
#include "audiofixtures.h"
#include "clifilestest.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace fixtures;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kUnicodeTitle = QStringLiteral("Grüße – 日本");

// Comments as the tools list them: key and value, in file order.
using Comments = QList<std::pair<QString, QString>>;

// What every tagger writes: a key repeated in two spellings, a repeated key,
// an old key that has a new name, and a key no reader knows.
const Comments kComments = {{"TITLE", kUnicodeTitle},   {"ARTIST", "Sigur Rós"}, {"artist", "Jónsi"},
                            {"ALBUM", "Ágætis byrjun"}, {"TRACKNUMBER", "3/12"}, {"DATE", "2004"},
                            {"GENRE", "Post-rock"},     {"GENRE", "Ambient"},    {"ORGANIZATION", "Label"},
                            {"Mood Of The Day", "calm"}};

// Writes comments (a JSON list of [key, value]) with mutagen, replacing the
// file's; a FLAC file also gets a front cover from the picture file given.
const QString kMutagenWrite = QStringLiteral(R"(
import sys, json, mutagen
from mutagen.flac import Picture
f = mutagen.File(sys.argv[1])
if f.tags is None: f.add_tags()
f.tags.clear()
for k, v in json.loads(sys.argv[2]): f.tags.append((k, v))
if len(sys.argv) > 3:
    p = Picture()
    p.type, p.mime, p.desc, p.width, p.height, p.depth = 3, 'image/png', 'Front', 40, 30, 24
    p.data = open(sys.argv[3], 'rb').read()
    f.add_picture(p)
f.save()
)");

// One metadata block of a FLAC file.
struct FlacBlock {
    int type = 0;
    bool last = false;
    QByteArray body;
    bool operator==(const FlacBlock &) const = default;
};

// The metadata blocks of a FLAC file up to the one flagged last; AFrames is
// where the frames begin (-1 when the blocks run past the end).
QList<FlacBlock> flacBlocks(const QByteArray &AFile, qsizetype *AFrames)
{
    QList<FlacBlock> blocks;
    *AFrames = -1;
    qsizetype at = AFile.indexOf("fLaC");
    if (at < 0)
        return blocks;
    at += 4;
    while (at + 4 <= AFile.size()) {
        const quint32 header = qFromBigEndian<quint32>(AFile.constData() + at);
        const qsizetype length = header & 0xFFFFFF;
        if (at + 4 + length > AFile.size())
            return blocks;
        blocks.append({int((header >> 24) & 0x7F), (header & 0x80000000u) != 0, AFile.mid(at + 4, length)});
        at += 4 + length;
        if (blocks.last().last) {
            *AFrames = at;
            break;
        }
    }
    return blocks;
}

// The Ogg pages of a file (one logical stream) as libogg finds them.
struct OggView {
    qint64 invalidBytes = 0; // bytes in no page whose checksum holds
    QList<quint32> serials;
    QList<quint32> sequence;
    QList<qint64> granules;
    QList<int> flags;
    QList<QByteArray> bodies;
    QList<int> packetsBefore; // packets that ended on earlier pages
    QList<QByteArray> packets;
    QList<int> pagesOfPacket; // how many pages each packet spans

    // Granule and body of every page behind the three header packets.
    QList<std::pair<qint64, QByteArray>> audioPages() const
    {
        QList<std::pair<qint64, QByteArray>> pages;
        for (qsizetype i = 0; i < bodies.size(); ++i)
            if (packetsBefore.at(i) >= 3)
                pages.append({granules.at(i), bodies.at(i)});
        return pages;
    }
};

OggView oggView(const QByteArray &AFile)
{
    OggView view;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char *buffer = ogg_sync_buffer(&sync, AFile.size());
    std::copy(AFile.begin(), AFile.end(), buffer);
    ogg_sync_wrote(&sync, AFile.size());
    QByteArray packet;
    int pagesOfPacket = 0;
    ogg_page page;
    for (long found; (found = ogg_sync_pageseek(&sync, &page)) != 0;) {
        if (found < 0) {
            view.invalidBytes -= found;
            continue;
        }
        view.serials.append(quint32(ogg_page_serialno(&page)));
        view.sequence.append(quint32(ogg_page_pageno(&page)));
        view.granules.append(ogg_page_granulepos(&page));
        view.flags.append(page.header[5]);
        const QByteArray body(reinterpret_cast<const char *>(page.body), page.body_len);
        view.bodies.append(body);
        view.packetsBefore.append(int(view.packets.size()));
        qsizetype at = 0;
        bool open = false;
        for (int i = 0; i < page.header[26]; ++i) {
            const int lacing = page.header[27 + i];
            packet += body.mid(at, lacing);
            at += lacing;
            open = lacing == 255;
            if (!open) {
                view.packets.append(packet);
                view.pagesOfPacket.append(pagesOfPacket + 1);
                packet.clear();
                pagesOfPacket = 0;
            }
        }
        if (open)
            ++pagesOfPacket;
    }
    // What is left never became a page.
    view.invalidBytes += sync.fill - sync.returned;
    ogg_sync_clear(&sync);
    return view;
}

QString sha1(const QByteArray &ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Sha1).toHex());
}

// Comments merged the way a reader of repeated keys shows them: one entry
// per key (ignoring case, the first spelling kept), the values joined by
// ";"; the old key ORGANIZATION under its new name.
QJsonArray mergedFrames(const Comments &AComments)
{
    Comments merged;
    for (auto [key, value] : AComments) {
        if (key == QLatin1String("ORGANIZATION"))
            key = QStringLiteral("PUBLISHER");
        const auto same = std::find_if(merged.begin(), merged.end(), [&key](const auto &AEntry) {
            return AEntry.first.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (same == merged.end())
            merged.append({key, value});
        else
            same->second += QLatin1Char(';') + value;
    }
    QJsonArray frames;
    for (const auto &[key, value] : merged)
        frames.append(QJsonObject{{QStringLiteral("id"), key}, {QStringLiteral("text"), value}});
    return frames;
}

QJsonArray commentsJson(const Comments &AComments)
{
    QJsonArray list;
    for (const auto &[key, value] : AComments)
        list.append(QJsonArray{key, value});
    return list;
}

Comments sorted(Comments AComments)
{
    std::sort(AComments.begin(), AComments.end());
    return AComments;
}

class VorbisFilesTest : public CliFilesTest
{
protected:
    void SetUp() override
    {
        SetUpWithTools({"flac", "metaflac", "oggenc", "vorbiscomment", "vorbisgain", "ogginfo", "ffmpeg", "ffprobe"});
    }

    // A FLAC file made by flac (48 kHz mono) or an Ogg Vorbis file made by
    // oggenc (44.1 kHz stereo) from a test tone; empty when the encoder failed.
    QString encode(const QString &AName, const QStringList &AFlacOptions = {}) const
    {
        const bool flac = AName.endsWith(QLatin1String(".flac"));
        const QString file = path(AName);
        const QString wav = path(QStringLiteral("tone.wav"));
        const int rate = flac ? 48000 : 44100, channels = flac ? 1 : 2;
        if (!testsupport::writeWav(wav, testsupport::tonePcm(rate, channels, 2.25), rate, channels))
            return {};
        const testsupport::ToolResult r =
            flac ? testsupport::run(QStringLiteral("flac"), QStringList{QStringLiteral("-s"), QStringLiteral("-f")} +
                                                                AFlacOptions +
                                                                QStringList{QStringLiteral("-o"), file, wav})
                 : testsupport::run(QStringLiteral("oggenc"), {QStringLiteral("-Q"), QStringLiteral("-o"), file, wav});
        return r.exitCode == 0 && QFileInfo(file).size() > 0 ? file : QString();
    }

    // A picture made by ffmpeg ("png" or "jpg").
    QString picture(const QString &AName, const char *ASize) const
    {
        const QString file = path(AName);
        const testsupport::ToolResult r = testsupport::run(
            QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1").arg(ASize),
                                       "-frames:v", "1", "-f", "image2", "-y", file});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return file;
    }

    // The output of a tool that has to succeed.
    static QString tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        EXPECT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
        return QString::fromUtf8(r.out);
    }

    static bool isFlac(const QString &AFile) { return AFile.endsWith(QLatin1String(".flac")); }

    // The comments as metaflac or vorbiscomment list them.
    static Comments listed(const QString &AFile)
    {
        const QString text =
            isFlac(AFile) ? tool(QStringLiteral("metaflac"), {"--no-utf8-convert", "--export-tags-to=-", AFile})
                          : tool(QStringLiteral("vorbiscomment"), {QStringLiteral("-l"), QStringLiteral("-R"), AFile});
        Comments comments;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            comments.append({line.left(equals), line.mid(equals + 1)});
        }
        return comments;
    }

    // The vendor as metaflac or ogginfo show it.
    static QString vendor(const QString &AFile)
    {
        if (isFlac(AFile))
            return tool(QStringLiteral("metaflac"), {"--show-vendor-tag", AFile}).trimmed();
        for (const QString &line : tool(QStringLiteral("ogginfo"), {AFile}).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Vendor: ")))
                return line.mid(8);
        return {};
    }

    // The PICTURE blocks as metaflac lists them, in the fields of nimbal info.
    static QJsonArray listedPictures(const QString &AFile)
    {
        QJsonArray pictures;
        const QString text = tool(QStringLiteral("metaflac"), {"--list", "--block-type=PICTURE", AFile});
        for (const QString &block : text.split(QStringLiteral("METADATA block #"), Qt::SkipEmptyParts)) {
            QJsonObject picture;
            for (QString line : block.split(QLatin1Char('\n'))) {
                line = line.trimmed();
                const auto number = [&line] { return line.section(QLatin1Char(' '), -1).toLongLong(); };
                if (line.startsWith(QLatin1String("type: ")))
                    picture[QStringLiteral("type")] = line.section(QLatin1Char(' '), 1, 1).toInt();
                else if (line.startsWith(QLatin1String("MIME type: ")))
                    picture[QStringLiteral("mime")] = line.mid(11);
                else if (line.startsWith(QLatin1String("description: ")))
                    picture[QStringLiteral("description")] = line.mid(13);
                else if (line.startsWith(QLatin1String("width: ")))
                    picture[QStringLiteral("width")] = number();
                else if (line.startsWith(QLatin1String("height: ")))
                    picture[QStringLiteral("height")] = number();
                else if (line.startsWith(QLatin1String("depth: ")))
                    picture[QStringLiteral("depth")] = number();
                else if (line.startsWith(QLatin1String("data length: ")))
                    picture[QStringLiteral("size")] = number();
            }
            pictures.append(picture);
        }
        return pictures;
    }

    static QJsonObject mutagenView(const QString &AFile)
    {
        return QJsonDocument::fromJson(testsupport::mutagenVorbisView(AFile)).object();
    }

    static void mutagenWrite(const QString &AFile, const Comments &AComments, const QString &APicture = {})
    {
        QStringList args = {QStringLiteral("-c"), kMutagenWrite, AFile,
                            QString::fromUtf8(QJsonDocument(commentsJson(AComments)).toJson(QJsonDocument::Compact))};
        if (!APicture.isEmpty())
            args << APicture;
        const testsupport::ToolResult r = testsupport::run(kPython, args);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    }

    // Tags a file with metaflac or vorbiscomment, replacing its comments;
    // AMetaflacOptions (pictures, replay gain, a CUE sheet) go to FLAC files only.
    static void toolWrite(const QString &AFile, const Comments &AComments, const QStringList &AMetaflacOptions = {})
    {
        QStringList args;
        if (isFlac(AFile)) {
            args << QStringLiteral("--no-utf8-convert") << QStringLiteral("--remove-all-tags");
            for (const auto &[key, value] : AComments)
                args << QStringLiteral("--set-tag=%1=%2").arg(key, value);
            tool(QStringLiteral("metaflac"), args + AMetaflacOptions << AFile);
        } else {
            args << QStringLiteral("-w") << QStringLiteral("-R");
            for (const auto &[key, value] : AComments)
                args << QStringLiteral("-t") << key + QLatin1Char('=') + value;
            tool(QStringLiteral("vorbiscomment"), args << AFile);
        }
    }

    // ffmpeg's decoding of a file's audio, as raw samples.
    static QByteArray decoded(const QString &AFile) { return testsupport::ffmpegDecode(AFile); }

    static QJsonObject probedTags(const QString &AFile)
    {
        return QJsonDocument::fromJson(testsupport::ffprobeTags(AFile, true)).object();
    }
};

} // namespace

// The comments, pictures and vendor another tagger wrote read as that
// tagger's own tools list them, repeated keys merged; the chosen values and
// the audio properties agree with metaflac, ogginfo and ffprobe.
TEST_F(VorbisFilesTest, ReadsWhatOtherTaggersWrote)
{
    const QString png = picture(QStringLiteral("front.png"), "40x30");
    const QString jpg = picture(QStringLiteral("back.jpg"), "64x48");
    ASSERT_TRUE(writeFile(path(QStringLiteral("sheet.cue")),
                          "FILE \"tone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"));
    const QString bigValue(100000, QLatin1Char('x'));
    const struct {
        const char *name;
        const char *file;
        bool gain;
    } cases[] = {
        {"metaflac with pictures, replay gain and a CUE sheet", "metaflac.flac", true},
        {"mutagen with a picture", "mutagen.flac", false},
        {"vorbiscomment and vorbisgain", "vorbiscomment.ogg", true},
        {"mutagen with a comment spanning pages", "mutagen.ogg", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = encode(QLatin1String(c.file));
        ASSERT_FALSE(file.isEmpty());
        const bool flac = isFlac(file);
        const bool byMutagen = QLatin1String(c.name).startsWith(QLatin1String("mutagen"));
        if (byMutagen) {
            mutagenWrite(file, flac ? kComments : kComments + Comments{{"DESCRIPTION", bigValue}},
                         flac ? png : QString());
        } else if (flac) {
            toolWrite(file, kComments,
                      {QStringLiteral("--import-picture-from=3||Front||%1").arg(png),
                       QStringLiteral("--import-picture-from=4|image/jpeg|Back||%1").arg(jpg),
                       QStringLiteral("--add-replay-gain"),
                       QStringLiteral("--import-cuesheet-from=%1").arg(path(QStringLiteral("sheet.cue")))});
        } else {
            toolWrite(file, kComments);
            tool(QStringLiteral("vorbisgain"), {QStringLiteral("-q"), QStringLiteral("-a"), file});
        }
        if (!flac && byMutagen) {
            const OggView view = oggView(readFile(file));
            ASSERT_GT(view.pagesOfPacket.value(1), 1) << "the comment packet was meant to span pages";
        }

        const Comments comments = listed(file);
        ASSERT_GE(comments.size(), kComments.size());
        const QJsonObject i = info(file);
        EXPECT_EQ(i[QStringLiteral("fileType")].toString(), QLatin1String(flac ? "FLAC" : "OGG"));
        const QJsonObject block = i[QStringLiteral("tags")].toObject()[QStringLiteral("VorbisComments")].toObject();
        EXPECT_EQ(block[QStringLiteral("frames")].toArray(), mergedFrames(comments));
        EXPECT_EQ(block[QStringLiteral("vendor")].toString(), vendor(file));
        EXPECT_EQ(i[QStringLiteral("profile")].toString(), vendor(file));
        EXPECT_EQ(block[QStringLiteral("pictures")].toArray(), flac ? listedPictures(file) : QJsonArray());

        const QJsonObject properties = i[QStringLiteral("properties")].toObject();
        EXPECT_EQ(properties[QStringLiteral("Title")].toString(), kUnicodeTitle);
        EXPECT_EQ(properties[QStringLiteral("Artist")].toString(), QStringLiteral("Sigur Rós;Jónsi"));
        EXPECT_EQ(properties[QStringLiteral("Album")].toString(), QStringLiteral("Ágætis byrjun"));
        EXPECT_EQ(properties[QStringLiteral("Genre")].toString(), QStringLiteral("Post-rock;Ambient"));
        EXPECT_EQ(properties[QStringLiteral("Publisher")].toString(), QStringLiteral("Label"));
        EXPECT_EQ(properties[QStringLiteral("CurrentTrack")].toInt(), 3);
        EXPECT_EQ(properties[QStringLiteral("TotalTrack")].toInt(), 12);
        EXPECT_EQ(properties[QStringLiteral("RecordingDate")].toString(), QStringLiteral("2004"));
        if (!flac && byMutagen) {
            EXPECT_EQ(mergedFrames(comments).last()[QStringLiteral("text")].toString().size(), bigValue.size());
        }
        const QJsonObject gain = i[QStringLiteral("replayGain")].toObject();
        if (c.gain) {
            for (const auto &[key, value] : comments) {
                if (key == QLatin1String("REPLAYGAIN_TRACK_GAIN")) {
                    EXPECT_DOUBLE_EQ(gain[QStringLiteral("trackGain")].toDouble(), value.section(' ', 0, 0).toDouble());
                }
                if (key == QLatin1String("REPLAYGAIN_ALBUM_PEAK")) {
                    EXPECT_DOUBLE_EQ(gain[QStringLiteral("albumPeak")].toDouble(), value.toDouble());
                }
            }
            EXPECT_EQ(gain.size(), 4) << QJsonDocument(gain).toJson().constData();
        } else {
            EXPECT_TRUE(gain.isEmpty());
        }

        // The audio properties.
        const testsupport::ToolResult probe =
            testsupport::run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                                         "stream=sample_rate,channels,duration", "-of", "json", file});
        const QJsonObject stream =
            QJsonDocument::fromJson(probe.out).object()[QStringLiteral("streams")].toArray().at(0).toObject();
        EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), stream[QStringLiteral("sample_rate")].toString().toInt());
        EXPECT_EQ(i[QStringLiteral("channels")].toInt(), stream[QStringLiteral("channels")].toInt());
        EXPECT_EQ(i[QStringLiteral("duration")].toInt(),
                  int(std::floor(stream[QStringLiteral("duration")].toString().toDouble())));
        if (flac) {
            const QStringList shown = tool(QStringLiteral("metaflac"), {"--show-sample-rate", "--show-channels",
                                                                        "--show-bps", "--show-total-samples", file})
                                          .split(QLatin1Char('\n'));
            ASSERT_GE(shown.size(), 4);
            EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), shown[0].toInt());
            EXPECT_EQ(i[QStringLiteral("channels")].toInt(), shown[1].toInt());
            EXPECT_EQ(i[QStringLiteral("bitsPerSample")].toInt(), shown[2].toInt());
            EXPECT_EQ(i[QStringLiteral("duration")].toInt(), shown[3].toInt() / shown[0].toInt());
        } else {
            const QString listing = tool(QStringLiteral("ogginfo"), {file});
            const qsizetype at = listing.indexOf(QLatin1String("Nominal bitrate: "));
            ASSERT_GE(at, 0) << listing.toStdString();
            EXPECT_EQ(i[QStringLiteral("bitrate")].toInt(),
                      qRound(listing.mid(at + 17).section(QLatin1Char(' '), 0, 0).toDouble()));
        }
    }
}

// What nimbal tag writes over another tagger's comments: the given values
// replace the known comments; replay gain, unknown keys and the subtracks
// stay, and so do the vendor and the pictures a new cover does not replace.
// Every other reader sees the same, and the audio is untouched.
TEST_F(VorbisFilesTest, WrittenCommentsReadBackInOtherReaders)
{
    const QString png = picture(QStringLiteral("front.png"), "40x30");
    const QString jpg = picture(QStringLiteral("back.jpg"), "64x48");
    const QString cover = picture(QStringLiteral("cover.jpg"), "80x60");
    const Comments kept = {{"Mood Of The Day", "calm"},
                           {"Dunmo_SUBTRACKS", "1 Intro"},
                           {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"},
                           {"REPLAYGAIN_TRACK_PEAK", "0.5"}};
    const Comments given = {{"TITLE", kUnicodeTitle}, {"ARTIST", "Sigur Rós"}, {"ALBUM", "Album"}, {"GENRE", "Jazz"},
                            {"DATE", "2001"},         {"TRACKNUMBER", "7"},    {"COMMENT", "Said"}};
    for (const char *name : {"written.flac", "written.ogg"}) {
        SCOPED_TRACE(name);
        const QString file = encode(QLatin1String(name));
        ASSERT_FALSE(file.isEmpty());
        const bool flac = isFlac(file);
        toolWrite(file, Comments{{"TITLE", "Old title"}, {"ARTIST", "Old"}, {"album", "Old"}} + kept,
                  {QStringLiteral("--import-picture-from=3||Front||%1").arg(png),
                   QStringLiteral("--import-picture-from=4|image/jpeg|Back||%1").arg(jpg)});
        const QString vendorBefore = vendor(file);
        const QByteArray audioBefore = decoded(file);
        ASSERT_FALSE(audioBefore.isEmpty());
        qsizetype framesAt = 0;
        flacBlocks(readFile(file), &framesAt);
        const QByteArray framesBefore = readFile(file).mid(framesAt);
        const QJsonArray picturesBefore = flac ? mutagenView(file)[QStringLiteral("pictures")].toArray() : QJsonArray();

        QStringList args = {"tag", "--title", kUnicodeTitle, "--artist", "Sigur Rós", "--album", "Album"};
        args += QStringList{"--genre", "Jazz", "--year", "2001", "--track", "7", "--comment", "Said"};
        if (flac)
            args += QStringList{"--cover", cover};
        const testsupport::ToolResult r = nimbal(args << file);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();

        const Comments expected = kept + given;
        EXPECT_EQ(sorted(listed(file)), sorted(expected));
        const QJsonObject view = mutagenView(file);
        EXPECT_EQ(view[QStringLiteral("comments")].toArray(), commentsJson(listed(file)));
        EXPECT_EQ(view[QStringLiteral("vendor")].toString(), vendorBefore);
        EXPECT_EQ(vendor(file), vendorBefore);
        const QJsonObject probed = probedTags(file);
        EXPECT_EQ(probed[QStringLiteral("title")].toString(), kUnicodeTitle);
        EXPECT_EQ(probed[QStringLiteral("artist")].toString(), QStringLiteral("Sigur Rós"));
        EXPECT_EQ(probed[QStringLiteral("track")].toString(), QStringLiteral("7"));
        EXPECT_EQ(probed[QStringLiteral("date")].toString(), QStringLiteral("2001"));
        EXPECT_EQ(probed[QStringLiteral("replaygain_track_gain")].toString(), QStringLiteral("-6.50 dB"));
        EXPECT_EQ(probed[QStringLiteral("mood of the day")].toString(), QStringLiteral("calm"));
        // nimbal info reads its own writing the same.
        QJsonArray frames = info(file)[QStringLiteral("tags")]
                                .toObject()[QStringLiteral("VorbisComments")]
                                .toObject()[QStringLiteral("frames")]
                                .toArray();
        EXPECT_EQ(frames, mergedFrames(listed(file)));

        EXPECT_EQ(decoded(file), audioBefore);
        if (flac) {
            EXPECT_EQ(testsupport::run(QStringLiteral("flac"), {"-t", "-s", file}).exitCode, 0);
            flacBlocks(readFile(file), &framesAt);
            ASSERT_GT(framesAt, 0);
            EXPECT_EQ(sha1(readFile(file).mid(framesAt)), sha1(framesBefore));
            // The new cover in place of the front cover; the back cover as it was.
            QJsonArray pictures = view[QStringLiteral("pictures")].toArray();
            ASSERT_EQ(pictures.size(), 2);
            if (pictures[0][QStringLiteral("type")].toInt() != 3)
                pictures = {pictures[1], pictures[0]};
            const QByteArray coverBytes = readFile(cover);
            EXPECT_EQ(pictures[0][QStringLiteral("type")].toInt(), 3);
            EXPECT_EQ(pictures[0][QStringLiteral("mime")].toString(), QStringLiteral("image/jpeg"));
            EXPECT_EQ(pictures[0][QStringLiteral("width")].toInt(), 80);
            EXPECT_EQ(pictures[0][QStringLiteral("height")].toInt(), 60);
            EXPECT_EQ(pictures[0][QStringLiteral("sha1")].toString(), sha1(coverBytes));
            EXPECT_EQ(pictures[1], picturesBefore.at(1)) << "the back cover";
        } else {
            EXPECT_EQ(testsupport::run(QStringLiteral("ogginfo"), {QStringLiteral("-q"), file}).exitCode, 0);
        }
    }
}

// The other metadata blocks of a FLAC file keep their bytes and their order
// through a write, whatever comes and goes in front of them, the frames are
// the same bytes, and the last-block flag ends the metadata.
TEST_F(VorbisFilesTest, FLACBlocksAndFramesStay)
{
    ASSERT_TRUE(writeFile(path(QStringLiteral("sheet.cue")),
                          "FILE \"tone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"));
    const QString cover = picture(QStringLiteral("cover.png"), "40x30");
    const struct {
        const char *name;
        QStringList encoderOptions;
        QStringList tagOptions;
    } cases[] = {
        {"STREAMINFO alone", {"--no-padding", "--no-seektable"}, {"--title", "T"}},
        {"SEEKTABLE, CUESHEET and APPLICATION blocks", {}, {"--title", "T"}},
        {"SEEKTABLE, CUESHEET and APPLICATION blocks behind a new cover", {}, {"--cover", cover}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = encode(QStringLiteral("blocks.flac"), c.encoderOptions);
        ASSERT_FALSE(file.isEmpty());
        if (!c.encoderOptions.isEmpty())
            tool(QStringLiteral("metaflac"), {"--remove", "--block-type=VORBIS_COMMENT", "--dont-use-padding", file});
        QByteArray bytes = readFile(file);
        qsizetype framesAt = 0;
        QList<FlacBlock> blocks = flacBlocks(bytes, &framesAt);
        ASSERT_GT(framesAt, 0);
        if (!c.encoderOptions.isEmpty()) {
            ASSERT_EQ(blocks.size(), 1);
        } else {
            tool(QStringLiteral("metaflac"),
                 {QStringLiteral("--import-cuesheet-from=%1").arg(path(QStringLiteral("sheet.cue"))), file});
            // An APPLICATION block right behind STREAMINFO, which metaflac cannot add.
            bytes = readFile(file);
            const QByteArray application = "Nmbl" + QByteArray("application data\0\1\2", 19);
            QByteArray header(4, '\0');
            qToBigEndian<quint32>(quint32(2 << 24 | application.size()), header.data());
            bytes.insert(4 + 4 + 34, header + application);
            ASSERT_TRUE(writeFile(file, bytes));
            blocks = flacBlocks(bytes, &framesAt);
            ASSERT_GT(framesAt, 0);
        }
        const QByteArray frames = bytes.mid(framesAt);
        // STREAMINFO and the blocks that are neither comments, pictures nor padding.
        const auto others = [](QList<FlacBlock> ABlocks) {
            ABlocks.removeIf(
                [](const FlacBlock &ABlock) { return ABlock.type == 1 || ABlock.type == 4 || ABlock.type == 6; });
            for (FlacBlock &block : ABlocks)
                block.last = false;
            return ABlocks;
        };

        const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + c.tagOptions << file);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QByteArray written = readFile(file);
        qsizetype writtenFramesAt = 0;
        const QList<FlacBlock> writtenBlocks = flacBlocks(written, &writtenFramesAt);
        ASSERT_GT(writtenFramesAt, 0);
        EXPECT_EQ(written.mid(writtenFramesAt), frames);
        EXPECT_EQ(others(writtenBlocks), others(blocks));
        EXPECT_EQ(writtenBlocks.first().type, 0);
        EXPECT_EQ(std::count_if(writtenBlocks.begin(), writtenBlocks.end(),
                                [](const FlacBlock &ABlock) { return ABlock.type == 4; }),
                  1);

        // metaflac sees the same blocks, the last one flagged last and no other.
        const QString list = tool(QStringLiteral("metaflac"), {QStringLiteral("--list"), file});
        EXPECT_EQ(list.count(QLatin1String("METADATA block #")), writtenBlocks.size());
        EXPECT_EQ(list.count(QLatin1String("is last: true")), 1);
        EXPECT_GT(list.lastIndexOf(QLatin1String("is last: true")),
                  list.lastIndexOf(QLatin1String("METADATA block #")));
        EXPECT_EQ(testsupport::run(QStringLiteral("flac"), {"-t", "-s", file}).exitCode, 0);
    }
}

// An Ogg Vorbis file keeps its audio pages, their granules and its other
// header packets through writes that grow the comment packet past 64 KB (it
// then spans pages) and shrink it again; every checksum holds, the page
// numbers run on, and ogginfo and ffmpeg find the same stream.
TEST_F(VorbisFilesTest, OggPagesStayWhole)
{
    const QString file = encode(QStringLiteral("pages.ogg"));
    ASSERT_FALSE(file.isEmpty());
    const OggView before = oggView(readFile(file));
    ASSERT_EQ(before.invalidBytes, 0);
    ASSERT_GE(before.packets.size(), 4);
    const QByteArray audio = decoded(file);
    const QString longComment(70000, QLatin1Char('c'));
    for (const QString &comment : {longComment, QStringLiteral("short")}) {
        SCOPED_TRACE(comment.size());
        const testsupport::ToolResult r = nimbal({QStringLiteral("tag"), QStringLiteral("--title"), kUnicodeTitle,
                                                  QStringLiteral("--comment"), comment, file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();

        const OggView after = oggView(readFile(file));
        EXPECT_EQ(after.invalidBytes, 0);
        EXPECT_EQ(after.serials, QList<quint32>(after.serials.size(), before.serials.first()));
        for (qsizetype i = 0; i < after.sequence.size(); ++i)
            EXPECT_EQ(after.sequence[i], quint32(i)) << "page " << i;
        ASSERT_EQ(after.packets.size(), before.packets.size());
        EXPECT_EQ(after.packets[0], before.packets[0]);
        EXPECT_TRUE(after.packets[1].startsWith("\x03vorbis"));
        // A packet of 255 * 255 bytes or more cannot end on the page it begins on.
        EXPECT_EQ(after.pagesOfPacket[1] > 1, after.packets[1].size() >= 255 * 255) << after.pagesOfPacket[1];
        EXPECT_EQ(after.packets[1].size() >= 255 * 255, comment == longComment);
        EXPECT_TRUE(after.packets.mid(2) == before.packets.mid(2)) << "the setup and audio packets";
        EXPECT_TRUE(after.audioPages() == before.audioPages()) << "the audio pages and their granules";
        // Beginning and end of the stream are flagged on the first and last page only.
        EXPECT_EQ(after.flags.first() & 2, 2);
        EXPECT_EQ(after.flags.last() & 4, 4);
        EXPECT_EQ(std::count_if(after.flags.begin(), after.flags.end(), [](int AFlags) { return AFlags & 6; }), 2);

        const testsupport::ToolResult checked = testsupport::run(QStringLiteral("ogginfo"), {file});
        EXPECT_EQ(checked.exitCode, 0) << checked.out.right(2000).constData();
        EXPECT_FALSE(checked.out.contains("WARNING") || checked.out.contains("Warning"))
            << checked.out.right(2000).constData();
        Comments expected = {{"TITLE", kUnicodeTitle}, {"COMMENT", comment}};
        EXPECT_TRUE(sorted(listed(file)) == sorted(expected));
        EXPECT_EQ(decoded(file), audio);
    }
}

// A write that fails leaves the file as it was, with no working file beside
// it, and says why.
TEST_F(VorbisFilesTest, AFailedWriteLeavesTheFile)
{
    for (const char *name : {"protected.flac", "protected.ogg"}) {
        SCOPED_TRACE(name);
        const QString file = encode(QLatin1String(name));
        ASSERT_FALSE(file.isEmpty());
        toolWrite(file, {{"TITLE", "Old title"}});
        // The permission bits stop this process even as root.
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        const QByteArray before = readFile(file);
        const QStringList folder = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
        const testsupport::ToolResult r =
            nimbal({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("is write-protected")) << r.err.constData();
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), folder);
        QDirIterator left(path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    }
}
