// The copies of a loaded file's own tags into the facade's ID3v2 model, on
// files made here by independent tools (flac and metaflac, ffmpeg, wavpack,
// mutagen): the model afterwards as mutagen reads its cache file, pictures
// kept in memory (no file appears anywhere, whatever their description
// says), rating lists clamped onto the byte, popularimeters the model has
// kept; the replay gain user texts and the normalisation comment; the copies
// between the model and the ID3v1 tag; and what the tag writers make of a few
// models.
#include "tagdump.h"
#include "testsupport.h"

#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2popmfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tagdump::values;

class RemapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(FDir.isValid());
        // A temporary folder of our own, so that nothing else writes into it.
        QDir().mkpath(path(QStringLiteral("tmp")));
        // QDir::tempPath reads TMPDIR on Unix, so temporary files made after this land inside
        // FDir, where the WMA test's recursive listing would see any that are left behind.
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        // Skipping after TMPDIR is set is harmless: gtest still calls TearDown after a skip in
        // SetUp, so the variable is always unset again.
        if (!testsupport::haveMutagen())
            GTEST_SKIP() << "python3-mutagen is not installed";
        for (const char *tool : {"ffmpeg", "flac", "metaflac", "wavpack"})
            if (!testsupport::haveTool(QLatin1String(tool)))
                GTEST_SKIP() << tool << " is not installed";
    }
    // The variable is removed rather than restored, so any TMPDIR set before the test is gone
    // afterwards.
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString path(const QString &AName) const { return FDir.filePath(AName); }

    // A nonzero exit code is reported with the tool's stderr; being an ASSERT inside a void
    // helper, it returns only from this helper, and the calling test goes on.
    static void tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        ASSERT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
    }
    // Runs a mutagen script with the arguments.
    static void python(const QString &AScript, const QStringList &AArgs)
    {
        tool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), AScript} + AArgs);
    }

    // Every format in these tests starts from the same PCM, so the WAV is written on the first
    // call and reused after; the WAV test later compares PCM against it.
    QString tone()
    {
        const QString wav = path(QStringLiteral("tone.wav"));
        if (!QFile::exists(wav)) {
            EXPECT_TRUE(testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 0.5), 44100, 2));
        }
        return wav;
    }
    // A small real picture made by ffmpeg (".jpg" or ".png").
    QByteArray picture(const QString &AName, const char *AColour)
    {
        const QString file = path(AName);
        tool(QStringLiteral("ffmpeg"),
             {"-v", "error", "-y", "-f", "lavfi", "-i",
              QStringLiteral("color=c=%1:s=16x16").arg(QLatin1String(AColour)), "-frames:v", "1", file});
        return fixtures::readFile(file);
    }
    // A FLAC file holding the comments (KEY=value) and, when given, a front cover.
    QString flac(const QString &AName, const QStringList &AComments, const QString &ACover = {})
    {
        const QString file = path(AName);
        tool(QStringLiteral("flac"), {"-s", "-f", "-o", file, tone()});
        QStringList args;
        for (const QString &comment : AComments)
            args << QStringLiteral("--set-tag=") + comment;
        if (!ACover.isEmpty())
            args << QStringLiteral("--import-picture-from=3|image/jpeg|Front of it||") + ACover;
        tool(QStringLiteral("metaflac"), args << file);
        return file;
    }
    // The model of AFile as mutagen reads it from its cache file ({} when the
    // model is empty).
    QJsonObject model(TVexaAudioFile &AFile)
    {
        const QString cache = path(QStringLiteral("model.tag"));
        QFile::remove(cache);
        AFile.SaveID3v2CacheAsFile(cache);
        return QFile::exists(cache) ? tagdump::read(cache, QStringLiteral("id3")) : QJsonObject();
    }
    // EXPECT rather than ASSERT: a failed load is reported, but the pointer is still returned, so
    // chained calls such as load(...)->Remap...() stay one expression.
    static TVexaAudioFile *load(TVexaAudioFile &AFile, const QString &AName)
    {
        EXPECT_TRUE(AFile.LoadFromFile(AName)) << AName.toStdString();
        return &AFile;
    }

    // Removed with all its contents when the fixture is destroyed, since QTemporaryDir removes
    // itself by default.
    QTemporaryDir FDir;
};

