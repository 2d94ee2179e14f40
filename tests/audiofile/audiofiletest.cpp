// The facade: file types, tag blocks and audio positions, cache files, the MPEG
// tag writer and tag removal (audio bytes must survive unchanged), bad input.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/apev2/vexaapev2tag.h"
#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/lyrics3/vexalyrics3v2tag.h"
#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofilehelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// A file built as [ID3v2][audio][APEv2][Lyrics3v2][ID3v1] with known places.
struct Layout {
    // This is also where the audio starts, because the fixture's tag fills exactly this many
    // bytes.
    int id3v2 = 0; // size of the ID3v2 tag, 0 for none
    int ape = 0;   // 0 none, 1 with header, 2 without header
    bool lyrics = false;
    bool id3v1 = false;

    // The trailing blocks are built separately so the tests can add up their sizes when locating
    // each offset.
    QByteArray apeBytes() const { return ape ? apeTag(ape == 1) : QByteArray(); }
    QByteArray lyricsBytes() const { return lyrics ? lyricsTag() : QByteArray(); }
    QByteArray id3v1Bytes() const { return id3v1 ? id3v1Tag() : QByteArray(); }
    QByteArray build(const QByteArray &audio) const
    {
        // The block order matches the Layout comment, and the audio stays untouched between the
        // ID3v2 tag and the trailing tags.
        return (id3v2 ? id3v2Tag(id3v2) : QByteArray()) + audio + apeBytes() + lyricsBytes() + id3v1Bytes();
    }
    // This label is attached to each failure so the combination that broke is named.
    std::string name() const
    {
        return QStringLiteral("id3v2=%1 ape=%2 lyrics=%3 id3v1=%4")
            .arg(id3v2)
            .arg(ape)
            .arg(lyrics)
            .arg(id3v1)
            .toStdString();
    }
};

// The loops give 2 × 3 × 2 × 2 = 24 layouts, covering every mix of no or a 1000-byte ID3v2 tag,
// three APEv2 forms, and Lyrics3v2 and ID3v1 tags present or absent.
QList<Layout> allLayouts()
{
    QList<Layout> layouts;
    for (int id3v2 : {0, 1000})
        for (int ape : {0, 1, 2})
            for (bool lyrics : {false, true})
                for (bool id3v1 : {false, true})
                    layouts.append({id3v2, ape, lyrics, id3v1});
    return layouts;
}

// An MD5 hex digest keeps comparisons of whole audio ranges short in failure output.
QByteArray hash(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// Runs python3-mutagen on a file: the ID3v2 title, the ID3v1 title and the APEv2 title.
QJsonObject mutagenTags(const QString &path)
{
    // The script prints a JSON object holding only the titles it could read, so a missing key
    // reads back as an empty string. The ID3v1 title is read only when "TAG" sits 128 bytes from
    // the end.
    static const QString script = QStringLiteral(R"(
import json, sys
from mutagen.id3 import ID3, ParseID3v1
from mutagen.apev2 import APEv2
out = {}
try:
    out['id3v2'] = str(ID3(sys.argv[1], load_v1=False)['TIT2'])
except Exception:
    pass
data = open(sys.argv[1], 'rb').read()
if data[-128:-125] == b'TAG':
    out['id3v1'] = str((ParseID3v1(data[-128:]) or {}).get('TIT2', ''))
try:
    out['ape'] = str(APEv2(sys.argv[1])['Title'])
except Exception:
    pass
print(json.dumps(out))
)");
    // The script is passed with -c, and the file path becomes sys.argv[1].
    const auto r = testsupport::run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    return QJsonDocument::fromJson(r.out).object();
}

// The availability check lets the mutagen cross-checks be skipped, rather than fail, where the
// module is absent.
bool haveMutagen()
{
    return testsupport::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QStringLiteral("import mutagen")})
               .exitCode == 0;
}

class AudioFileTest : public ::testing::Test
{
protected:
    // The MPEG audio is encoded once per suite, as 4 s at 128 kbps, and shared by every test. If
    // lame is missing or encoding fails, sAudio stays empty.
    static void SetUpTestSuite()
    {
        sDir = new QTemporaryDir;
        const QString path = sDir->filePath(QStringLiteral("base.mp3"));
        if (testsupport::haveTool(QStringLiteral("lame")) &&
            lameMp3(path, {QStringLiteral("-b"), QStringLiteral("128")}, 4.0))
            sAudio = readFile(path);
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }
    void SetUp() override
    {
        // The skip covers every fixture test, since all of them build files around sAudio.
        if (sAudio.isEmpty())
            GTEST_SKIP() << "lame is not installed";
        // Both hooks are reset so no test inherits a probe or handler left by an earlier one.
        TVexaAudioFileHelper::SetMessageHandler(nullptr);
        TVexaAudioFileHelper::SetFreeSpaceProbe(nullptr);
    }
    QString path(const QString &name) const { return FDir.filePath(name); }
    // A failed write is recorded with EXPECT rather than ASSERT, so the path is still returned.
    QString make(const QString &name, const QByteArray &data) const
    {
        const QString p = path(name);
        EXPECT_TRUE(writeFile(p, data));
        return p;
    }

