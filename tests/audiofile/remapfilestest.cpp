// Tags written by nimbal into every output format, read back by mutagen,
// ffprobe and exiftool: the values of a join in text of several scripts,
// nimbal tag on files other tools made (the audio decodes the same, replay
// gain and fields we do not know stay), and nimbal tag --from, which copies
// a file's tags onto files of other formats as each format's keys hold them.
#include "clifilestest.h"
#include "tagdump.h"
#include "testsupport.h"

#include "audiofixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using tagdump::values;
using Values = QList<std::pair<QString, QString>>;

// These values span Cyrillic, Japanese, Greek and Korean, with an en dash and accented Latin, so
// each format's text encoding is tested.
const QString kTitle = QStringLiteral("Титул – 日本");
const QString kArtist = QStringLiteral("アーティスト");
const QString kAlbum = QStringLiteral("Álbum ελληνικά");
const QString kComment = QStringLiteral("Коммент 한국어");

class RemapFilesTest : public CliFilesTest
{
protected:
    void SetUp() override
    {
        // mutagen is not in this list; it runs through python3 and tagdump.
        SetUpWithTools({"ffmpeg", "ffprobe", "flac", "metaflac", "lame", "oggenc", "vorbiscomment", "mpcenc", "mpcdec",
                        "wavpack", "exiftool"});
    }