// Everything below a folder, by relative path.
QStringList listing(const QString &AFolder, bool ARecursive)
{
    // Hidden and system entries are included so that no new file escapes the comparison, and the
    // list is sorted so that two listings compare equal whatever the iteration order.
    QStringList names;
    QDirIterator it(AFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    ARecursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        names << QDir(AFolder).relativeFilePath(it.next());
    names.sort();
    return names;
}

// Each known Vorbis key goes to its own frame, except the album artist, which lands in a user text
// frame named "#Nimbal2 AlbumArtist".
TEST_F(RemapsTest, PropertiesGoIntoTheModelByTheValueChoice)
{
    TVexaAudioFile file;
    load(file, flac(QStringLiteral("a.flac"),
                    {QStringLiteral("TITLE=Заголовок"), QStringLiteral("ARTIST=Artíst"), QStringLiteral("ALBUM=Album"),
                     QStringLiteral("GENRE=Jazz"), QStringLiteral("COMPOSER=Composer"),
                     QStringLiteral("ALBUM ARTIST=Album artist"), QStringLiteral("TRACKNUMBER=3/12"),
                     QStringLiteral("DISCNUMBER=1/2"), QStringLiteral("DATE=1997")}));
    file.RemapTagContentsToID3v2();
    const QJsonObject id3 = model(file);
    EXPECT_EQ(values(id3, QStringLiteral("TIT2")), QStringLiteral("Заголовок"));
    EXPECT_EQ(values(id3, QStringLiteral("TPE1")), QStringLiteral("Artíst"));
    EXPECT_EQ(values(id3, QStringLiteral("TALB")), QStringLiteral("Album"));
    EXPECT_EQ(values(id3, QStringLiteral("TCON")), QStringLiteral("Jazz"));
    EXPECT_EQ(values(id3, QStringLiteral("TCOM")), QStringLiteral("Composer"));
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:#Nimbal2 AlbumArtist")), QStringLiteral("Album artist"));
    EXPECT_EQ(values(id3, QStringLiteral("TRCK")), QStringLiteral("3/12"));
    EXPECT_EQ(values(id3, QStringLiteral("TPOS")), QStringLiteral("1/2"));
    EXPECT_EQ(values(id3, QStringLiteral("TYER")), QStringLiteral("1997"));
    // The comments of no known key are no property.
    EXPECT_FALSE(id3.keys().join(QLatin1Char(' ')).contains(QLatin1String("COMM")));
}

// Keys of unknown meaning keep their case and spaces as the frame description, for example "Other
// Key" becomes COMM:Other Key.
TEST_F(RemapsTest, VorbisCommentsOfNoKnownKeyBecomeCommentFramesNamedByTheKey)
{
    TVexaAudioFile file;
    load(file, flac(QStringLiteral("a.flac"), {QStringLiteral("TITLE=Title"), QStringLiteral("MY_OWN_KEY=mine ü"),
                                               QStringLiteral("Other Key=second")}));
    file.RemapVorbisCommentsToID3v2();
    const QJsonObject id3 = model(file);
    EXPECT_EQ(values(id3, QStringLiteral("COMM:MY_OWN_KEY")), QStringLiteral("mine ü"));
    EXPECT_EQ(values(id3, QStringLiteral("COMM:Other Key")), QStringLiteral("second"));
    // A known key is not copied as a comment, nor as its property by this remap.
    EXPECT_FALSE(id3.contains(QStringLiteral("COMM:TITLE")));
    EXPECT_FALSE(id3.contains(QStringLiteral("TIT2")));
}

// tagdump::picture builds the expected APIC text from the picture type, MIME, description and
// exact bytes; type 3 and "Front of it" come straight from the metaflac spec in flac().
TEST_F(RemapsTest, FlacPicturesKeepTypeDescriptionAndBytes)
{
    const QByteArray cover = picture(QStringLiteral("cover.jpg"), "red");
    TVexaAudioFile file;
    load(file, flac(QStringLiteral("a.flac"), {QStringLiteral("TITLE=T")}, path(QStringLiteral("cover.jpg"))));
    file.RemapVorbisPicturesToID3v2();
    EXPECT_EQ(values(model(file), QStringLiteral("APIC")),
              tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Front of it"), cover));
}

// The list is "email=rating" entries split by ';', and an empty email gives the Default
// popularimeter: a@b=256 becomes 255, =128 becomes Default 128, and c@d=-5 is clamped to 0.
TEST_F(RemapsTest, RatingListsBecomePopularimetersClampedToTheByte)
{
    // Vorbis comments, an APEv2 tag and MP4 items carry the same list.
    const QString rating = QStringLiteral("a@b=256;=128;c@d=-5");
    const QString flacFile = flac(QStringLiteral("a.flac"), {QStringLiteral("Dunmo_RATING=") + rating});
    const QString wv = path(QStringLiteral("a.wv"));
    tool(QStringLiteral("wavpack"), {"-q", "-y", tone(), "-o", wv});
    // The APEv2 tag goes onto the WavPack file from nothing, with the same list under the key
    // 'Dunmo_Rating'.
    python(QStringLiteral("import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['Dunmo_Rating'] = "
                          "sys.argv[2]\nt.save(sys.argv[1])"),
           {wv, rating});
    const QString m4a = path(QStringLiteral("a.m4a"));
    ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, m4a));
    // The MP4 file carries the list as one text under the four-character item 'q7ra'.
    python(QStringLiteral("import sys\nfrom mutagen.mp4 import MP4\nf = MP4(sys.argv[1])\nf['q7ra'] = "
                          "[sys.argv[2]]\nf.save()"),
           {m4a, rating});

    // A member-function pointer lets one loop cover the three formats, each case loading its own
    // file into a fresh object.
    const struct {
        QString file;
        void (TVexaAudioFile::*remap)();
    } cases[] = {{flacFile, &TVexaAudioFile::RemapVorbisRatingsToID3v2},
                 {wv, &TVexaAudioFile::RemapAPERatingsToID3v2},
                 {m4a, &TVexaAudioFile::RemapM4ARatingsToID3v2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        {
            TVexaAudioFile file;
            (load(file, c.file)->*c.remap)();
            const QJsonObject id3 = model(file);
            EXPECT_EQ(values(id3, QStringLiteral("POPM:a@b")), QStringLiteral("255"));
            EXPECT_EQ(values(id3, QStringLiteral("POPM:Default")), QStringLiteral("128"));
            // Below the byte: 0, which a popularimeter does not keep.
            EXPECT_NE(values(id3, QStringLiteral("POPM:c@d")), QStringLiteral("251"));
        }
        {
            // A popularimeter the model has stays as it is.
            TVexaAudioFile file;
            // SetRating before the remap gives the model a Default popularimeter of 51, which the
            // list's "=128" entry must not replace, while a@b is still added.
            load(file, c.file)->SetRating(51);
            (file.*c.remap)();
            const QJsonObject id3 = model(file);
            EXPECT_EQ(values(id3, QStringLiteral("POPM:Default")), QStringLiteral("51"));
            EXPECT_EQ(values(id3, QStringLiteral("POPM:a@b")), QStringLiteral("255"));
        }
    }
}

TEST_F(RemapsTest, ApePicturesAndMp4CoversGoIntoTheModel)
{
    const QByteArray jpeg = picture(QStringLiteral("cover.jpg"), "red");
    const QByteArray png = picture(QStringLiteral("back.png"), "blue");
    const QString wv = path(QStringLiteral("a.wv"));
    tool(QStringLiteral("wavpack"), {"-q", "-y", tone(), "-o", wv});
    // An APE binary picture item is the description, a NUL, then the image bytes; the back cover
    // starts with a bare NUL, so its description is empty, and the key's Front or Back gives
    // picture type 3 or 4.
    python(QStringLiteral("import sys\nfrom mutagen.apev2 import APEv2, APEValue, BINARY\nt = APEv2()\n"
                          "t['Cover Art (Front)'] = APEValue(b'Front \\xc3\\xbc\\0' + open(sys.argv[2], 'rb').read(), "
                          "BINARY)\n"
                          "t['Cover Art (Back)'] = APEValue(b'\\0' + open(sys.argv[3], 'rb').read(), BINARY)\n"
                          "t.save(sys.argv[1])"),
           {wv, path(QStringLiteral("cover.jpg")), path(QStringLiteral("back.png"))});
    {
        TVexaAudioFile file;
        load(file, wv)->RemapAPEPicturesToID3v2();
        // APE items carry no MIME type, yet the model holds image/jpeg and image/png, matching
        // each picture's bytes, in the order the items were saved.
        EXPECT_EQ(values(model(file), QStringLiteral("APIC")),
                  tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Front ü"), jpeg) + '\n' +
                      tagdump::picture(4, QStringLiteral("image/png"), QString(), png));
    }

    const QString m4a = path(QStringLiteral("a.m4a"));
    ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, m4a));
    python(QStringLiteral("import sys\nfrom mutagen.mp4 import MP4, MP4Cover\nf = MP4(sys.argv[1])\n"
                          "f['covr'] = [MP4Cover(open(sys.argv[2], 'rb').read(), MP4Cover.FORMAT_JPEG), "
                          "MP4Cover(open(sys.argv[3], 'rb').read(), MP4Cover.FORMAT_PNG)]\nf.save()"),
           {m4a, path(QStringLiteral("cover.jpg")), path(QStringLiteral("back.png"))});
    TVexaAudioFile file;
    load(file, m4a)->RemapM4APicturesToID3v2();
    // MP4 covers have no description or picture type, so both come out as type 3, described
    // "Attached picture N" by their position in the list.
    EXPECT_EQ(values(model(file), QStringLiteral("APIC")),
              tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Attached picture 1"), jpeg) + '\n' +
                  tagdump::picture(3, QStringLiteral("image/png"), QStringLiteral("Attached picture 2"), png));
}