    // sDir is deleted in TearDownTestSuite, and the shared encoded file inside it goes with it.
    static QTemporaryDir *sDir;
    static QByteArray sAudio;
    // Each test gets a fresh directory, so file names such as "combo.mp3" can be reused across
    // tests.
    QTemporaryDir FDir;
};
QTemporaryDir *AudioFileTest::sDir = nullptr;
QByteArray AudioFileTest::sAudio;

} // namespace

TEST(AudioFileTypes, ByExtension)
{
    // The type comes from the extension alone, with case ignored. "id32" and "L3" are cache types,
    // while "ID31" and "L32" are unknown. A name with no dot is unknown, and ".mp3" in a folder
    // name does not count.
    const struct {
        const char *name;
        TVexaAudioFileFileTypes type;
    } cases[] = {
        {"a.mp3", aftMPEG},          {"a.Mp3", aftMPEG},     {"a.MP2", aftMPEG},        {"a.mpc", aftMPEGPlus},
        {"a.mp+", aftMPEGPlus},      {"a.wma", aftWMA},      {"a.ape", aftMonkey},      {"a.flac", aftFLAC},
        {"a.fla", aftFLAC},          {"a.ogg", aftOGG},      {"a.id32", aftID3v2Cache}, {"a.L3", aftLyrics3Cache},
        {"a.m4b", aftM4A},           {"a.mp4", aftM4A},      {"a.m4a", aftM4A},         {"a.m4p", aftM4A},
        {"a.aac", aftAAC},           {"a.wav", aftWAVE},     {"a.wave", aftWAVE},       {"a.wv", aftWavePack},
        {"a.WVC", aftWavePack},      {"a.ID31", aftUnknown}, {"a.L32", aftUnknown},     {"mp3", aftUnknown},
        {"dir.mp3/file", aftUnknown}};
    for (const auto &c : cases)
        EXPECT_EQ(TVexaAudioFile::FileTypeFromName(QString::fromLatin1(c.name)), c.type) << c.name;
}

TEST_F(AudioFileTest, TagBlocksAndAudioPositionsInEveryCombination)
{
    // Both the full load and the properties-only load must agree on every position for each
    // layout.
    for (const Layout &l : allLayouts()) {
        const QString file = make(QStringLiteral("combo.mp3"), l.build(sAudio));
        const qint64 audioStart = l.id3v2;
        const qint64 audioEnd = audioStart + sAudio.size();
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            ASSERT_TRUE(quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file)) << l.name();
            EXPECT_EQ(audio.AudioStartPosition(), audioStart) << l.name();
            EXPECT_EQ(audio.AudioEndPosition(), audioEnd) << l.name();
            EXPECT_EQ(audio.AudioDataSize(), sAudio.size()) << l.name();
            EXPECT_TRUE(audio.MPEGObject()->Exists()) << l.name();
            EXPECT_EQ(audio.ActiveFileClass(), audio.MPEGObject());

            const TContainedTags tags = audio.GetTags();
            EXPECT_EQ(tags.ID3v2, l.id3v2 > 0) << l.name();
            EXPECT_EQ(tags.APEv2, l.ape > 0) << l.name();
            EXPECT_EQ(tags.Lyrics3v2, l.lyrics) << l.name();
            EXPECT_EQ(tags.ID3v1, l.id3v1) << l.name();
            // PresentTags is a bit mask with ID3v1 = 1, ID3v2 = 2, Lyrics3v2 = 4 and APEv2 = 8, so
            // a file with all four gives 15.
            EXPECT_EQ(audio.PresentTags(),
                      (l.id3v1 ? 1 : 0) | (l.id3v2 ? 2 : 0) | (l.lyrics ? 4 : 0) | (l.ape ? 8 : 0));

            EXPECT_EQ(audio.ID3v2Size(), l.id3v2);
            // The trailing blocks are walked from the audio end in file order, and each expected
            // offset is the previous one plus the previous block's size.
            qint64 at = audioEnd;
            if (l.ape) {
                EXPECT_EQ(audio.APEv2Offset(), at) << l.name();
                // APEv2Size is expected to leave out the 32-byte header when the tag has one (ape
                // == 1), whereas the offset marks where the whole block starts.
                EXPECT_EQ(audio.APEv2Size(), l.apeBytes().size() - (l.ape == 1 ? 32 : 0)) << l.name();
                at += l.apeBytes().size();
            }
            if (l.lyrics) {
                EXPECT_EQ(audio.Lyrics3v2Offset(), at) << l.name();
                EXPECT_EQ(audio.Lyrics3v2Size(), l.lyricsBytes().size()) << l.name();
                at += l.lyricsBytes().size();
            }
            if (l.id3v1) {
                EXPECT_EQ(audio.ID3v1Offset(), at) << l.name();
            }
        }
    }
}