    // An ASSERT in this void helper returns only from the helper. The failure is recorded, but the
    // calling test goes on.
    static void tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        ASSERT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
    }
    static void python(const QString &AScript, const QStringList &AArgs)
    {
        // The script runs with -c, so the first element of AArgs is sys.argv[1] in it.
        tool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), AScript} + AArgs);
    }
    QString tone(const QString &AName = QStringLiteral("tone.wav"), int AChannels = 2)
    {
        // A file already there is reused as it is, so a second call with the same name but other
        // channels returns the first file.
        const QString wav = path(AName);
        if (!QFile::exists(wav)) {
            EXPECT_TRUE(
                testsupport::writeWav(wav, testsupport::tonePcm(44100, AChannels, 1.0, AChannels), 44100, AChannels));
        }
        return wav;
    }
    QByteArray cover()
    {
        // A 16×16 green JPEG made once by ffmpeg. Callers call cover() before using cover.jpg as a
        // path, as metaflac does with --import-picture-from.
        const QString file = path(QStringLiteral("cover.jpg"));
        if (!QFile::exists(file))
            tool(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=green:s=16x16", "-frames:v", "1", file});
        return fixtures::readFile(file);
    }
    // The audio as ffmpeg decodes it; Musepack as mpcdec does (ffmpeg reads
    // an ID3v1 tag behind a Musepack stream as one more packet).
    QString audioHash(const QString &AFile) const
    {
        if (!AFile.endsWith(QLatin1String(".mpc")))
            return tagdump::sha1(testsupport::ffmpegDecode(AFile));
        // The old decoded.wav is removed first, so a failed mpcdec cannot leave a stale file whose
        // hash matches.
        const QString wav = path(QStringLiteral("decoded.wav"));
        QFile::remove(wav);
        EXPECT_EQ(testsupport::run(QStringLiteral("mpcdec"), {AFile, wav}).exitCode, 0);
        return tagdump::sha1(fixtures::readFile(wav));
    }
    // A file of the type its name says, made by an independent encoder (the
    // MP4 and WMA files and the ADTS stream by ffmpeg).
    QString encode(const QString &AName)
    {
        const QString file = path(AName);
        // The text after the last dot picks the encoder. m4a, mp4 and any other extension fall to
        // the last branch, ffmpeg with the AAC codec.
        const QString ext = AName.section(QLatin1Char('.'), -1);
        // The CLI encoders read tone(); the ffmpeg branches encode this PCM in memory.
        const QByteArray pcm = testsupport::tonePcm(44100, 2, 1.0, 7);
        if (ext == QLatin1String("mp3"))
            tool(QStringLiteral("lame"), {"--quiet", tone(), file});
        else if (ext == QLatin1String("flac"))
            tool(QStringLiteral("flac"), {"-s", "-f", "--padding=4096", "-o", file, tone()});
        else if (ext == QLatin1String("ogg"))
            tool(QStringLiteral("oggenc"), {"-Q", "-o", file, tone()});
        else if (ext == QLatin1String("mpc"))
            tool(QStringLiteral("mpcenc"), {"--silent", "--overwrite", tone(), file});
        else if (ext == QLatin1String("wv"))
            tool(QStringLiteral("wavpack"), {"-q", "-y", tone(), "-o", file});
        else if (ext == QLatin1String("wma"))
            EXPECT_TRUE(testsupport::ffmpegEncode(pcm, 44100, 2, file, {"-c:a", "wmav2"}));
        else if (ext == QLatin1String("aac"))
            EXPECT_TRUE(testsupport::ffmpegEncode(pcm, 44100, 2, file, {"-c:a", "aac", "-f", "adts"}));
        else if (ext == QLatin1String("wav"))
            EXPECT_TRUE(testsupport::ffmpegEncode(pcm, 44100, 2, file, {"-fflags", "+bitexact"}));
        else
            EXPECT_TRUE(testsupport::ffmpegEncode(pcm, 44100, 2, file, {"-c:a", "aac"}));
        EXPECT_TRUE(QFile::exists(file)) << AName.toStdString();
        return file;
    }
    // The tags of a file by key: mutagen's, or for WAV ffprobe's (keys in
    // lower case, as its tags are).
    static QJsonObject tags(const QString &AFile)
    {
        if (!AFile.endsWith(QLatin1String(".wav")))
            return tagdump::read(AFile);
        // ffprobe gives one string per key; each is wrapped in a one-element array to match
        // tagdump's form. {"title":"X"} becomes {"title":["X"]}, so values() reads both alike.
        QJsonObject all;
        const QJsonObject probe = QJsonDocument::fromJson(testsupport::ffprobeTags(AFile)).object();
        for (auto it = probe.begin(); it != probe.end(); ++it)
            all[it.key()] = QJsonArray{it.value()};
        return all;
    }
    static void expectValues(const QString &AFile, const Values &AExpected)
    {
        const QJsonObject found = tags(AFile);
        // Only the expected keys are checked, so extra keys in the file pass. On a mismatch the
        // whole tag object is printed compactly.
        for (const auto &[key, value] : AExpected)
            EXPECT_EQ(values(found, key), value) << AFile.toStdString() << " " << key.toStdString() << "\n"
                                                 << QJsonDocument(found).toJson(QJsonDocument::Compact).constData();
    }
    // Every name below our folder but the program's settings and temporary
    // folders, and any "x" anywhere below it.
    QStringList listing() const
    {
        // Used to show that nimbal creates no file in the test folder, above all one named by a
        // picture description such as "../../x".
        QStringList names;
        QDirIterator it(FDir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = QDir(FDir.path()).relativeFilePath(it.next());
            // xdg and anything under xdg/ or tmp/ is dropped, unless the entry's own name is "x".
            // A folder named "tmp" itself is kept.
            if (!(name == QLatin1String("xdg") || name.startsWith(QLatin1String("xdg/")) ||
                  name.startsWith(QLatin1String("tmp/"))) ||
                it.fileName() == QLatin1String("x"))
                names << name;
        }
        // Sorting makes two listings comparable whatever order QDirIterator walks in.
        names.sort();
        return names;
    }
};

// A WAV file with an INFO list of one item nimbal does not know put behind its data.
void addUnknownInfoItem(const QString &AFile)
{
    QByteArray bytes = fixtures::readFile(AFile);
    // Size 0x12 = 18 covers "INFO" (4), the item id and size (8) and its 6-byte body "keep " plus
    // NUL; with the 8-byte LIST header that makes 26 bytes. The item reads back as "keep".
    QByteArray list = QByteArray("LIST\x12\0\0\0INFOIZZZ\x06\0\0\0keep \0", 26);
    bytes += list;
    // The RIFF size becomes the new file length minus 8. A 1000-byte file grown to 1026 gets 1018.
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    ASSERT_TRUE(fixtures::writeFile(AFile, bytes));
}