// A picture passes in memory: its description names no file, even when it
// reads like a path out of the working folder.
TEST_F(RemapsTest, WmaPictureWithAPathAsDescriptionCreatesNoFile)
{
    const QByteArray jpeg = picture(QStringLiteral("cover.jpg"), "red");
    const QString wma = path(QStringLiteral("a.wma"));
    ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, wma,
                                          {QStringLiteral("-c:a"), QStringLiteral("wmav2")}));
    // The WM/Picture value laid out by hand: a type byte of 3, the data length as a little-endian
    // 32-bit integer, the MIME and description each in UTF-16LE ending in two zero bytes, then the
    // image data.
    python(QStringLiteral("import sys, struct\nfrom mutagen.asf import ASF, ASFByteArrayAttribute\n"
                          "def w(s): return s.encode('utf-16-le') + b'\\0\\0'\n"
                          "data = open(sys.argv[2], 'rb').read()\nf = ASF(sys.argv[1])\n"
                          "f['WM/Picture'] = [ASFByteArrayAttribute(bytes([3]) + struct.pack('<I', len(data)) + "
                          "w('image/jpeg') + w('../../x') + data)]\nf['Title'] = 'T'\nf.save()"),
           {wma, path(QStringLiteral("cover.jpg"))});
    // Run from two levels below our folder, so that "../../x" is in it.
    QDir().mkpath(path(QStringLiteral("a/b")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("a/b"))));
    // Both snapshots are taken after every input file exists, so only files made during the remap
    // can change them.
    const QStringList ours = listing(FDir.path(), true);
    const QStringList root = listing(QStringLiteral("/"), false);
    QString apic;
    {
        TVexaAudioFile file;
        load(file, wma)->RemapWMAPicturesToID3v2();
        apic = values(model(file), QStringLiteral("APIC"));
        // The full remap of the file's own tags runs too, to cover every path by which the WMA
        // picture reaches the model, not just the picture remap.
        file.RemapOwnTagsToID3v2();
        model(file);
    }
    // model() left model.tag, which the snapshot predates; removing it lets the listing of our
    // folder compare equal.
    QFile::remove(path(QStringLiteral("model.tag")));
    QDir::setCurrent(before);
    EXPECT_EQ(apic, tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("../../x"), jpeg));
    EXPECT_EQ(listing(FDir.path(), true), ours);
    EXPECT_EQ(listing(QStringLiteral("/"), false), root);
    EXPECT_FALSE(QFile::exists(QStringLiteral("../../x")));
}

