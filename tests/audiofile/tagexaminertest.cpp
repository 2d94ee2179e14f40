// The tag examiner on files other tools wrote: the sections and rows of every
// tag format (names, contents and extended properties as the properties
// window and `nimbal info --details` show them), their order, the pictures of
// each file's first picture source, and the size and duration texts.
#include "audiofixtures.h"
#include "startupenvironment.h"
#include "testsupport.h"

#include "audiofile/tagexaminer.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Readable rows in failure messages.
void PrintTo(const TExaminerRow &ARow, std::ostream *AOut)
{
    *AOut << '{' << ARow.Name.toStdString() << " | " << ARow.Content.toStdString() << " | "
          << ARow.Extended.toStdString() << '}';
}

namespace {

using Rows = QList<TExaminerRow>;
using TPictureSource = TTagExaminer::TPictureSource;

// What the scripts below start with: the file to tag, and the two cover pictures.
const QString kMutagenPrelude = QStringLiteral(R"(
import sys, struct
target = sys.argv[1]
png = open(sys.argv[2], 'rb').read()
jpg = open(sys.argv[3], 'rb').read()
)");

// Every frame kind of the model, saved as version 2.3 (the 2.4 frames of
// date, original year and people become TYER, TORY and IPLS).
const QString kID3v23 = QStringLiteral(R"(
from mutagen.id3 import ID3, TIT2, TDRC, TDOR, TIPL, COMM, TXXX, POPM, PCNT, APIC, USLT, WXXX, WOAR, PRIV
t = ID3()
t.add(TIT2(encoding=3, text='Title 2.3'))
t.add(TDRC(encoding=3, text='2001'))
t.add(TDOR(encoding=3, text='1990'))
t.add(TIPL(encoding=0, people=[['producer', 'Bob'], ['mixer', 'Al']]))
t.add(COMM(encoding=3, lang='eng', desc='note', text='first\r\nsecond'))
t.add(TXXX(encoding=3, desc='mood', text='happy'))
t.add(POPM(email='a@b.c', rating=196, count=3))
t.add(PCNT(count=42))
t.add(APIC(encoding=3, mime='image/png', type=3, desc='Front', data=png))
t.add(USLT(encoding=3, lang='deu', desc='words', text='la la'))
t.add(WXXX(encoding=3, desc='site', url='http://x.example/'))
t.add(WOAR(url='http://artist.example/'))
t.add(PRIV(owner='owner', data=b'abc'))
t.update_to_v23()
t.save(target, v2_version=3)
)");

// A 2.4 tag with a full date and TMCL musician credits, saved as version 2.4 so its frames stay
// under their own IDs.
const QString kID3v24 = QStringLiteral(R"(
from mutagen.id3 import ID3, TIT2, TDRC, TMCL
t = ID3()
t.add(TIT2(encoding=3, text='Title 2.4'))
t.add(TDRC(encoding=3, text='2002-03-04'))
t.add(TMCL(encoding=3, people=[['guitar', 'Ann'], ['drums', 'Ben']]))
t.save(target, v2_version=4)
)");

// An ID3v2 picture, then an APEv2 tag with a picture of its own.
const QString kID3v2AndAPEv2 = QStringLiteral(R"(
from mutagen.id3 import ID3, TIT2, APIC
from mutagen.apev2 import APEv2, APEValue, BINARY
t = ID3()
t.add(TIT2(encoding=3, text='Id3 title'))
t.add(APIC(encoding=3, mime='image/png', type=3, desc='Id3 front', data=png))
t.save(target)
a = APEv2()
a['Title'] = 'Ape title'
a['Artist'] = ['X', 'Y']
a['Cover Art (Back)'] = APEValue(b'ape back\x00' + jpg, BINARY)
a.save(target)
)");

// An APEv2 tag alone; the cover's value is the description "ape front", a NUL and then the JPEG
// bytes, so the examiner has to split description from picture data.
const QString kAPEv2Only = QStringLiteral(R"(
from mutagen.apev2 import APEv2, APEValue, BINARY
a = APEv2()
a['Title'] = 'Wv title'
a['Cover Art (Front)'] = APEValue(b'ape front\x00' + jpg, BINARY)
a.save(target)
)");

// Opens the file ffmpeg wrote and adds a text, a number pair (trkn), a Boolean (cpil), an integer
// (tmpo), two covers and a freeform item; the freeform item is the one the rows must leave out.
const QString kMP4 = QStringLiteral(R"(
from mutagen.mp4 import MP4, MP4Cover
m = MP4(target)
m['\xa9nam'] = 'M4a title'
m['aART'] = 'Album artist'
m['trkn'] = [(3, 12)]
m['cpil'] = True
m['tmpo'] = [120]
m['covr'] = [MP4Cover(png, MP4Cover.FORMAT_PNG), MP4Cover(jpg, MP4Cover.FORMAT_JPEG)]
m['----:com.example:free'] = [b'x']
m.save()
)");

// Attributes of every data type; pictures and user texts as WMA files hold them.
const QString kASF = QStringLiteral(R"(
from mutagen.asf import (ASF, ASFByteArrayAttribute, ASFDWordAttribute, ASFQWordAttribute, ASFWordAttribute,
                         ASFBoolAttribute, ASFGUIDAttribute, ASFUnicodeAttribute)
def u16(s): return s.encode('utf-16-le') + b'\0\0'
w = ASF(target)
w['WM/Picture'] = [ASFByteArrayAttribute(bytes([3]) + struct.pack('<I', len(png)) + u16('image/png') +
                                         u16('Wma front') + png)]
w['WM/Text'] = [ASFByteArrayAttribute(u16('label') + u16('text value'))]
w['WM/AlbumTitle'] = [ASFUnicodeAttribute('Wma album')]
w['WM/BeatsPerMinute'] = [ASFDWordAttribute(120)]
w['WM/Big'] = [ASFQWordAttribute(5000000000)]
w['WM/Small'] = [ASFWordAttribute(7)]
w['WM/Flag'] = [ASFBoolAttribute(True)]
w['WM/Flag2'] = [ASFBoolAttribute(False)]
w['WM/Id'] = [ASFGUIDAttribute(b'0123456789abcdef')]
w['WM/Blob'] = [ASFByteArrayAttribute(b'\x01\x02\x03')]
w.save()
)");

// Files made once for every test of the suite, by the tools themselves.
class TagExaminerTest : public ::testing::Test
{
protected:
    // The whole test is skipped when mutagen or any of the six tools is missing, since the files
    // below are made by them.
    void SetUp() override
    {
        if (!testsupport::haveMutagen())
            GTEST_SKIP() << "python3-mutagen is not installed";
        for (const char *tool : {"ffmpeg", "lame", "flac", "metaflac", "oggenc", "wavpack"})
            if (!testsupport::haveTool(QLatin1String(tool)))
                GTEST_SKIP() << tool << " is not installed";
        // The shared folder must exist before any File() call writes into it.
        ASSERT_TRUE(Dir().isValid());
        // The rows' order and the decimal separator follow the locale.
        FLocale = QLocale();
        // In the C locale names compare by code point and numbers use "." as the decimal
        // separator; the previous default, kept in FLocale, comes back in TearDown.
        QLocale::setDefault(QLocale::c());
    }
    // A skip before the locale is saved leaves FLocale empty, and nothing is restored; a test that
    // sets another default, as the sorting test does, is reset here.
    void TearDown() override
    {
        if (FLocale)
            QLocale::setDefault(*FLocale);
    }