// The keys each format writes title, artist, album, year, track and comment to.
struct FormatKeys {
    const char *format;
    // The order is fixed: title, artist, album, year, track, comment. givenValues depends on it.
    const char *keys[6];
};
// Each format string is also the file extension a test writes. The WAV keys are ffprobe's
// lower-case names, as tags() reports them.
constexpr FormatKeys kFormatKeys[] = {
    {"mp3", {"TIT2", "TPE1", "TALB", "TYER", "TRCK", "TXXX:#Nimbal Comment"}},
    {"aac", {"Title", "Artist", "Album", "Year", "Track", "Comment"}},
    {"mpc", {"Title", "Artist", "Album", "Year", "Track", "Comment"}},
    {"wv", {"Title", "Artist", "Album", "Year", "Track", "Comment"}},
    {"flac", {"TITLE", "ARTIST", "ALBUM", "DATE", "TRACKNUMBER", "COMMENT"}},
    {"ogg", {"TITLE", "ARTIST", "ALBUM", "DATE", "TRACKNUMBER", "COMMENT"}},
    {"m4a", {"©nam", "©ART", "©alb", "©day", "trkn", "©cmt"}},
    {"mp4", {"©nam", "©ART", "©alb", "©day", "trkn", "©cmt"}},
    {"wma", {"Title", "Author", "WM/AlbumTitle", "WM/Year", "WM/TrackNumber", "Description"}},
    {"wav", {"title", "artist", "album", "date", "track", "comment"}},
};

Values givenValues(const FormatKeys &AKeys)
{
    // For m4a and mp4 the track (index 4) is expected as "4/0": number and total, with a total of
    // 0.
    const bool mp4 = QByteArray(AKeys.format) == "m4a" || QByteArray(AKeys.format) == "mp4";
    const QString texts[] = {kTitle, kArtist, kAlbum, QStringLiteral("2003"), QStringLiteral("4"), kComment};
    Values expected;
    for (int i = 0; i < 6; ++i)
        expected.append({QString::fromUtf8(AKeys.keys[i]), i == 4 && mp4 ? QStringLiteral("4/0") : texts[i]});
    return expected;
}

// These arguments must give the same values, in the same order, as the texts in givenValues.
const QStringList kGivenArgs = {QStringLiteral("--title"),   kTitle,
                                QStringLiteral("--artist"),  kArtist,
                                QStringLiteral("--album"),   kAlbum,
                                QStringLiteral("--year"),    QStringLiteral("2003"),
                                QStringLiteral("--track"),   QStringLiteral("4"),
                                QStringLiteral("--comment"), kComment};

TEST_F(RemapFilesTest, JoinIntoEveryFormatWritesTextOfAnyScript)
{
    // The join mixes a stereo and a mono tone of the same rate.
    const QString first = tone(QStringLiteral("first.wav"), 2);
    const QString second = tone(QStringLiteral("second.wav"), 1);
    for (const FormatKeys &keys : kFormatKeys) {
        const QString out = path(QStringLiteral("joined.") + QLatin1String(keys.format));
        SCOPED_TRACE(out.toStdString());
        const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("join"), QStringLiteral("-o"), out} +
                                                 kGivenArgs + QStringList{first, second});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        expectValues(out, givenValues(keys));
        if (QLatin1String(keys.format) == QLatin1String("wav")) {
            // exiftool reads the INFO items as UTF-8 when told to.
            const testsupport::ToolResult exif = testsupport::run(
                QStringLiteral("exiftool"), {"-charset", "riff=utf8", "-j", "-Title", "-Artist", "-Product", out});
            // -j gives one object per file, and the first is this output's.
            const QJsonObject read = QJsonDocument::fromJson(exif.out).array().at(0).toObject();
            EXPECT_EQ(read[QStringLiteral("Title")].toString(), kTitle);
            EXPECT_EQ(read[QStringLiteral("Artist")].toString(), kArtist);
            // exiftool names the INFO album item Product.
            EXPECT_EQ(read[QStringLiteral("Product")].toString(), kAlbum);
        }
    }
}