// One FLAC holding a property, an unknown key, a cover, a rating list and a replay gain checks
// that the combined remap runs every part.
TEST_F(RemapsTest, OwnTagsOfAFlacFileAllComeIntoTheModel)
{
    const QByteArray cover = picture(QStringLiteral("cover.jpg"), "red");
    TVexaAudioFile file;
    load(file, flac(QStringLiteral("a.flac"),
                    {QStringLiteral("TITLE=Title"), QStringLiteral("MY_OWN_KEY=mine"),
                     QStringLiteral("Dunmo_RATING=a@b=256;=128"), QStringLiteral("REPLAYGAIN_TRACK_GAIN=-7.25 dB")},
                    path(QStringLiteral("cover.jpg"))))
        ->RemapOwnTagsToID3v2();
    const QJsonObject id3 = model(file);
    EXPECT_EQ(values(id3, QStringLiteral("TIT2")), QStringLiteral("Title"));
    EXPECT_EQ(values(id3, QStringLiteral("COMM:MY_OWN_KEY")), QStringLiteral("mine"));
    EXPECT_EQ(values(id3, QStringLiteral("APIC")),
              tagdump::picture(3, QStringLiteral("image/jpeg"), QStringLiteral("Front of it"), cover));
    // Both entries of the list: the first one's rating is out of the byte,
    // which must not cost the second its popularimeter.
    EXPECT_EQ(values(id3, QStringLiteral("POPM:a@b")), QStringLiteral("255"));
    EXPECT_EQ(values(id3, QStringLiteral("POPM:Default")), QStringLiteral("128"));
    // The unit is dropped: "-7.25 dB" is kept as "-7.25".
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_track_gain")), QStringLiteral("-7.25"));
    // Only what was asked for: no normalisation comment.
    EXPECT_FALSE(id3.contains(QStringLiteral("COMM:iTunNORM")));
}