    // A function-local static: one folder for the whole run of the test program, so a file made by
    // one test is reused by every later test that asks for its name, and the folder goes when the
    // program ends.
    static QTemporaryDir &Dir()
    {
        static QTemporaryDir dir;
        return dir;
    }
    static QString Path(const QString &AName) { return Dir().filePath(AName); }

    // A failed run is a fatal failure of the current test, but ASSERT_EQ returns only from Tool,
    // not from its caller.
    static void Tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        ASSERT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
    }
    // An 8×6 red PNG from ffmpeg's lavfi colour source, made once and read back as bytes; the JPEG
    // below is 10×4 and blue.
    static QByteArray Png() { return Cover(QStringLiteral("cover.png"), QStringLiteral("color=c=red:s=8x6")); }
    static QByteArray Jpg() { return Cover(QStringLiteral("cover.jpg"), QStringLiteral("color=c=blue:s=10x4")); }
    // Both covers are made first because the prelude opens them as argv[2] and argv[3] whatever
    // the script uses; argv[1] is the file to tag.
    static void Mutagen(const QString &AScript, const QString &AFile)
    {
        Png();
        Jpg();
        Tool(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), kMutagenPrelude + AScript, AFile, Path(QStringLiteral("cover.png")),
              Path(QStringLiteral("cover.jpg"))});
    }

    // The file AName, made by AMake the first time it is asked for.
    static QString File(const QString &AName, const std::function<void(const QString &)> &AMake)
    {
        // The name alone decides: a second caller with the same name gets the file the first maker
        // wrote, whatever its own maker would do, which is how "plain.mp3" is shared.
        const QString file = Path(AName);
        if (!QFile::exists(file)) {
            AMake(file);
            // Only an EXPECT, so the path is returned even when the maker wrote nothing, and the
            // caller's own checks fail on it.
            EXPECT_TRUE(QFile::exists(file)) << AName.toStdString();
        }
        return file;
    }
    // The WAV every encoder below reads, written once from testsupport's tone samples.
    static QString Tone()
    {
        return File(QStringLiteral("tone.wav"), [](const QString &AFile) {
            EXPECT_TRUE(testsupport::writeWav(AFile, testsupport::tonePcm(44100, 2, 1.0, 3), 44100, 2));
        });
    }
    // AArgs is captured by reference; the lambda runs inside File's call, while the caller's list
    // still exists.
    static QString Lame(const QString &AName, const QStringList &AArgs = {})
    {
        return File(AName, [&AArgs](const QString &AFile) {
            Tool(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + AArgs + QStringList{Tone(), AFile});
        });
    }
    // A copy of the plain lame MP3 with owner read and write permissions set before mutagen saves
    // the script's tag into it.
    static QString Tagged(const QString &AName, const QString &AScript)
    {
        return File(AName, [&AScript](const QString &AFile) {
            // An ASSERT failure here leaves only the lambda, and File then reports the file as
            // missing.
            ASSERT_TRUE(QFile::copy(Lame(QStringLiteral("plain.mp3")), AFile));
            QFile::setPermissions(AFile, QFile::ReadOwner | QFile::WriteOwner);
            Mutagen(AScript, AFile);
        });
    }

    // ID3v2 and APEv2 by mutagen, a Lyrics3v2 tag and an ID3v1 tag behind them.
    static QString EveryMPEGTag()
    {
        // The mutagen-tagged MP3 with a Lyrics3v2 and an ID3v1 tag appended, so the file reads
        // ID3v2, audio, APEv2, Lyrics3v2, ID3v1.
        return File(QStringLiteral("every tag.mp3"), [](const QString &AFile) {
            const QByteArray tagged = fixtures::readFile(Tagged(QStringLiteral("id3v2 and ape.mp3"), kID3v2AndAPEv2));
            ASSERT_TRUE(fixtures::writeFile(AFile, tagged + fixtures::lyricsTag("Lyrics title") +
                                                       fixtures::id3v1Tag("V1 title", 5, 17)));
        });
    }
    // The tone encoded by wavpack, then given the APEv2-only tag by mutagen.
    static QString WavPack()
    {
        return File(QStringLiteral("ape.wv"), [](const QString &AFile) {
            Tool(QStringLiteral("wavpack"),
                 {QStringLiteral("-q"), QStringLiteral("-y"), Tone(), QStringLiteral("-o"), AFile});
            Mutagen(kAPEv2Only, AFile);
        });
    }
    static QString FLAC()
    {
        return File(QStringLiteral("pictured.flac"), [](const QString &AFile) {
            // metaflac imports cover.png from the folder, so it must exist before the tool runs.
            Png();
            Tool(QStringLiteral("flac"),
                 {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), AFile, Tone()});
            // ARTIST is set twice, which the examiner shows as one row "A;B".
            Tool(QStringLiteral("metaflac"),
                 {QStringLiteral("--set-tag=TITLE=Flac title"), QStringLiteral("--set-tag=ARTIST=A"),
                  QStringLiteral("--set-tag=ARTIST=B"),
                  QStringLiteral("--import-picture-from=3|image/png|Front||") + Path(QStringLiteral("cover.png")),
                  AFile});
        });
    }
    static QString Ogg()
    {
        return File(QStringLiteral("comments.ogg"), [](const QString &AFile) {
            // oggenc writes the title comment as "title" in lower case and MOOD as given; the
            // expected rows keep both spellings.
            Tool(QStringLiteral("oggenc"),
                 {QStringLiteral("-Q"), QStringLiteral("-t"), QStringLiteral("Ogg title"), QStringLiteral("-c"),
                  QStringLiteral("MOOD=calm"), QStringLiteral("-o"), AFile, Tone()});
        });
    }
    // An encoder of ffmpeg's, then mutagen (when a script is given).
    static QString FFmpeg(const QString &AName, const QStringList &AArgs, const QString &AScript = {})
    {
        return File(AName, [&](const QString &AFile) {
            Tool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                       QStringLiteral("-y"), QStringLiteral("-i"), Tone()} +
                                               AArgs + QStringList{AFile});
            if (!AScript.isEmpty())
                Mutagen(AScript, AFile);
        });
    }
    // ffmpeg writes the title; the attributes of every data type come from kASF afterwards.
    static QString WMA()
    {
        return FFmpeg(QStringLiteral("attributes.wma"),
                      {QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-metadata"),
                       QStringLiteral("title=Wma title")},
                      kASF);
    }
    static QString MP4()
    {
        return FFmpeg(QStringLiteral("items.m4a"), {QStringLiteral("-c:a"), QStringLiteral("aac")}, kMP4);
    }
    static QString WAV()
    {
        // The title and artist become the INFO items INAM and IART the WAVE/RIFF section expects.
        return FFmpeg(QStringLiteral("info.wav"),
                      {QStringLiteral("-metadata"), QStringLiteral("title=Wav title"), QStringLiteral("-metadata"),
                       QStringLiteral("artist=Wav artist"), QStringLiteral("-fflags"), QStringLiteral("+bitexact")});
    }

    // One joined text, so a mismatch prints every caption at once.
    static QString Captions(const QList<TExaminerSection> &ASections)
    {
        QStringList captions;
        for (const TExaminerSection &section : ASections)
            captions << section.Caption;
        return captions.join(QStringLiteral(", "));
    }
    static QStringList Names(const TExaminerSection &ASection)
    {
        QStringList names;
        for (const TExaminerRow &row : ASection.Rows)
            names << row.Name;
        return names;
    }