TEST_F(RemapFilesTest, TagOnFilesOfOtherToolsKeepsAudioGainAndUnknownFields)
{
    const QByteArray picture = cover();
    // This builds a fresh APEv2 tag with a replay gain item and a key nimbal does not know, and
    // saves it onto the file.
    const QString apeItems = QStringLiteral(
        "import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['REPLAYGAIN_TRACK_GAIN'] = '-6.50 dB'\n"
        "t['My Own Key'] = 'mine'\nt.save(sys.argv[1])");
    // These are MP4 freeform atoms: the usual iTunes replay gain name and one of an unknown owner.
    const QString mp4Items =
        QStringLiteral("import sys\nfrom mutagen.mp4 import MP4, MP4FreeForm\nf = MP4(sys.argv[1])\n"
                       "f['----:com.apple.iTunes:replaygain_track_gain'] = [MP4FreeForm(b'-6.50 dB')]\n"
                       "f['----:org.example:My Own Key'] = [MP4FreeForm(b'mine')]\nf.save()");
    const struct {
        const char *name;
        std::function<void(const QString &)> prepare;
        // Where the gain and the unknown field are read back.
        const char *gainKey;
        const char *unknownKey;
    } cases[] = {
        {"a.mp3", [&](const QString &f) { python(apeItems, {f}); }, nullptr, nullptr},
        {"a.flac",
         [&](const QString &f) {
             // The picture is type 3 with description "Front"; cover.jpg already exists from the
             // first line of the test.
             tool(QStringLiteral("metaflac"),
                  {"--set-tag=REPLAYGAIN_TRACK_GAIN=-6.50 dB", "--set-tag=MY_OWN_KEY=mine",
                   "--import-picture-from=3|image/jpeg|Front||" + path(QStringLiteral("cover.jpg")), f});
         },
         "REPLAYGAIN_TRACK_GAIN", "MY_OWN_KEY"},
        {"a.ogg",
         [&](const QString &f) {
             tool(QStringLiteral("vorbiscomment"),
                  {"-w", "-t", "REPLAYGAIN_TRACK_GAIN=-6.50 dB", "-t", "MY_OWN_KEY=mine", f});
         },
         "REPLAYGAIN_TRACK_GAIN", "MY_OWN_KEY"},
        {"a.m4a", [&](const QString &f) { python(mp4Items, {f}); }, "----:com.apple.iTunes:replaygain_track_gain",
         "----:org.example:My Own Key"},
        {"a.mp4", [&](const QString &f) { python(mp4Items, {f}); }, "----:com.apple.iTunes:replaygain_track_gain",
         "----:org.example:My Own Key"},
        {"a.aac", [&](const QString &f) { python(apeItems, {f}); }, "REPLAYGAIN_TRACK_GAIN", "My Own Key"},
        {"a.mpc", [&](const QString &f) { python(apeItems, {f}); }, "REPLAYGAIN_TRACK_GAIN", "My Own Key"},
        {"a.wv", [&](const QString &f) { python(apeItems, {f}); }, "REPLAYGAIN_TRACK_GAIN", "My Own Key"},
        {"a.wma",
         [&](const QString &f) {
             python(QStringLiteral("import sys\nfrom mutagen.asf import ASF\nf = ASF(sys.argv[1])\n"
                                   "f['replaygain_track_gain'] = '-6.50 dB'\nf['My/OwnKey'] = 'mine'\nf.save()"),
                    {f});
         },
         "replaygain_track_gain", "My/OwnKey"},
        {"a.wav", [&](const QString &f) { addUnknownInfoItem(f); }, nullptr, "izzz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh encoder file, then gets the foreign items of its format.
        const QString file = encode(QLatin1String(c.name));
        c.prepare(file);
        // The hash is taken after prepare and before nimbal, so only nimbal's change is measured.
        const QString audio = audioHash(file);
        const QByteArray before = fixtures::readFile(file);
        const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + kGivenArgs + QStringList{file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QString ext = QString::fromLatin1(c.name).section(QLatin1Char('.'), -1);
        // Only the kFormatKeys entry whose format matches the extension is checked.
        for (const FormatKeys &keys : kFormatKeys)
            if (ext == QLatin1String(keys.format))
                expectValues(file, givenValues(keys));
        EXPECT_EQ(audioHash(file), audio);
        const QJsonObject found = tags(file);
        if (c.gainKey) {
            EXPECT_EQ(values(found, QLatin1String(c.gainKey)), QStringLiteral("-6.50 dB"));
        }
        if (c.unknownKey) {
            // The WAV item was written as "keep"; every other format's unknown field holds "mine".
            EXPECT_EQ(values(found, QLatin1String(c.unknownKey)),
                      QLatin1String(ext == QLatin1String("wav") ? "keep" : "mine"));
        }
        if (ext == QLatin1String("flac")) {
            EXPECT_EQ(values(found, QStringLiteral("PICTURE")),
                      tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Front"), picture));
        }
        if (ext == QLatin1String("mp3")) {
            // The APEv2 tag behind the audio stays byte for byte.
            const QByteArray after = fixtures::readFile(file);
            // The last APETAGEX is the footer. The first, found again below, is the header that
            // mutagen writes too.
            const qsizetype ape = before.lastIndexOf("APETAGEX");
            ASSERT_GT(ape, 0);
            // The block runs from the header to the end of the 32-byte footer. A header at 5000
            // and a footer at 5200 give bytes 5000 to 5231.
            const QByteArray block = before.mid(before.indexOf("APETAGEX"), ape + 32 - before.indexOf("APETAGEX"));
            EXPECT_TRUE(after.contains(block));
            // "ape" makes tagdump read the APEv2 tag instead of the ID3 one.
            EXPECT_EQ(values(tagdump::read(file, QStringLiteral("ape")), QStringLiteral("My Own Key")),
                      QStringLiteral("mine"));
        }
    }
}

// The source of the copies: a FLAC file with the values, a key of its own,
// replay gain and a front cover.
class FromTest : public RemapFilesTest
{
protected:
    QString source()
    {
        // cover() first, so cover.jpg exists for --import-picture-from.
        cover();
        const QString file = encode(QStringLiteral("source.flac"));
        // Track and disc keep their totals (3/12, 1/2); MY_OWN_KEY and the replay gain test how
        // each format holds keys it has no field for.
        tool(QStringLiteral("metaflac"),
             {QStringLiteral("--set-tag=TITLE=") + kTitle, QStringLiteral("--set-tag=ARTIST=") + kArtist,
              QStringLiteral("--set-tag=ALBUM=") + kAlbum, "--set-tag=GENRE=Jazz", "--set-tag=COMPOSER=Compositor",
              "--set-tag=ALBUM ARTIST=Album artist", "--set-tag=TRACKNUMBER=3/12", "--set-tag=DISCNUMBER=1/2",
              "--set-tag=MY_OWN_KEY=mine", "--set-tag=REPLAYGAIN_TRACK_GAIN=-6.50 dB",
              "--import-picture-from=3|image/jpeg|Front of it||" + path(QStringLiteral("cover.jpg")), file});
        return file;
    }
};

TEST_F(FromTest, FlacTagsOntoEachFormatByItsKeys)
{
    const QString from = source();
    // Pictures that keep a description are expected with "Front of it".
    const QString front = tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Front of it"), cover());
    // The MP4 covr atom has no description, so it is expected empty.
    const QString covr = tagdump::picture(3, QStringLiteral("image/jpeg"), QString(), cover());
    // An APEv2 cover item holds the description, a NUL, then the image bytes; the case compares
    // the SHA-1 of that.
    const QString apeCover = tagdump::sha1("Front of it" + QByteArray(1, '\0') + cover());
    const struct {
        const char *name;
        Values expected;
    } cases[] = {
        {"t.mp3",
         {{"TIT2", kTitle},
          {"TPE1", kArtist},
          {"TALB", kAlbum},
          {"TCON", "Jazz"},
          {"TCOM", "Compositor"},
          {"TXXX:#Nimbal2 AlbumArtist", "Album artist"},
          {"TRCK", "3/12"},
          {"TPOS", "1/2"},
          {"COMM:MY_OWN_KEY", "mine"},
          {"TXXX:replaygain_track_gain", "-6.5"},
          {"APIC", front}}},
        {"t.m4a",
         {{"©nam", kTitle},
          {"©ART", kArtist},
          {"©alb", kAlbum},
          {"©gen", "Jazz"},
          {"©wrt", "Compositor"},
          {"aART", "Album artist"},
          {"trkn", "3/12"},
          {"disk", "1/2"},
          {"covr", covr}}},
        {"t.wma",
         {{"Title", kTitle},
          {"Author", kArtist},
          {"WM/AlbumTitle", kAlbum},
          {"WM/Genre", "Jazz"},
          {"WM/Composer", "Compositor"},
          {"WM/AlbumArtist", "Album artist"},
          {"WM/TrackNumber", "3/12"},
          {"WM/PartOfSet", "1/2"},
          {"WM/Picture", front}}},
        {"t.ogg",
         {{"TITLE", kTitle},
          {"ARTIST", kArtist},
          {"ALBUM", kAlbum},
          {"GENRE", "Jazz"},
          {"COMPOSER", "Compositor"},
          {"ALBUM ARTIST", "Album artist"},
          {"TRACKNUMBER", "3/12"},
          {"DISCNUMBER", "1/2"}}},
        {"t.wv",
         {{"Title", kTitle},
          {"Artist", kArtist},
          {"Album", kAlbum},
          {"Genre", "Jazz"},
          {"Composer", "Compositor"},
          {"Dunmo_AlbumArtist", "Album artist"},
          {"Track", "3/12"},
          {"Dunmo_CD", "1/2"},
          {"Cover Art (Front)", apeCover}}},
        {"t.wav",
         {{"title", kTitle},
          {"artist", kArtist},
          {"album", kAlbum},
          {"genre", "Jazz"},
          {"imus", "Compositor"},
          {"iaar", "Album artist"},
          {"trkn", "3/12"},
          {"disc", "1/2"}}},
    };
    // Each target is encoded fresh, so the tags come only from the source.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = encode(QLatin1String(c.name));
        const QString audio = audioHash(file);
        const testsupport::ToolResult r = nimbal({QStringLiteral("tag"), QStringLiteral("--from"), from, file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        expectValues(file, c.expected);
        // Copying tags must leave the decoded audio the same.
        EXPECT_EQ(audioHash(file), audio);
    }
}

TEST_F(FromTest, WmaAndMp4SourcesOntoFlacAndMp3)
{
    const QByteArray picture = cover();
    const QString wma = encode(QStringLiteral("source.wma"));
    // w() writes UTF-16LE text with two zero bytes at the end. The WM/Picture value is the type
    // byte 3, a little-endian 32-bit length, the MIME type, the description "../../x", then the
    // image.
    python(QStringLiteral("import sys, struct\nfrom mutagen.asf import ASF, ASFByteArrayAttribute\n"
                          "def w(s): return s.encode('utf-16-le') + b'\\0\\0'\n"
                          "data = open(sys.argv[2], 'rb').read()\nf = ASF(sys.argv[1])\n"
                          "f['Title'] = sys.argv[3]\nf['Author'] = 'Wma artist'\nf['WM/AlbumTitle'] = 'Wma album'\n"
                          "f['WM/Composer'] = 'Wma composer'\n"
                          "f['WM/Picture'] = [ASFByteArrayAttribute(bytes([3]) + struct.pack('<I', len(data)) + "
                          "w('image/jpeg') + w('../../x') + data)]\nf.save()"),
           {wma, path(QStringLiteral("cover.jpg")), kTitle});
    const QString mp4 = encode(QStringLiteral("source.mp4"));
    // MP4 covr has no description, so the targets expect "Attached picture 1" in its place.
    python(QStringLiteral("import sys\nfrom mutagen.mp4 import MP4, MP4Cover\nf = MP4(sys.argv[1])\n"
                          "f['\\xa9nam'] = sys.argv[3]\nf['\\xa9ART'] = 'Mp4 artist'\nf['\\xa9alb'] = 'Mp4 album'\n"
                          "f['\\xa9wrt'] = 'Mp4 composer'\nf['trkn'] = [(5, 9)]\n"
                          "f['covr'] = [MP4Cover(open(sys.argv[2], 'rb').read(), MP4Cover.FORMAT_JPEG)]\nf.save()"),
           {mp4, path(QStringLiteral("cover.jpg")), kTitle});

    const struct {
        QString source;
        QString target;
        Values expected;
    } cases[] = {
        {wma,
         QStringLiteral("t1.flac"),
         {{"TITLE", kTitle},
          {"ARTIST", "Wma artist"},
          {"ALBUM", "Wma album"},
          {"COMPOSER", "Wma composer"},
          {"PICTURE", tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("../../x"), picture)}}},
        {wma,
         QStringLiteral("t1.mp3"),
         {{"TIT2", kTitle},
          {"TPE1", "Wma artist"},
          {"TALB", "Wma album"},
          {"TCOM", "Wma composer"},
          {"APIC", tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("../../x"), picture)}}},
        {mp4,
         QStringLiteral("t2.flac"),
         {{"TITLE", kTitle},
          {"ARTIST", "Mp4 artist"},
          {"ALBUM", "Mp4 album"},
          {"COMPOSER", "Mp4 composer"},
          {"TRACKNUMBER", "5/9"},
          {"PICTURE",
           tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Attached picture 1"), picture)}}},
        {mp4,
         QStringLiteral("t2.mp3"),
         {{"TIT2", kTitle},
          {"TPE1", "Mp4 artist"},
          {"TALB", "Mp4 album"},
          {"TCOM", "Mp4 composer"},
          {"TRCK", "5/9"},
          {"APIC", tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Attached picture 1"), picture)}}},
    };
    // Run from two levels below our folder: the picture description
    // "../../x" would name a file in it.
    QDir().mkpath(path(QStringLiteral("a/b")));
    // Each target gets its own encode and its own listing before nimbal runs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString file = encode(c.target);
        // The listing before nimbal is compared with the one after, so any file the run makes
        // under the folder fails the test.
        const QStringList before = listing();
        const testsupport::ToolResult r = testsupport::run(
            testsupport::binDir() + QStringLiteral("/nimbal"),
            {QStringLiteral("tag"), QStringLiteral("--from"), c.source, file}, 120000, path(QStringLiteral("a/b")));
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        expectValues(file, c.expected);
        EXPECT_EQ(listing(), before);
    }
}

TEST_F(FromTest, GivenValuesGoOnTopOfTheSource)
{
    const QString from = source();
    const QString file = encode(QStringLiteral("t.mp3"));
    // The given values go on top of the source. The empty --artist leaves the source's artist, as
    // expected at 929. A track of "7" keeps the source's total 12 and reads back "7/12".
    const testsupport::ToolResult r = nimbal({"tag", "--from", from, "--title", "Given title", "--artist", "",
                                              "--genre", "Rock", "--year", "2011", "--track", "7", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    expectValues(file, {{"TIT2", "Given title"},
                        {"TPE1", kArtist},
                        {"TALB", kAlbum},
                        {"TCON", "Rock"},
                        {"TYER", "2011"},
                        {"TRCK", "7/12"},
                        {"TCOM", "Compositor"},
                        {"COMM:MY_OWN_KEY", "mine"}});
}

TEST_F(FromTest, MissingOrNonAudioSourceIsAUsageErrorThatTouchesNothing)
{
    // The target has a known title, so any write to it shows as a change in bytes.
    const QString file = encode(QStringLiteral("t.flac"));
    tool(QStringLiteral("metaflac"), {"--set-tag=TITLE=Keep", file});
    const QByteArray before = fixtures::readFile(file);
    const QString text = path(QStringLiteral("notes.flac"));
    // This is a .flac name with text inside: not audio despite its extension.
    ASSERT_TRUE(fixtures::writeFile(text, QByteArray("just some text, no audio at all\n").repeated(20)));
    const QString textTxt = path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(fixtures::writeFile(textTxt, QByteArray("just text\n")));
    // Three sources are tried: a missing file, a text file named as FLAC, and a plain .txt file.
    for (const QString &source : {path(QStringLiteral("missing.flac")), text, textTxt}) {
        SCOPED_TRACE(source.toStdString());
        const testsupport::ToolResult r = nimbal({QStringLiteral("tag"), QStringLiteral("--from"), source, file});
        // Each must end with exit code 2, print the tag usage, and leave the target's bytes as
        // they were.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("usage: nimbal tag")) << r.err.constData();
        EXPECT_EQ(fixtures::readFile(file), before);
    }
    // The text source is still 32 bytes × 20 = 640, so it was not written either.
    EXPECT_EQ(fixtures::readFile(text).size(), 640);
}

} // namespace