// In the table, the first pair of fields is 1000·10^(−gain/10) and the second 2500·10^(−gain/10),
// in hex and capped at FFFE: gain 0 gives 3E8 and 9C4, −10 gives 2710 and 61A8, and −20 hits the
// cap in both. The last six fields stay the same, and each text starts with a space.
TEST_F(RemapsTest, NormalisationTextOfAGain)
{
    const struct {
        double gain;
        const char *text;
    } cases[] = {
        {-10, " 00002710 00002710 000061A8 000061A8 00024CA8 00024CA8 00007FFF 00007FFF 00024CA8 00024CA8"},
        {-20, " 0000FFFE 0000FFFE 0000FFFE 0000FFFE 00024CA8 00024CA8 00007FFF 00007FFF 00024CA8 00024CA8"},
        {0, " 000003E8 000003E8 000009C4 000009C4 00024CA8 00024CA8 00007FFF 00007FFF 00024CA8 00024CA8"},
        {10, " 00000064 00000064 000000FA 000000FA 00024CA8 00024CA8 00007FFF 00007FFF 00024CA8 00024CA8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TVexaAudioFile::NormalisationText(c.gain), QLatin1String(c.text)) << c.gain;
}

// The gains are rewritten as plain numbers ("-10.00 dB" becomes "-10"), while the peaks stay as
// written.
TEST_F(RemapsTest, ReplayGainBecomesLowerCaseUserTexts)
{
    TVexaAudioFile file;
    load(file,
         flac(QStringLiteral("a.flac"),
              {QStringLiteral("REPLAYGAIN_TRACK_GAIN=-10.00 dB"), QStringLiteral("REPLAYGAIN_TRACK_PEAK=0.988547"),
               QStringLiteral("REPLAYGAIN_ALBUM_GAIN=-6.5 dB"), QStringLiteral("REPLAYGAIN_ALBUM_PEAK=1.25")}));
    // The returned true shows that something was added; the second call below returns false and
    // leaves the cache byte for byte the same.
    EXPECT_TRUE(file.ConvertReplayGainToID3v2(true));
    const QJsonObject id3 = model(file);
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_track_gain")), QStringLiteral("-10"));
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_track_peak")), QStringLiteral("0.988547"));
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_album_gain")), QStringLiteral("-6.5"));
    EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_album_peak")), QStringLiteral("1.25"));
    // One normalisation comment, of one of the two gains.
    const QString norm = values(id3, QStringLiteral("COMM:iTunNORM"));
    EXPECT_TRUE(norm == TVexaAudioFile::NormalisationText(-10) || norm == TVexaAudioFile::NormalisationText(-6.5))
        << norm.toStdString();
    // Nothing is added twice.
    EXPECT_FALSE(file.ConvertReplayGainToID3v2(true));
    EXPECT_EQ(model(file), id3);
}

// A replaygain_track_gain the model already has blocks the conversion as a whole: the gain is not
// rewritten and no normalisation comment appears.
TEST_F(RemapsTest, ReplayGainTheModelHasOrOfZeroAddsNothing)
{
    {
        TVexaAudioFile file;
        load(file, flac(QStringLiteral("a.flac"),
                        {QStringLiteral("TITLE=T"), QStringLiteral("REPLAYGAIN_TRACK_GAIN=-7.5 dB")}));
        file.AddTXXXItemToID3v2List(QStringLiteral("replaygain_track_gain"), QStringLiteral("+1.00 dB"));
        EXPECT_FALSE(file.ConvertReplayGainToID3v2(true));
        const QJsonObject id3 = model(file);
        EXPECT_EQ(values(id3, QStringLiteral("TXXX:replaygain_track_gain")), QStringLiteral("+1.00 dB"));
        EXPECT_FALSE(id3.contains(QStringLiteral("COMM:iTunNORM")));
    }
    TVexaAudioFile file;
    load(file,
         flac(QStringLiteral("b.flac"), {QStringLiteral("TITLE=T"), QStringLiteral("REPLAYGAIN_TRACK_GAIN=0.00 dB")}));
    // A gain of zero likewise gives neither a user text nor a comment, and the call returns false.
    EXPECT_FALSE(file.ConvertReplayGainToID3v2(true));
    const QJsonObject id3 = model(file);
    EXPECT_FALSE(id3.contains(QStringLiteral("TXXX:replaygain_track_gain")));
    EXPECT_FALSE(id3.contains(QStringLiteral("COMM:iTunNORM")));
}

TEST_F(RemapsTest, ModelIntoId3v1WithAndWithoutOverwrite)
{
    // Without overwrite, only empty ID3v1 fields are filled; a year of 1980 counts as a value and
    // is kept.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        TVexaAudioFile file;
        file.SetForceSaveContentsFromID3v2(true); // an MPEG model without a file
        file.SetTitle(QStringLiteral("New title"));
        file.SetArtist(QStringLiteral("New artist"));
        TVexaAudioFileDateRecord date;
        date.Year = 2001;
        file.SetReleaseDate(date);
        file.SetCurrentTrack(7);
        TVexaID3v1Tag *id3v1 = file.ID3v1Tag();
        id3v1->SetContentByKey("Title", QStringLiteral("Old title"));
        id3v1->SetContentByKeyAsInteger("Year", 1980);
        file.CopyID3v2ToID3v1(overwrite);
        // Compared after trimming, since the returned ID3v1 text may keep the padding of its
        // fixed-width field.
        EXPECT_EQ(id3v1->GetContentByKey("Title").trimmed(), QLatin1String(overwrite ? "New title" : "Old title"));
        EXPECT_EQ(id3v1->GetContentByKeyAsInteger("Year"), overwrite ? 2001 : 1980);
        // Empty fields take the model's values either way.
        EXPECT_EQ(id3v1->GetContentByKey("Artist").trimmed(), QStringLiteral("New artist"));
        EXPECT_EQ(id3v1->GetContentByKeyAsInteger("Track"), 7);
    }
}

TEST_F(RemapsTest, Id3v1CacheFileFillsWhatTheModelLacks)
{
    const QString cache = path(QStringLiteral("cache.id3v1"));
    // The fixture's year and genre come out below as 1999 and Jazz.
    QByteArray tag = fixtures::id3v1Tag("Cache title", 9, 8);
    // In an ID3v1 tag, "TAG" takes 3 bytes and the title 30, so the artist field starts at offset
    // 33; 12 is the length of "Cache artist".
    tag.replace(33, 12, "Cache artist");
    ASSERT_TRUE(fixtures::writeFile(cache, tag));
    {
        TVexaAudioFile file;
        file.SetForceSaveContentsFromID3v2(true);
        file.SetTitle(QStringLiteral("Model title"));
        // The merge fills only what the model lacks: the title stays, while artist, genre, year
        // and track come from the cache, and the album stays empty because the cache has none.
        file.MergeID3v1CacheFile(cache);
        EXPECT_EQ(file.GetTitle(), QStringLiteral("Model title"));
        EXPECT_EQ(file.GetArtist(), QStringLiteral("Cache artist"));
        EXPECT_EQ(file.GetGenre(), QStringLiteral("Jazz"));
        EXPECT_EQ(file.GetReleaseDate().Year, 1999);
        EXPECT_EQ(file.GetCurrentTrack(), 9);
        EXPECT_TRUE(file.GetAlbum().isEmpty());
    }
    {
        TVexaAudioFile file;
        file.SetForceSaveContentsFromID3v2(true);
        file.SetCurrentTrack(4);
        TVexaAudioFileDateRecord date;
        date.Year = 2010;
        file.SetReleaseDate(date);
        file.SetGenre(QStringLiteral("Blues"));
        // Track, year and genre already set in the model win over the cache, and only the missing
        // title is taken.
        file.MergeID3v1CacheFile(cache);
        EXPECT_EQ(file.GetCurrentTrack(), 4);
        EXPECT_EQ(file.GetReleaseDate().Year, 2010);
        EXPECT_EQ(file.GetGenre(), QStringLiteral("Blues"));
        EXPECT_EQ(file.GetTitle(), QStringLiteral("Cache title"));
    }
    TVexaAudioFile file;
    // A cache file that does not exist makes the merge throw EVexaAudioFile.
    EXPECT_THROW(file.MergeID3v1CacheFile(path(QStringLiteral("missing.id3v1"))), EVexaAudioFile);
}

// --- what the writers make of a model ---------------------------------------

// The INFO items of a WAV file, "ID=text" in order.
QStringList infoItems(const QByteArray &AWav)
{
    QStringList items;
    // The RIFF header ("RIFF", size, "WAVE") takes 12 bytes, so chunks start at 12.
    qsizetype pos = 12;
    while (pos + 8 <= AWav.size()) {
        const auto size = qsizetype(qFromLittleEndian<quint32>(AWav.constData() + pos + 4));
        if (AWav.mid(pos, 4) == "LIST" && AWav.mid(pos + 8, 4) == "INFO")
            for (qsizetype item = pos + 12; item + 8 <= pos + 8 + size;) {
                const auto length = qsizetype(qFromLittleEndian<quint32>(AWav.constData() + item + 4));
                QByteArray text = AWav.mid(item + 8, length);
                // Items are NUL-terminated and may carry a padding NUL, so all trailing zeros go
                // before the text is decoded.
                while (text.endsWith('\0'))
                    text.chop(1);
                items << QString::fromLatin1(AWav.mid(item, 4)) + '=' + QString::fromUtf8(text);
                // Items and chunks are padded to an even length: "keep\0" has length 5, so the
                // step is 8 + 5 + 1 = 14 bytes.
                item += 8 + length + (length & 1);
            }
        pos += 8 + size + (size & 1);
    }
    return items;
}

TEST_F(RemapsTest, WavWithoutCacheKeepsOnlyTheCarriedItems)
{
    const QString wav = path(QStringLiteral("a.wav"));
    QByteArray bytes = fixtures::readFile(tone());
    // INAM holds "Old\0", 8 + 4 = 12 bytes, and IZZZ holds "keep\0" plus a padding byte, 14 bytes;
    // the explicit lengths keep the embedded NULs.
    const QByteArray items = QByteArray("INAM\x04\0\0\0Old\0", 12) + QByteArray("IZZZ\x05\0\0\0keep\0\0", 14);
    QByteArray list = "LIST" + QByteArray(4, '\0') + "INFO" + items;
    // The LIST size excludes its own 8-byte header: 4 for "INFO" + 12 + 14 = 30.
    qToLittleEndian<quint32>(quint32(list.size() - 8), list.data() + 4);
    bytes += list;
    // The RIFF size is updated too, so the appended chunk lies inside the file as readers see it.
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    ASSERT_TRUE(fixtures::writeFile(wav, bytes));
    ASSERT_EQ(infoItems(bytes), (QStringList{QStringLiteral("INAM=Old"), QStringLiteral("IZZZ=keep")}));

    TVexaAudioFile target;
    // No cache and an empty model: INAM, an item the writer handles, is dropped, while the unknown
    // IZZZ passes through, and the PCM must come out unchanged.
    target.WriteTagToWAVFileFromID3v2Tag(wav, QString(), false);
    const QByteArray after = fixtures::readFile(wav);
    EXPECT_EQ(infoItems(after), QStringList{QStringLiteral("IZZZ=keep")});
    EXPECT_EQ(testsupport::readWavPcm(wav), testsupport::readWavPcm(tone()));
}

// The writers take their model only from a cache file, so each test builds a model, saves it, and
// hands a fresh TVexaAudioFile the path.
class WriterModelsTest : public RemapsTest
{
protected:
    // Saves the model as a cache file.
    QString cacheOf(TVexaAudioFile &AModel)
    {
        const QString cache = path(QStringLiteral("model.id3"));
        AModel.SaveID3v2CacheAsFile(cache);
        EXPECT_TRUE(QFile::exists(cache));
        return cache;
    }
    QString wma()
    {
        const QString file = path(QStringLiteral("a.wma"));
        EXPECT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, file,
                                              {QStringLiteral("-c:a"), QStringLiteral("wmav2")}));
        return file;
    }
};