private:
    // The bytes of a one-frame picture of the given lavfi colour source, made under AName the
    // first time.
    static QByteArray Cover(const QString &AName, const QString &AColour)
    {
        return fixtures::readFile(File(AName, [&AColour](const QString &AFile) {
            Tool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            AColour, QStringLiteral("-frames:v"), QStringLiteral("1"), AFile});
        }));
    }

    // Empty until SetUp saves the default locale.
    std::optional<QLocale> FLocale;
};

// The rows of the expected section in this order: all of them (AWhole) or
// among others.
void ExpectRows(const TExaminerSection &ASection, const Rows &AExpected, bool AWhole)
{
    // With AWhole the rows must equal the list; otherwise each expected row is searched from just
    // after the previous match, so rows [A, B, C] pass for [A, C] but fail for [C, A], since A is
    // then looked for from index 3.
    if (AWhole) {
        EXPECT_EQ(ASection.Rows, AExpected);
        return;
    }
    qsizetype next = 0;
    for (const TExaminerRow &expected : AExpected) {
        const qsizetype at = ASection.Rows.indexOf(expected, next);
        EXPECT_GE(at, 0) << ::testing::PrintToString(expected) << " missing (or out of order) in "
                         << ::testing::PrintToString(ASection.Rows);
        if (at >= 0)
            next = at + 1;
    }
}