// Each file type reads the tags its type carries, and an ID3v2 tag in front as
// the type wants it: read, only skipped, or skipped with its header counted.
TEST_F(AudioFileTest, EachFileTypeReadsTheTagsItCarries)
{
    // The same bytes are written under each extension, so only the reader chosen by the extension
    // changes the result.
    const QByteArray data = id3v2Tag(1000) + sAudio + apeTag() + id3v1Tag();
    const struct {
        const char *ext;
        bool id3v2, id3v1, ape;
        quint8 present;
        bool unknown; // the unknown reader answered
    } cases[] = {
        {"mp3", true, true, true, 11, false},
        {"mp2", true, true, true, 11, false},
        {"ape", true, true, true, 11, true},
        {"wv", true, true, true, 11, true},
        // The stream is MPEG audio: no reader of another format takes it (an
        // MPEG frame has the sync word of an ADTS frame, but a layer).
        {"mpc", false, true, true, 9, true},
        {"aac", false, true, true, 9, true},
        {"flac", true, true, false, 2, true},
        {"ogg", false, false, false, 0, true},
        {"wma", false, false, false, 0, true},
        {"m4a", false, false, false, 0, false},
        {"wav", false, false, false, 0, true},
        {"id32", true, false, false, 2, true},
        {"L3", false, false, false, 0, true},
        {"xyz", false, false, false, 0, true},
    };
    // Per the table, present 11 is 1 + 2 + 8, meaning ID3v1, ID3v2 and APEv2, and 9 is the same
    // without ID3v2.
    for (const auto &c : cases) {
        const QString file = make(QStringLiteral("typed.") + QLatin1String(c.ext), data);
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            ASSERT_TRUE(quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file)) << c.ext;
            const TContainedTags tags = audio.GetTags();
            EXPECT_EQ(tags.ID3v2, c.id3v2) << c.ext;
            EXPECT_EQ(tags.ID3v1, c.id3v1) << c.ext;
            EXPECT_EQ(tags.APEv2, c.ape) << c.ext;
            EXPECT_FALSE(tags.Lyrics3v2 || tags.VorbisComments || tags.WMA || tags.M4A || tags.WAV) << c.ext;
            EXPECT_EQ(audio.PresentTags(), c.present) << c.ext;
            // The audio starts at 1000 only for the types that count the leading ID3v2 tag, and at
            // 0 where it is ignored.
            EXPECT_EQ(audio.AudioStartPosition(), c.id3v2 ? 1000 : 0) << c.ext;
            EXPECT_EQ(audio.IsUnknownFile(), c.unknown) << c.ext;
        }
    }
}

// An ID3v2 tag whose size runs into the ID3v1 tag (a damaged file): no
// audio between them, and a tag write keeps the file's bytes in order.
TEST_F(AudioFileTest, ALeadingTagThatRunsIntoTheTrailingOnesLeavesNoAudio)
{
    // The tag claims 1000 bytes; the ID3v1 tag begins at 940.
    const QString file =
        make(QStringLiteral("overlap.mp3"), id3v2Tag(1000).left(900) + QByteArray(40, '\0') + id3v1Tag());
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(file));
    ASSERT_TRUE(audio.ID3v2Tag()->Exists());
    ASSERT_TRUE(audio.ID3v1Tag()->Exists());
    // With the tag end beyond the ID3v1 start, the audio end is expected to fall back to the
    // start, never before it.
    EXPECT_EQ(audio.AudioEndPosition(), audio.AudioStartPosition());
    EXPECT_EQ(audio.AudioDataSize(), 0);
}