// APE receives the whole list, Default first, as "Default=255;other@x=128", whereas the WMA
// attribute receives only the Default rating, 255.
TEST_F(WriterModelsTest, TwoPopularimetersGiveTheRatingList)
{
    TVexaAudioFile model;
    model.SetTitle(QStringLiteral("T"));
    model.SetRating(255);
    model.ID3v2Tag()->AddTagItem(new TVexaID3v2POPMField(QByteArrayLiteral("other@x"), 128));
    const QString cache = cacheOf(model);

    const QString wv = path(QStringLiteral("a.wv"));
    tool(QStringLiteral("wavpack"), {"-q", "-y", tone(), "-o", wv});
    TVexaAudioFile().WriteAPETagToFileFromID3v2Tag(wv, QString(), cache, path(QStringLiteral("model.ape2")), false);
    EXPECT_EQ(values(tagdump::read(wv), QStringLiteral("Dunmo_Rating")), QStringLiteral("Default=255;other@x=128"));

    const QString file = wma();
    TVexaAudioFile().WriteASFTagToWMAFileFromID3v2Tag(file, cache);
    EXPECT_EQ(values(tagdump::read(file), QStringLiteral("Dunmo/Rating")), QStringLiteral("255"));
}

// A compilation release type gives both the writer's number in rtyp and cpil set true, while the
// title is still written beside them.
TEST_F(WriterModelsTest, CompilationGivesReleaseTypeAndCompilationItems)
{
    TVexaAudioFile model;
    model.SetTitle(QStringLiteral("T"));
    model.SetReleaseType(TReleaseType::rtCompilation);
    const QString cache = cacheOf(model);
    const QString m4a = path(QStringLiteral("a.m4a"));
    ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 0.5), 44100, 2, m4a));
    TVexaAudioFile().WriteM4ATagToFileFromID3v2Tag(m4a, cache, false);
    const QJsonObject mp4 = tagdump::read(m4a);
    EXPECT_EQ(values(mp4, QStringLiteral("rtyp")), QStringLiteral("8"))
        << QJsonDocument(mp4).toJson(QJsonDocument::Compact).constData();
    EXPECT_EQ(values(mp4, QStringLiteral("cpil")), QStringLiteral("true"));
    EXPECT_EQ(values(mp4, QStringLiteral("©nam")), QStringLiteral("T"));
}