// Each case makes its file, checks that the sections are "File Information" followed by the
// expected captions in that order, then checks each section's rows and absent names.
TEST_F(TagExaminerTest, SectionsAndRowsOfEveryTagFormat)
{
    const QByteArray png = Png();
    const QByteArray jpg = Jpg();
    // The text a row shows for n bytes; the sizes below add up frame fields, e.g. the APIC frame
    // is 1 encoding byte + "image/png" and NUL (10) + 1 type byte + BOM (2) + "Front" in UTF-16
    // (10) + NUL (2) = 26 bytes plus the PNG, and FLAC's picture block is 32 + 9 ("image/png") + 5
    // ("Front") + the PNG.
    const auto binary = [](qint64 ASize) { return QStringLiteral("[%1 bytes of binary data]").arg(ASize); };
    struct Section {
        QString caption;
        Rows rows;
        bool whole = false;
        // Names that must appear in no row of the section.
        QStringList absent = {};
    };
    const struct {
        const char *what;
        std::function<QString()> make;
        QList<Section> sections; // every one after the file information
    } cases[] = {
        {"ID3v1 by lame",
         [] {
             // lame writes an ID3v1 tag only, so its section is the only one after the file
             // information, and its rows must match whole.
             return Lame(QStringLiteral("v1.mp3"),
                         {QStringLiteral("--id3v1-only"), QStringLiteral("--tt"), QStringLiteral("V1 title"),
                          QStringLiteral("--ta"), QStringLiteral("V1 artist"), QStringLiteral("--ty"),
                          QStringLiteral("1999"), QStringLiteral("--tn"), QStringLiteral("7"), QStringLiteral("--tg"),
                          QStringLiteral("Rock")});
         },
         {{QStringLiteral("ID3v1"),
           {{"Artist", "V1 artist", ""},
            {"Genre", "Rock", ""},
            {"Title", "V1 title", ""},
            {"Track", "7", ""},
            {"Year", "1999", ""}},
           true}}},
        {"ID3v2.3 by mutagen: the frames read under 2.4 IDs show their own",
         [] { return Tagged(QStringLiteral("v23.mp3"), kID3v23); },
         {{QStringLiteral("ID3v2.3.0"),
           // The picture frame: encoding, MIME type, type, UTF-16 description (BOM, NUL), the PNG.
           {{"APIC (Description: Front)", binary(png.size() + 26),
             "Picture format: image/png, Picture type: Cover (front)"},
            {"COMM (Description: note)", "first\r\nsecond", "Language: eng"},
            {"IPLS", "producer/Bob/mixer/Al", ""},
            {"PCNT", "42", ""},
            {"POPM (email: a@b.c)", "196", ""},
            {"PRIV", binary(9), ""},
            {"TIT2", "Title 2.3", ""},
            {"TORY", "1990", ""},
            {"TXXX (Description: mood)", "happy", ""},
            {"TYER", "2001", ""},
            {"USLT (Description: words)", "la la", "Language: deu"},
            {"WOAR", "http://artist.example/", ""},
            {"WXXX (Description: site)", "http://x.example/", ""}},
           true}}},
        {"ID3v2.4 by mutagen",
         [] { return Tagged(QStringLiteral("v24.mp3"), kID3v24); },
         {{QStringLiteral("ID3v2.4.0"),
           {{"TDRC", "2002-03-04", ""}, {"TIT2", "Title 2.4", ""}, {"TMCL", "guitar/Ann/drums/Ben", ""}},
           true}}},
        {"ID3v2 and APEv2 by mutagen, Lyrics3v2 and ID3v1 behind them",
         [] { return EveryMPEGTag(); },
         {{QStringLiteral("ID3v1"), {{"Genre", "Rock", ""}, {"Title", "V1 title", ""}, {"Track", "5", ""}}},
          {QStringLiteral("ID3v2.4.0"), {{"TIT2", "Id3 title", ""}}},
          {QStringLiteral("Lyrics3v2"), {{"ETT", "Lyrics title", ""}, {"IND", "000", ""}}, true},
          {QStringLiteral("APEv2"),
           {{"Artist", "X/Y", ""},
            {"Cover Art (Back) (Description: ape back)", binary(jpg.size()),
             "Picture format: Image/jpg, Picture Type: Cover Art (Back)"},
            {"Title", "Ape title", ""}},
           true}}},
        {"FLAC by metaflac",
         [] { return FLAC(); },
         {{QStringLiteral("Vorbis Comments"),
           // The picture block: 8 fixed numbers, MIME type, description, the PNG.
           {{"ARTIST", "A;B", ""},
            {"METADATA_BLOCK_PICTURE (Description: Front)", binary(32 + 9 + 5 + png.size()),
             "Picture format: image/png, Picture type: Cover (front), Width: 8, Height: 6, Colour depth: 24"},
            {"TITLE", "Flac title", ""}},
           true}}},
        {"Ogg Vorbis by oggenc",
         [] { return Ogg(); },
         {{QStringLiteral("Vorbis Comments"), {{"MOOD", "calm", ""}, {"title", "Ogg title", ""}}}}},
        {"WMA by ffmpeg and mutagen",
         [] { return WMA(); },
         {{QStringLiteral("ASF/WMA"),
           {{"Title", "Wma title", ""},
            {"WM/AlbumTitle", "Wma album", ""},
            {"WM/BeatsPerMinute", "120", ""},
            {"WM/Big", "5000000000", ""},
            {"WM/Blob", "[binary data]", ""},
            {"WM/Flag", "Yes", ""},
            {"WM/Flag2", "No", ""},
            {"WM/Id", "", ""},
            {"WM/Picture (Description: Wma front)", QStringLiteral("[%1 bytes binary data]").arg(png.size()),
             "Picture Format: image/png, Picture Type: Cover (front)"},
            {"WM/Small", "7", ""},
            {"WM/Text (Description: label)", "text value", ""}}}}},
        {"MP4 by ffmpeg and mutagen",
         [] { return MP4(); },
         {{QStringLiteral("M4A/QuickTime"),
           {{"aART", "Album artist", ""},
            {"covr", binary(png.size()), "Picture type: PNG"},
            {"covr", binary(jpg.size()), "Picture type: JPEG"},
            {"cpil", "Yes", ""},
            {"tmpo", "120", ""},
            {"trkn", "3/12", ""},
            {QStringLiteral("\u00A9nam"), "M4a title", ""}},
           false,
           // Freeform items are no kind the window lists.
           {QStringLiteral("----"), QStringLiteral("----:com.example:free")}}}},
        {"WAV by ffmpeg",
         [] { return WAV(); },
         {{QStringLiteral("WAVE/RIFF"), {{"IART", "Wav artist", ""}, {"INAM", "Wav title", ""}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Sections() takes the path the case's maker returns, making the file on the first call.
        const QList<TExaminerSection> sections = TTagExaminer::Sections(c.make());
        QStringList captions{QStringLiteral("File Information")};
        for (const Section &expected : c.sections)
            captions << expected.caption;
        // A wrong caption list ends the whole test here, so the later cases are not run.
        ASSERT_EQ(Captions(sections), captions.join(QStringLiteral(", ")));
        for (qsizetype i = 0; i < c.sections.size(); ++i) {
            const Section &expected = c.sections.at(i);
            SCOPED_TRACE(expected.caption.toStdString());
            // Index i + 1 skips the file information section that every list starts with.
            ExpectRows(sections.at(i + 1), expected.rows, expected.whole);
            // Names() lists every row's name, so an absent name may not appear even once.
            for (const QString &name : expected.absent)
                EXPECT_FALSE(Names(sections.at(i + 1)).contains(name)) << name.toStdString();
        }
    }
}

TEST_F(TagExaminerTest, FileInformationRows)
{
    // A 128 kbps constant bitrate MP3 without tags: its only section is the file information.
    const QString file = Lame(QStringLiteral("cbr.mp3"), {QStringLiteral("-b"), QStringLiteral("128")});
    const QList<TExaminerSection> sections = TTagExaminer::Sections(file);
    ASSERT_EQ(Captions(sections), QStringLiteral("File Information"));
    // The size row divides the bytes by 1048576 and prints two decimals with the C locale's ".".
    const double megabytes = QFileInfo(file).size() / 1048576.0;
    EXPECT_EQ(sections.first().Rows,
              (Rows{{"Bitrate", "128 kbps", ""},
                    {"Duration", "00:01", ""},
                    {"File name", "cbr.mp3", ""},
                    {"File size", QString::number(megabytes, 'f', 2) + QStringLiteral(" MB"), ""},
                    {"Folder", Dir().path() + QLatin1Char('/'), ""},
                    {"Profile", QStringLiteral("LAME ") + fixtures::lameVersion(), ""},
                    {"Sample rate", "44100 Hz", ""},
                    {"Variable bitrate", "No", ""},
                    {"Version", "MPEG 1 (Layer III)", ""}}));

    // A missing file gives no sections at all and no exception.
    EXPECT_TRUE(TTagExaminer::Sections(Path(QStringLiteral("missing.mp3"))).isEmpty());
    // A folder is no file to open; bytes of no format still give the file's information.
    ASSERT_TRUE(QDir(Dir().path()).mkpath(QStringLiteral("folder.mp3")));
    // A folder under an audio name throws EVexaAudioFile.
    EXPECT_THROW(TTagExaminer::Sections(Path(QStringLiteral("folder.mp3"))), EVexaAudioFile);
    // Each file holds 3000 bytes of one value and no format; its file information still comes
    // first, and 3000 / 1048576 ≈ 0.003 prints as "0.00 MB".
    for (const char *name : {"noise.mp3", "noise.wma", "noise.m4a", "noise.flac", "noise.wav"}) {
        const QString noise = File(QLatin1String(name), [](const QString &AFile) {
            ASSERT_TRUE(fixtures::writeFile(AFile, QByteArray(3000, '\x5A')));
        });
        const QList<TExaminerSection> read = TTagExaminer::Sections(noise);
        ASSERT_FALSE(read.isEmpty()) << name;
        EXPECT_TRUE(read.first().Rows.contains(TExaminerRow{"File size", "0.00 MB", ""})) << name;
    }
}

// Names compare by the user's locale and case; rows of one name keep the
// tag's order.
TEST_F(TagExaminerTest, RowsSortByTheLocaleAndKeepTheTagOrderOfEqualNames)
{
    // An ID3v2.4 COMM frame: encoding 3 (UTF-8), the language code, the description "dup", a NUL
    // and the text.
    const auto comment = [](const QByteArray &ALanguage, const QByteArray &AText) {
        return fixtures::id3v2Frame("COMM", "\x03" + ALanguage + "dup" + '\0' + AText, 4);
    };
    // TIT2 lies between the first and second comment, yet all three comment rows come first by
    // name and keep the frames' order eng, fra, deu among themselves.
    const QString file = File(QStringLiteral("comments.mp3"), [&](const QString &AFile) {
        const QByteArray frames = comment("eng", "english") + fixtures::id3v2Frame("TIT2", "\x03Title", 4) +
                                  comment("fra", "francais") + comment("deu", "deutsch");
        ASSERT_TRUE(fixtures::writeFile(AFile, fixtures::id3v2TagOf(4, frames) +
                                                   fixtures::readFile(Lame(QStringLiteral("plain.mp3")))));
    });
    const QList<TExaminerSection> sections = TTagExaminer::Sections(file);
    // The file information and the ID3v2 section.
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.at(1).Rows, (Rows{{"COMM (Description: dup)", "english", "Language: eng"},
                                         {"COMM (Description: dup)", "francais", "Language: fra"},
                                         {"COMM (Description: dup)", "deutsch", "Language: deu"},
                                         {"TIT2", "Title", ""}}));

    // "©" is a sign: in English it sorts before the letters, by its code after them.
    const auto m4aNames = [] {
        // Any other section count gives an empty list, and every indexOf below is then -1.
        const QList<TExaminerSection> m4a = TTagExaminer::Sections(MP4());
        return m4a.size() == 2 ? Names(m4a.at(1)) : QStringList();
    };
    // Under the C locale set by SetUp, U+00A9 comes after every ASCII letter, so "©nam" sorts
    // behind "trkn".
    const QStringList byCode = m4aNames();
    // TearDown sets the default back after the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList english = m4aNames();
    const QString title = QStringLiteral("\u00A9nam");
    EXPECT_GT(byCode.indexOf(title), byCode.indexOf(QStringLiteral("trkn"))) << byCode.join(' ').toStdString();
    // By English collation the sign goes before the letters, so "©nam" comes first.
    EXPECT_LT(english.indexOf(title), english.indexOf(QStringLiteral("aART"))) << english.join(' ').toStdString();
    EXPECT_LT(english.indexOf(QStringLiteral("aART")), english.indexOf(QStringLiteral("trkn")));
}

// Pictures() fills the list from the first source that has pictures and reports where they came
// from; with useAPEv2 an MPEG file's APEv2 tag goes before its ID3v2 tag.
TEST_F(TagExaminerTest, PicturesOfTheFirstSourceThatHasAny)
{
    const QByteArray png = Png();
    const QByteArray jpg = Jpg();
    // The plain MP3 with an APEv2 tag only, so an MPEG file without ID3v2 pictures falls back to
    // APEv2.
    const QString apeOnly = File(QStringLiteral("ape only.mp3"), [](const QString &AFile) {
        ASSERT_TRUE(QFile::copy(Lame(QStringLiteral("plain.mp3")), AFile));
        QFile::setPermissions(AFile, QFile::ReadOwner | QFile::WriteOwner);
        Mutagen(kAPEv2Only, AFile);
    });
    const struct {
        const char *what;
        QString file;
        bool useAPEv2;
        TPictureSource source;
        QList<TExaminedPicture> pictures;
    } cases[] = {
        {"MPEG: ID3v2 before APEv2", EveryMPEGTag(), false, TPictureSource::psListed, {{"Id3 front", 3, png}}},
        {"MPEG with APEv2 tags: APEv2 first", EveryMPEGTag(), true, TPictureSource::psListed, {{"ape back", 4, jpg}}},
        {"MPEG without ID3v2 pictures: APEv2 last", apeOnly, false, TPictureSource::psListed, {{"ape front", 3, jpg}}},
        {"WavPack: APEv2", WavPack(), false, TPictureSource::psListed, {{"ape front", 3, jpg}}},
        {"MP4: no description, type 0", MP4(), false, TPictureSource::psListed, {{"", 0, png}, {"", 0, jpg}}},
        {"FLAC: its picture blocks", FLAC(), false, TPictureSource::psListed, {{"Front", 3, png}}},
        {"WMA: its picture attributes", WMA(), false, TPictureSource::psListed, {{"Wma front", 3, png}}},
        {"Ogg Vorbis holds none", Ogg(), true, TPictureSource::psNoPictureType, {}},
        {"WAV holds none", WAV(), true, TPictureSource::psNoPictureType, {}},
        {"missing", Path(QStringLiteral("missing.flac")), true, TPictureSource::psFileMissing, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A row left in the list before each call: the results must replace it, and a case
        // expecting none must leave the list empty.
        QList<TExaminedPicture> pictures{{"left over", 1, "x"}};
        EXPECT_EQ(TTagExaminer::Pictures(c.file, c.useAPEv2, pictures), c.source);
        ASSERT_EQ(pictures.size(), c.pictures.size());
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures.at(i).Description, c.pictures.at(i).Description);
            EXPECT_EQ(pictures.at(i).PictureType, c.pictures.at(i).PictureType);
            // Compared with == inside EXPECT_TRUE, so a mismatch prints only the index, not the
            // picture bytes.
            EXPECT_TRUE(pictures.at(i).Data == c.pictures.at(i).Data) << i;
        }
    }
}

TEST(TagExaminerTexts, SizeAndDuration)
{
    // This test has no fixture, so the locale is saved here and set back by hand; EXPECT failures
    // do not return, so the last line always runs.
    const QLocale locale;
    QLocale::setDefault(QLocale::c());
    const struct {
        qint64 bytes;
        const char *size;
    } sizes[] = {
        {0, "0.00 MB"},
        {1073741824, "1024.00 MB"}, // below 1025 MB
        {1073741824 + 1048575, "1025.00 MB"},
        {1074790400, "1.00 GB"}, // 1025 MB
        {5LL << 30, "5.00 GB"},
    };
    for (const auto &s : sizes)
        EXPECT_EQ(TTagExaminer::FileSizeText(s.bytes), QLatin1String(s.size)) << s.bytes;
    const struct {
        quint32 seconds;
        const char *duration;
    } durations[] = {{0, "00:00"}, {61, "01:01"}, {3599, "59:59"}, {3600, "60:00"}, {6005, "100:05"}};
    for (const auto &d : durations)
        EXPECT_EQ(TTagExaminer::DurationText(d.seconds), QLatin1String(d.duration)) << d.seconds;
    QLocale::setDefault(locale);
}

} // namespace