TEST_F(AudioFileTest, ApplyTagsKeepsTheAudioBytes)
{
    // The cache tags are larger than, equal to, and smaller than the 1000-byte tag in the files,
    // so the writer must grow, keep and shrink the front of the file.
    const QString bigID3v2 = make(QStringLiteral("big.ID32"), id3v2Tag(3000, "Grown"));
    const QString sameID3v2 = make(QStringLiteral("same.ID32"), id3v2Tag(1000, "Same"));
    const QString smallID3v2 = make(QStringLiteral("small.ID32"), id3v2Tag(300, "Shrunk"));
    const QString lyricsCache = make(QStringLiteral("new.L32"), lyricsTag("New lyrics title"));
    const QString id3v1Cache = make(QStringLiteral("new.ID31"), id3v1Tag("New v1"));
    // This is 3 + 124 + 1 = 128 bytes, an ID3v1 tag with no values and genre byte 255. The
    // "removed" case expects no ID3v1 tag afterwards.
    QByteArray emptyV1 = QByteArray("TAG") + QByteArray(124, '\0') + char(255);
    const QString emptyID3v1Cache = make(QStringLiteral("empty.ID31"), emptyV1);
    // A cache name that does not exist is expected to remove the ID3v2 tag, giving a size of 0
    // afterwards.
    const QString missing = path(QStringLiteral("missing.ID32"));

    const struct {
        const char *what;
        QString id3v2Cache, lyricsCache, id3v1Cache;
        qint64 newID3v2;        // expected ID3v2 size afterwards
        const char *id3v2Title; // expected by an independent reader ("" = none)
        const char *id3v1Title;
        bool lyrics;
    } cases[] = {
        {"grown", bigID3v2, lyricsCache, id3v1Cache, 3000, "Grown", "New v1", true},
        {"same size", sameID3v2, QString(), QString(), 1000, "Same", "Id3v1 title", true},
        {"shrunk", smallID3v2, QString(), id3v1Cache, 300, "Shrunk", "New v1", true},
        // No cache name: the loaded model is saved again (header and its one frame, no padding).
        {"kept", QString(), QString(), QString(), 26, "Title", "Id3v1 title", true},
        {"ID3v2 removed, ID3v1 removed", missing, QString(), emptyID3v1Cache, 0, "", "", true},
    };
    // Availability is checked once, and the independent-reader checks below run only when it is
    // present.
    const bool mutagen = haveMutagen();
    for (const auto &c : cases) {
        // These layouts cover an APEv2 tag with and without a header, and a missing ID3v1 tag
        // behind Lyrics3v2.
        for (const Layout &l :
             {Layout{1000, 1, true, true}, Layout{1000, 2, false, true}, Layout{1000, 0, true, false}}) {
            const QString file = make(QStringLiteral("apply.mp3"), l.build(sAudio));
            TVexaAudioFile audio;
            ASSERT_TRUE(audio.LoadFromFile(file));
            audio.ApplyID3AndLyricsTagsToMPEGFile(file, c.id3v2Cache, c.lyricsCache, c.id3v1Cache);

            TVexaAudioFile after;
            ASSERT_TRUE(after.LoadFromFile(file));
            const std::string what = std::string(c.what) + " " + l.name();
            EXPECT_EQ(after.ID3v2Size(), c.newID3v2) << what;
            const QByteArray bytes = readFile(file);
            // The file is reloaded and the audio is located afresh, so a shifted or damaged audio
            // range shows as a hash mismatch.
            EXPECT_EQ(hash(bytes.mid(after.AudioStartPosition(), after.AudioDataSize())), hash(sAudio)) << what;
            EXPECT_EQ(after.GetTags().APEv2, l.ape > 0) << what;
            const bool wantLyrics = l.lyrics || !c.lyricsCache.isEmpty();
            EXPECT_EQ(after.GetTags().Lyrics3v2, wantLyrics && c.lyrics) << what;
            // The expected values follow the table. ID3v1 values are expected only when the case
            // names a title, and either the file had an ID3v1 tag or a cache supplies one.
            const bool v1Values = QByteArray(c.id3v1Title).size() > 0 && (l.id3v1 || !c.id3v1Cache.isEmpty());
            // A Lyrics3v2 tag keeps an ID3v1 tag behind it, an empty one without values.
            const bool wantV1 = v1Values || (wantLyrics && c.lyrics);
            EXPECT_EQ(after.GetTags().ID3v1, wantV1) << what;
            // Nothing but the blocks: the new file is exactly their sum.
            EXPECT_EQ(bytes.size(), c.newID3v2 + sAudio.size() + after.APEv2Tag()->BytesInFile() +
                                        after.Lyrics3v2Size() + after.ID3v1Size())
                << what;
            if (mutagen) {
                const QJsonObject tags = mutagenTags(file);
                EXPECT_EQ(tags[QStringLiteral("id3v2")].toString(), QString::fromLatin1(c.id3v2Title)) << what;
                // The expected ID3v1 title is the file's own "Id3v1 title" when it had one and no
                // cache replaced it, and the cache's title otherwise.
                if (wantV1) {
                    EXPECT_EQ(tags[QStringLiteral("id3v1")].toString(),
                              !v1Values ? QString()
                                        : QString::fromLatin1(l.id3v1 && c.id3v1Cache.isEmpty() ? "Id3v1 title"
                                                                                                : c.id3v1Title))
                        << what;
                }
                // mutagen finds an APEv2 tag before a Lyrics3v2 tag only when an ID3v1 tag follows.
                if (!l.ape || !wantLyrics || wantV1) {
                    EXPECT_EQ(tags[QStringLiteral("ape")].toString(), l.ape ? QStringLiteral("Ape") : QString())
                        << what;
                }
            }
        }
    }
    // No temporary files are left behind.
    const QStringList left = QDir(FDir.path()).entryList({QStringLiteral("apply*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("apply.mp3")});
}

TEST_F(AudioFileTest, ClearTagsKeepsTheAudioBytes)
{
    // Every case starts from a file that carries all four tag kinds.
    const Layout full{1000, 1, true, true};
    const struct {
        bool id3v2, id3v1, lyrics, ape;
    } cases[] = {{true, true, true, true},    {true, false, false, false}, {false, true, false, false},
                 {false, false, true, false}, {false, false, false, true}, {false, false, false, false},
                 {false, true, true, true}};
    for (const auto &c : cases) {
        const QString file = make(QStringLiteral("clear.mp3"), full.build(sAudio));
        TVexaAudioFile audio;
        // The case's four flags are passed in the order id3v2, id3v1, lyrics, ape, and the
        // remaining five flags are false.
        audio.ClearTags(file, c.id3v2, c.id3v1, c.lyrics, c.ape, false, false, false, false, false);
        TVexaAudioFile after;
        ASSERT_TRUE(after.LoadFromFile(file));
        const TContainedTags tags = after.GetTags();
        EXPECT_EQ(tags.ID3v2, !c.id3v2);
        // A kept Lyrics3v2 tag keeps an ID3v1 tag behind it, an empty one when that was removed.
        EXPECT_EQ(tags.ID3v1, !c.id3v1 || !c.lyrics);
        // Here ID3v1 is removed but Lyrics3v2 kept, so the lyrics content must survive and the
        // ID3v1 tag behind it must be empty.
        if (c.id3v1 && !c.lyrics) {
            EXPECT_EQ(after.Lyrics3v2Tag()->GetContentByKey("ETT"), QStringLiteral("Lyrics title"));
            EXPECT_TRUE(after.ID3v1Tag()->GetContentByKey("Title").isEmpty());
        }
        EXPECT_EQ(tags.Lyrics3v2, !c.lyrics);
        EXPECT_EQ(tags.APEv2, !c.ape);
        const QByteArray bytes = readFile(file);
        EXPECT_EQ(hash(bytes.mid(after.AudioStartPosition(), after.AudioDataSize())), hash(sAudio));
        // A kept ID3v2 tag must come through byte for byte, not be rewritten.
        if (!c.id3v2) {
            EXPECT_EQ(bytes.left(1000), id3v2Tag(1000));
        }
        if (!c.id3v1) {
            EXPECT_EQ(bytes.right(128), id3v1Tag());
        }
    }
}

// Clearing the comments of FLAC and Ogg Vorbis files: everything, or all the
// model knows while replay gain, unknown comments and pictures stay.
TEST_F(AudioFileTest, ClearTagsOfVorbisComments)
{
    if (!testsupport::haveTool(QStringLiteral("flac")) || !testsupport::haveTool(QStringLiteral("metaflac")) ||
        !testsupport::haveTool(QStringLiteral("oggenc")) || !testsupport::haveTool(QStringLiteral("vorbiscomment")))
        GTEST_SKIP() << "flac, metaflac, oggenc or vorbiscomment missing";
    // This makes 0.5 s of mono 44.1 kHz tone, encoded to WAV as the source for both encoders.
    const QByteArray pcm = testsupport::tonePcm(44100, 1, 0.5);
    const QString wav = path(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testsupport::ffmpegEncode(pcm, 44100, 1, wav));
    // The cover is a small file that starts with the PNG signature and is padded with filler
    // bytes.
    const QString png = make(QStringLiteral("cover.png"), QByteArray("\x89PNG\r\n\x1A\n") + QByteArray(100, 'p'));
    // The tags are a title the model knows, a replay-gain value and a key the model does not know.
    const QStringList tags = {QStringLiteral("TITLE=T"), QStringLiteral("REPLAYGAIN_TRACK_GAIN=-1.5"),
                              QStringLiteral("MYKEY=mine")};
    for (const bool flac : {true, false}) {
        for (const bool preserve : {true, false}) {
            SCOPED_TRACE(std::string(flac ? "FLAC" : "Ogg") + (preserve ? " keeping replay gain" : ""));
            const QString file = FDir.filePath(flac ? QStringLiteral("c.flac") : QStringLiteral("c.ogg"));
            // The file is removed first, so each pass encodes from scratch instead of reusing the
            // previous result.
            QFile::remove(file);
            if (flac) {
                ASSERT_EQ(testsupport::run(QStringLiteral("flac"), {"-s", "-o", file, wav}).exitCode, 0);
                // The picture spec follows metaflac's TYPE|MIME|DESCRIPTION|WxHxD|FILE form, with
                // an empty description.
                QStringList args = {QStringLiteral("--import-picture-from=3|image/png||1x1x24|") + png};
                for (const QString &t : tags)
                    args << QStringLiteral("--set-tag=") + t;
                ASSERT_EQ(testsupport::run(QStringLiteral("metaflac"), args << file).exitCode, 0);
            } else {
                ASSERT_EQ(testsupport::run(QStringLiteral("oggenc"), {"-Q", "-o", file, wav}).exitCode, 0);
                // The -w option makes vorbiscomment write the given comments in place of the
                // existing ones.
                QStringList args = {QStringLiteral("-w")};
                for (const QString &t : tags)
                    args << QStringLiteral("-t") << t;
                ASSERT_EQ(testsupport::run(QStringLiteral("vorbiscomment"), args << file).exitCode, 0);
            }
            // Only the fifth flag is set, together with the last one, which decides whether replay
            // gain, unknown comments and pictures are kept.
            TVexaAudioFile().ClearTags(file, false, false, false, false, true, false, false, false, preserve);
            TVexaAudioFile after;
            ASSERT_TRUE(after.LoadFromFile(file));
            EXPECT_FALSE(after.IsUnknownFile());
            EXPECT_TRUE(after.GetTitle().isEmpty());
            // The replay gain reads back as -1.5 only when it was preserved, and as 0 once
            // removed.
            EXPECT_EQ(after.GetReplayTrackGain(), preserve ? -1.5 : 0.0);
            EXPECT_EQ(after.Tag(tkVorbis)->GetContentByKey("MYKEY"), preserve ? QStringLiteral("mine") : QString());
            // The vendor stays, and so does the picture when it is kept.
            EXPECT_FALSE(after.ActiveFileClass()->ProfileName().isEmpty());
            if (flac) {
                const auto listing = testsupport::run(QStringLiteral("metaflac"), {"--list", file});
                // metaflac lists a picture block as "type: 6 (PICTURE)", which must remain only
                // when preserving.
                EXPECT_EQ(listing.out.contains("type: 6 (PICTURE)"), preserve);
            }
        }
    }
}

TEST_F(AudioFileTest, WritersLeaveTheOriginalWhenTheyMayNotWrite)
{
    const Layout l{1000, 1, true, true};
    const QByteArray original = l.build(sAudio);
    // The 2000-byte cache replaces the 1000-byte tag, so a successful write grows the file by 1000
    // bytes.
    const QString cache = make(QStringLiteral("c.ID32"), id3v2Tag(2000));

    // Write-protected: refused, unless the protection may be lifted.
    QString file = make(QStringLiteral("ro.mp3"), original);
    // Read-only permissions make the first write attempt throw and leave the file unchanged.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    {
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        EXPECT_THROW(audio.ApplyID3AndLyricsTagsToMPEGFile(file, cache, QString(), QString()), EVexaAudioFile);
        EXPECT_EQ(readFile(file), original);
        audio.SetOverrideReadOnly(true);
        audio.ApplyID3AndLyricsTagsToMPEGFile(file, cache, QString(), QString());
        EXPECT_EQ(readFile(file).size(), original.size() + 1000);
        // The protection lifted to write is put back.
        EXPECT_FALSE(QFile::permissions(file) & QFile::WriteOwner);
        EXPECT_TRUE(QFile::permissions(file) & QFile::ReadOwner);
    }

    // Not enough room: the user's Abort stops before anything is written, and
    // the caller hears why (it used to return as if the tags were written).
    file = make(QStringLiteral("full.mp3"), original);
    // A probe reporting 1000 bytes free is too little for the write. The handler answers Retry
    // twice and Abort the third time, so it is asked exactly three times.
    TVexaAudioFileHelper::SetFreeSpaceProbe([](const QString &) { return qint64(1000); });
    int asked = 0;
    TVexaAudioFileHelper::SetMessageHandler([&](const QString &, bool) { return ++asked < 3 ? drRetry : drAbort; });
    {
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        try {
            audio.ApplyID3AndLyricsTagsToMPEGFile(file, cache, QString(), QString());
            ADD_FAILURE() << "an aborted write must throw";
        } catch (const EVexaAudioFile &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Not enough free space"))) << e.Message().toStdString();
        }
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(readFile(file), original);
    }
    TVexaAudioFileHelper::SetFreeSpaceProbe(nullptr);
    TVexaAudioFileHelper::SetMessageHandler(nullptr);

    // The file changed after it was loaded: its audio range is no longer known.
    file = make(QStringLiteral("changed.mp3"), original);
    {
        TVexaAudioFile audio;
        ASSERT_TRUE(audio.LoadFromFile(file));
        // The file is cut by 500 bytes after loading, so the loaded positions no longer match the
        // file, and the write must throw without touching it.
        const QByteArray shorter = original.left(original.size() - 500);
        writeFile(file, shorter);
        EXPECT_THROW(audio.ApplyID3AndLyricsTagsToMPEGFile(file, cache, QString(), QString()), EVexaAudioFile);
        EXPECT_EQ(readFile(file), shorter);
    }
    // The four expected files are c.ID32, ro.mp3, full.mp3 and changed.mp3, so a fifth entry would
    // be a leftover temporary file.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(AudioFileTest, CacheFiles)
{
    // An empty model leaves no ID3v2 cache file behind.
    TVexaAudioFile blank;
    const QString none = path(QStringLiteral("none.ID32"));
    // A default-constructed object has no ID3v2 tag, so nothing is written.
    blank.SaveID3v2CacheAsFile(none);
    EXPECT_FALSE(QFileInfo::exists(none));

    // A loaded tag is saved from the model (its frames; padding only up to
    // PaddingSize, 0 here), and the cache file loads as an ID3v2 cache.
    const QString file = make(QStringLiteral("tagged.mp3"), Layout{1000, 0, false, true}.build(sAudio));
    TVexaAudioFile audio;
    ASSERT_TRUE(audio.LoadFromFile(file));
    const QString cache = path(QStringLiteral("x.ID32"));
    audio.SaveID3v2CacheAsFile(cache);
    // The cache must equal the fixture tag built at 26 bytes, the same size the "kept" case of
    // ApplyTagsKeepsTheAudioBytes expects.
    EXPECT_EQ(readFile(cache), id3v2Tag(26));
    TVexaAudioFile cached;
    ASSERT_TRUE(cached.LoadFromFile(cache));
    EXPECT_EQ(cached.ActiveFileType(), aftID3v2Cache);
    EXPECT_TRUE(cached.GetTags().ID3v2);
    // A cache holds no audio, so no format reader claims it and the unknown reader answers.
    EXPECT_TRUE(cached.IsUnknownFile());

    // The ID3v1 cache with the caller's own data is the 128-byte tag.
    const QString v1 = path(QStringLiteral("x.ID31"));
    // The ".ID31" file's bytes must match ID3v1Tag()->ToBytes().
    audio.SaveID3v1CacheAsFile(v1, true);
    EXPECT_EQ(readFile(v1), audio.ID3v1Tag()->ToBytes());
    TVexaAudioFile v1File;
    ASSERT_TRUE(v1File.LoadFromFile(v1));
    // ".ID31" is not a recognised extension, as ByExtension also expects.
    EXPECT_EQ(v1File.ActiveFileType(), aftUnknown);

    qint64 start = -1, end = -1;
    // This call is static and finds the positions from the file alone, with no loaded object.
    TVexaAudioFile::GetAudioStartAndEndPositionFromFile(file, start, end);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 1000 + sAudio.size());
}

TEST_F(AudioFileTest, BadInputNeverThrowsFromReaders)
{
    // Missing file: the one error a load raises.
    TVexaAudioFile audio;
    const QString missing = path(QStringLiteral("missing.mp3"));
    try {
        audio.LoadFromFile(missing);
        ADD_FAILURE() << "no exception";
    } catch (const EVexaAudioFile &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File not found (%1)").arg(missing));
    }
    // A folder cannot be opened as a file.
    QDir(FDir.path()).mkdir(QStringLiteral("folder.mp3"));
    // A folder is reported by a false return, not by the exception a missing file raises.
    EXPECT_FALSE(audio.LoadFromFile(path(QStringLiteral("folder.mp3"))));

    QByteArray hugeID3 = id3v2Tag(100);
    // Byte 6 is the first of the four size bytes in an ID3v2 header, and 0x7F is the largest value
    // a synchsafe size byte holds.
    hugeID3[6] = 0x7F; // a declared size far beyond the file
    QByteArray hugeApe = apeTag();
    // Only the last 32 bytes of hugeApe are used, appended after the plain tag's first 52 bytes.
    hugeApe[12 + 32 + 1 + 7 + 3 + 8] = char(0x7F);
    // In a Lyrics3v2 end marker, the six digits before "LYRICS200" give the tag size, here far
    // more than the seven bytes in front.
    const QByteArray lyrics = QByteArray("garbage") + "999999LYRICS200";
    const QList<QPair<QString, QByteArray>> inputs = {
        {QStringLiteral("empty.mp3"), QByteArray()},
        {QStringLiteral("tiny.mp3"), QByteArray("ID3")},
        {QStringLiteral("garbage.mp3"), QByteArray(5000, 'g')},
        {QStringLiteral("hugeid3.mp3"), hugeID3 + sAudio.left(2000)},
        {QStringLiteral("truncated.mp3"), id3v2Tag(1000).left(500)},
        {QStringLiteral("apeonly.mp3"), apeTag()},
        {QStringLiteral("hugeape.mp3"),
         sAudio.left(3000) + apeTag().left(32) + apeTag().mid(32, 20) + hugeApe.right(32)},
        {QStringLiteral("lyrics.mp3"), lyrics},
        {QStringLiteral("v1only.mp3"), id3v1Tag()},
        {QStringLiteral("garbage.flac"), QByteArray(300, 'f')},
        {QStringLiteral("garbage.ape"), id3v2Tag(200) + QByteArray(300, 'f') + id3v1Tag()},
        {QStringLiteral("garbage.m4a"), QByteArray(300, 'm')},
        {QStringLiteral("garbage.ID32"), QByteArray(300, 'i')},
    };
    for (const auto &[name, data] : inputs) {
        const QString file = make(name, data);
        TVexaAudioFile facade;
        ASSERT_NO_THROW(facade.LoadFromFile(file)) << name.toStdString();
        EXPECT_GE(facade.AudioStartPosition(), 0) << name.toStdString();
        EXPECT_LE(facade.AudioEndPosition(), data.size()) << name.toStdString();
        // When no MPEG stream is found and the file is not M4A, the fallback reader answers with
        // type "DB" and zero duration.
        if (!facade.MPEGObject()->Exists() && facade.ActiveFileType() != aftM4A) {
            EXPECT_TRUE(facade.IsUnknownFile()) << name.toStdString();
            EXPECT_EQ(facade.ActiveFileClass()->FileType(), QStringLiteral("DB"));
            EXPECT_EQ(facade.ActiveFileClass()->Duration(), 0u);
        }
    }
    // Loading again with the same object starts afresh.
    TVexaAudioFile reused;
    ASSERT_TRUE(reused.LoadFromFile(make(QStringLiteral("t1.mp3"), Layout{1000, 1, true, true}.build(sAudio))));
    // The second file is bare audio named ".wav", so any tag flags or positions carried over from
    // the first load would show.
    ASSERT_TRUE(reused.LoadFromFile(make(QStringLiteral("t2.wav"), sAudio)));
    EXPECT_EQ(reused.PresentTags(), 0);
    EXPECT_EQ(reused.AudioEndPosition(), sAudio.size());
}

// The sample files of tests/data, and the shared corpus when it is there.
TEST(AudioFileCorpus, EveryFileLoads)
{
    // Each real-world file is loaded both ways and checked only for sane bounds, since its
    // contents are not known to the test.
    int files = 0;
    for (const QString &file : testsupport::realWorldFiles()) {
        QElapsedTimer timer;
        timer.start();
        for (bool quick : {false, true}) {
            TVexaAudioFile audio;
            bool loaded = false;
            ASSERT_NO_THROW(loaded = quick ? audio.LoadFilePropertiesFromFile(file) : audio.LoadFromFile(file))
                << file.toStdString();
            ASSERT_TRUE(loaded) << file.toStdString();
            const qint64 size = QFileInfo(file).size();
            EXPECT_GE(audio.AudioStartPosition(), 0) << file.toStdString();
            EXPECT_LE(audio.AudioEndPosition(), size) << file.toStdString();
            if (audio.MPEGObject()->Exists()) {
                EXPECT_GT(audio.MPEGObject()->SampleRate(), 0u);
                // A duration of a day or more would point to a frame count or rate that was
                // misread.
                EXPECT_LT(audio.MPEGObject()->Duration(), 24u * 3600u) << file.toStdString();
            }
        }
        // The time covers both loads of one file.
        EXPECT_LT(timer.elapsed(), 5000) << file.toStdString();
        ++files;
    }
    // The check fails when the corpus list comes back empty.
    EXPECT_GT(files, 0);
}