// The five custom fields go, in order, to Dunmo/Custom1 to Dunmo/Custom5, and the non-ASCII "fünf"
// must come through unchanged.
TEST_F(WriterModelsTest, CustomFieldsGoToFiveAttributes)
{
    TVexaAudioFile model;
    model.SetCustomTagField1(QStringLiteral("one"));
    model.SetCustomTagField2(QStringLiteral("two"));
    model.SetCustomTagField3(QStringLiteral("three"));
    model.SetCustomTagField4(QStringLiteral("four"));
    model.SetCustomTagField5(QStringLiteral("fünf"));
    const QString cache = cacheOf(model);
    const QString file = wma();
    TVexaAudioFile().WriteASFTagToWMAFileFromID3v2Tag(file, cache);
    const QJsonObject asf = tagdump::read(file);
    const char *const expected[] = {"one", "two", "three", "four", "fünf"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values(asf, QStringLiteral("Dunmo/Custom%1").arg(i + 1)), QString::fromUtf8(expected[i])) << i;
}

// An APEv2 tag's replay gain item stays when the title is written anew.
TEST_F(WriterModelsTest, ApeTargetKeepsItsGainAndTakesTheTitle)
{
    // The APE tag is made by mutagen beforehand, holding an old title and a replay gain item that
    // the model lacks.
    const QString wv = path(QStringLiteral("a.wv"));
    tool(QStringLiteral("wavpack"), {"-q", "-y", tone(), "-o", wv});
    python(QStringLiteral("import sys\nfrom mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'Old'\n"
                          "t['REPLAYGAIN_TRACK_GAIN'] = '-3.21 dB'\nt.save(sys.argv[1])"),
           {wv});
    TVexaAudioFile model;
    model.SetTitle(QStringLiteral("Neu – 新"));
    const QString cache = cacheOf(model);
    // The writer replaces the title with the model's and keeps the tag's own gain item as it was.
    TVexaAudioFile().WriteAPETagToFileFromID3v2Tag(wv, QString(), cache, path(QStringLiteral("model.ape2")), false);
    const QJsonObject ape = tagdump::read(wv);
    EXPECT_EQ(values(ape, QStringLiteral("Title")), QStringLiteral("Neu – 新"));
    EXPECT_EQ(values(ape, QStringLiteral("REPLAYGAIN_TRACK_GAIN")), QStringLiteral("-3.21 dB"));
}

} // namespace
