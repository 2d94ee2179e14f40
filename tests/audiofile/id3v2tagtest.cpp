// The ID3v2 tag container and its frames: byte layouts,
// repairs, conversions, writing, and agreement with independent taggers.
#include "audiofile/id3v2/id3v2taghelper.h"
#include "audiofile/id3v2/id3v2tagiterator.h"
#include "audiofile/id3v2/vexaaudiofileid3v2propertygetter.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2commentfield.h"
#include "audiofile/id3v2/vexaid3v2pcntfield.h"
#include "audiofile/id3v2/vexaid3v2popmfield.h"
#include "audiofile/id3v2/vexaid3v2textfield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/id3v2/vexaid3v2undefinedfield.h"
#include "audiofile/id3v2/vexaid3v2usltfield.h"
#include "audiofile/id3v2/vexaid3v2webfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofixtures.h"
#include "core/plixglobal.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes the value as four big-endian bytes, the form of a 2.3 frame size; be32(10) gives 00 00 00
// 0A.
QByteArray be32(quint32 v)
{
    return TID3v2TagHelper::WriteBigEndian32(v);
}

// A 2.3 frame (plain size) or a 2.4 frame (synchsafe size).
QByteArray frame(const QByteArray &id, const QByteArray &data, int major = 3, quint8 status = 0, quint8 format = 0)
{
    // The status and format arguments go to the frame's two flag bytes, and major 4 switches the
    // size to synchsafe form. The Repairs test passes format 0x02 and 0x01 with major 4, and
    // format 0x80 with major 3.
    return fixtures::id3v2Frame(id, data, major, status, format);
}

// A 2.2 frame has a three-character ID and a three-byte big-endian size, with no flag bytes. Six
// bytes of data give "TT2" 00 00 06.
QByteArray frame22(const QByteArray &id, const QByteArray &data)
{
    const int n = int(data.size());
    return id + char((n >> 16) & 0xFF) + char((n >> 8) & 0xFF) + char(n & 0xFF) + data;
}

// Wraps frames in a complete tag of the given major version, with header flags and trailing
// padding bytes. Flags 0x80 and 0x40 are used below for unsynchronisation and the extended header.
QByteArray tag(int major, const QByteArray &frames, quint8 flags = 0, int padding = 0)
{
    return fixtures::id3v2TagOf(major, frames, flags, padding);
}

// Modes are set before loading because some, such as tmNoFrameConversion, change what the load
// does. The buffer is read from its start (offset 0, soBeginning), and the caller owns the
// returned tag.
std::unique_ptr<TVexaAudioFileID3v2TagClass> load(const QByteArray &bytes, TID3v2TagModes modes = 0)
{
    auto t = std::make_unique<TVexaAudioFileID3v2TagClass>();
    t->SetID3v2TagModes(modes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    t->LoadFromStream(buffer, QStringLiteral("test"), 0, soBeginning);
    return t;
}

// Serialises the whole tag into memory; an empty array means nothing was written, which the tests
// check for a model with no frames.
QByteArray save(TVexaAudioFileID3v2TagClass &t)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    t.SaveToStream(buffer);
    return buffer.data();
}

QString text(const TVexaAudioFileID3v2TagClass &t, const char *id)
{
    const TVexaID3v2TextField *f = t.FindTextFrame(id);
    return f ? f->Content() : QStringLiteral("<none>");
}

// Writes each UTF-16 code unit low byte first, after the FF FE mark unless bom is false; "Hi"
// becomes FF FE 48 00 69 00. Characters outside the BMP pass as their two surrogate units.
QByteArray utf16le(const QString &s, bool bom = true)
{
    QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (QChar c : s)
        out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
    return out;
}

// Same as utf16le, but with the high byte first and the FE FF mark; "Hi" becomes FE FF 00 48 00
// 69.
QByteArray utf16be(const QString &s, bool bom = true)
{
    QByteArray out = bom ? QByteArray("\xFE\xFF", 2) : QByteArray();
    for (QChar c : s)
        out += char(c.unicode() >> 8), out += char(c.unicode() & 0xFF);
    return out;
}

// Mixes Latin-1, Greek and CJK characters, so no 8-bit code page can hold the text and only UTF-16
// or UTF-8 keeps it intact.
const QString kUnicode = QStringLiteral("T\u00EFtle \u03A9\u03BC\u03AD\u03B3\u03B1 \u6F22\u5B57");

// Returns exactly n bytes: the eight bytes from the hex string followed by n - 8 fill bytes, so n
// must be at least 8. The exact size matters because the picture tests hinge on how many data
// bytes a picture has.
QByteArray picture(int n, char fill = 'p')
{
    return QByteArray::fromHex("89504E470D0A1A0A") + QByteArray(n - 8, fill);
}

// The interop tests skip themselves unless the interpreter can import mutagen, judged by the exit
// code of a one-line script.
bool haveMutagen()
{
    return testsupport::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QStringLiteral("import mutagen")})
               .exitCode == 0;
}

// Runs a script with its arguments and records a failure, with stderr, if it exits non-zero. It
// parses stdout as one JSON object; output that is not an object gives an empty object, so later
// lookups see missing keys.
QJsonObject python(const QString &script, const QStringList &args)
{
    const auto r =
        testsupport::run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// mutagen's view of a tag: version and, per frame key, a text.
const char *const kMutagenRead = R"(
import json, sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
out = {'version': '%d.%d' % t.version[:2], 'frames': {}}
for key, f in t.items():
    fid = f.FrameID
    if fid == 'APIC':
        v = '%s|%d|%s|%d' % (f.mime, f.type, f.desc, len(f.data))
    elif fid == 'POPM':
        v = '%s|%d|%d' % (f.email, f.rating, getattr(f, 'count', 0))
    elif fid == 'PCNT':
        v = str(f.count)
    elif fid in ('COMM', 'USLT'):
        v = '%s|%s|%s' % (f.lang, f.desc, f.text if fid == 'USLT' else '/'.join(f.text))
    elif fid == 'TXXX':
        v = '%s|%s' % (f.desc, '/'.join(f.text))
    elif fid == 'WXXX':
        v = '%s|%s' % (f.desc, f.url)
    elif fid.startswith('W'):
        v = f.url
    elif fid.startswith('T'):
        v = '/'.join(str(x) for x in f.text)
    else:
        v = '%d bytes' % len(f.data)
    out['frames'].setdefault(fid, []).append(v)
print(json.dumps(out))
)";

} // namespace

// --- frames: odd and boundary cases ---------------------------------------------

TEST(ID3v2Frames, TextEncodings)
{
    // Each case is a raw text-frame body whose first byte is the encoding, paired with the content
    // the field must produce. UTF-16 without a mark is taken as 8-bit text with its NULs dropped.
    // An unknown encoding, or a body with no text, gives an empty string, and a trailing odd byte
    // is ignored. Several strings are joined with no separator, and each string's own mark is
    // consumed.
    struct Case {
        const char *what;
        QByteArray data;
        QString want;
    } cases[] = {
        {"UTF-16 FF FE with terminator", char(1) + utf16le(QStringLiteral("Hello")) + QByteArray(2, 0),
         QStringLiteral("Hello")},
        {"UTF-16 without mark: 8-bit, no NULs", char(1) + QByteArray("H\0e\0l\0l\0o\0", 10), QStringLiteral("Hello")},
        // Mended: FE FF is big-endian; the low bytes alone lost every character beyond Latin-1.
        {"UTF-16 FE FF", char(1) + utf16be(kUnicode), kUnicode},
        {"UTF-16 FF FE non-Latin", char(1) + utf16le(kUnicode), kUnicode},
        // Mended: encoding 2 (UTF-16BE without mark, ID3v2.4) is read, not dropped.
        {"encoding 2", char(2) + utf16be(kUnicode, false), kUnicode},
        {"UTF-8", char(3) + kUnicode.toUtf8() + '\0', kUnicode},
        {"Windows-1252", char(0) + QByteArray("caf\xE9 \x80", 6), QStringLiteral("caf\u00E9 \u20AC")},
        {"bad encoding", char(7) + QByteArray("abc"), QString()},
        {"empty", QByteArray(), QString()},
        {"only the encoding byte", QByteArray(1, 1), QString()},
        {"odd UTF-16", char(1) + utf16le(QStringLiteral("Hi")) + 'x', QStringLiteral("Hi")},
        // Mended: each string of several has a mark of its own, which is no character of the text.
        {"strings with their own marks",
         char(1) + utf16le(QStringLiteral("One")) + QByteArray(2, 0) + utf16le(QStringLiteral("Two")),
         QStringLiteral("OneTwo")},
        {"strings in both byte orders",
         char(1) + utf16le(QStringLiteral("One")) + QByteArray(2, 0) + utf16be(QStringLiteral("Twö")),
         QStringLiteral("OneTwö")},
    };
    // A fresh field per case keeps one case's content from carrying into the next.
    for (const Case &c : cases) {
        TVexaID3v2TextField f(QByteArrayLiteral("TIT2"), QString());
        f.LoadFromData(c.data, false);
        EXPECT_EQ(f.Content(), c.want) << c.what;
    }
}

// TBPM keeps at most three leading digits and drops any fraction, so "128.5" and "12800" both give
// "128". A body without digits reads as "000" and marks the frame as not existing.
TEST(ID3v2Frames, TBPMRules)
{
    const struct {
        const char *in, *out;
        bool exists;
    } cases[] = {
        {"128.5", "128", true}, {"12800", "128", true}, {"abc", "000", false}, {"96", "96", true}, {"", "000", false}};
    for (const auto &c : cases) {
        TVexaID3v2TextField f(QByteArrayLiteral("TBPM"), QString());
        f.LoadFromData(char(0) + QByteArray(c.in), false);
        EXPECT_EQ(f.Content(), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(f.GetExists(), c.exists) << c.in;
    }
    // A TBPM that does not exist is not written.
    auto t = load(tag(3, frame("TBPM", QByteArray("\0abc", 4)) + frame("TIT2", QByteArray("\0x", 2))));
    EXPECT_FALSE(save(*t).contains("TBPM"));
}

TEST(ID3v2Frames, CommentLanguageAndUserTexts)
{
    TVexaAudioFileID3v2TagClass t;
    // The comment is created with an empty language, which the writer turns into "ENG".
    t.AddTagItem(new TVexaID3v2CommentField(QStringLiteral("d"), QStringLiteral("text"), QByteArray()));
    t.SetUserText(QStringLiteral("#Nimbal Rating"), QStringLiteral("0"));
    t.SetUserText(QStringLiteral("#Nimbal2 AlbumID"), QStringLiteral("x"));
    t.SetUserText(QStringLiteral("Kept"), QStringLiteral("yes"));
    const QByteArray bytes = save(t);
    // The expected frame has size 10: one encoding byte, three language bytes and the six bytes
    // "d", NUL, "text". It follows two zero flag bytes.
    EXPECT_TRUE(
        bytes.contains(QByteArray("COMM") + be32(10) + QByteArray(2, 0) + '\0' + "ENG" + QByteArray("d\0text", 6)));
    // The two user texts whose descriptions start with '#' are held back from the output, while an
    // ordinary description such as "Kept" is written.
    EXPECT_FALSE(bytes.contains("#Nimbal Rating"));
    EXPECT_FALSE(bytes.contains("#Nimbal2 AlbumID"));
    EXPECT_TRUE(bytes.contains("Kept"));
}

TEST(ID3v2Frames, PicturesAndRatingsNotWorthWriting)
{
    TVexaAudioFileID3v2TagClass t;
    // 64 bytes of picture data are too few to be written, while the 65 bytes of the "front"
    // picture are enough, as the single APIC left after reloading shows.
    auto *tiny = new TVexaID3v2AttachedPictureField;
    tiny->SetMIMEType("image/png");
    tiny->SetData(picture(64));
    // A picture with no MIME type is not written, even with 200 bytes of data.
    auto *noMime = new TVexaID3v2AttachedPictureField;
    noMime->SetData(picture(200));
    auto *good = new TVexaID3v2AttachedPictureField;
    good->SetMIMEType("image/png");
    good->SetPictureType(3);
    good->SetDescription(QStringLiteral("front"));
    good->SetData(picture(65));
    // A rating of 0 keeps the POPM frame from being written, even though it carries a counter.
    auto *zero = new TVexaID3v2POPMField(QByteArrayLiteral("Default"), 0);
    zero->SetCounter(QByteArray(4, 1));
    for (TVexaID3v2BaseTagField *f : std::initializer_list<TVexaID3v2BaseTagField *>{tiny, noMime, good, zero})
        t.AddTagItem(f);
    const QByteArray bytes = save(t);
    EXPECT_EQ(bytes.count("APIC"), 1);
    EXPECT_FALSE(bytes.contains("POPM"));
    auto back = load(bytes);
    ASSERT_EQ(back->ID3v2Iterator()->APICCount(), 1);
    EXPECT_EQ(back->ID3v2Iterator()->APIC(0)->Description(), QStringLiteral("front"));
    EXPECT_EQ(back->ID3v2Iterator()->APIC(0)->Data(), picture(65));

    // A 2.3 picture whose MIME type is text/plain is lost on loading.
    const QByteArray plain = frame("APIC", QByteArray("\0text/plain\0\3d\0", 15) + picture(100));
    EXPECT_EQ(load(tag(3, plain))->ID3v2Iterator()->APICCount(), 0);
}

TEST(ID3v2Frames, SaveUnicodeMode)
{
    TVexaAudioFileID3v2TagClass t;
    // In this mode text frames use encoding 1 with the FF FE mark. "Abc" gives a size of 9: one
    // encoding byte, two mark bytes and six bytes of text.
    t.SetID3v2TagModes(tmSaveUnicode);
    t.SetTextFrame("TIT2", QStringLiteral("Abc"));
    auto *pic = new TVexaID3v2AttachedPictureField;
    pic->SetMIMEType("image/png");
    pic->SetDescription(QStringLiteral("desc"));
    pic->SetData(picture(100));
    t.AddTagItem(pic);
    const QByteArray bytes = save(t);
    EXPECT_TRUE(
        bytes.contains(QByteArray("TIT2") + be32(9) + QByteArray(2, 0) + char(1) + utf16le(QStringLiteral("Abc"))));
    // The picture frame is still written with encoding 0 and an 8-bit description in this mode. It
    // holds the encoding byte, the MIME text, picture type 0 and "desc", each string
    // NUL-terminated.
    EXPECT_TRUE(bytes.contains(QByteArray("\0image/png\0\0desc\0", 17)));
    // Without the mode, a text the 8-bit code page cannot hold is still written
    // as UTF-16 (nothing lost); a Latin one as 8-bit text.
    TVexaAudioFileID3v2TagClass u;
    // Without tmSaveUnicode the encoding is chosen per frame. kUnicode has no 8-bit form, so it
    // must come back intact through UTF-16, while "café" fits and is stored as 8-bit.
    u.SetTextFrame("TIT2", kUnicode);
    u.SetTextFrame("TPE1", QStringLiteral("caf\u00E9"));
    auto back = load(save(u));
    EXPECT_EQ(text(*back, "TIT2"), kUnicode);
    EXPECT_EQ(text(*back, "TPE1"), QStringLiteral("caf\u00E9"));
    // Size 5 is the encoding byte plus the four bytes c, a, f, E9.
    EXPECT_TRUE(save(u).contains(QByteArray("TPE1") + be32(5) + QByteArray(2, 0) + char(0) + "caf\xE9"));
}

TEST(ID3v2Frames, SavePictureStaysInTheTemporaryFolder)
{
    TVexaID3v2AttachedPictureField pic;
    pic.SetMIMEType("image/png");
    pic.SetData(picture(100));
    // Paths are compared in canonical form, so a temporary folder reached through a symbolic link
    // still matches.
    const QString temp = QDir(TPlixGlobal::GetTempPath()).canonicalPath();
    QStringList written;
    // The descriptions include parent-directory steps, absolute paths, backslashes, a line break
    // and characters invalid in file names. Each must still yield a file inside the temporary
    // folder whose name starts with the prefix and ends with the extension of the MIME type.
    for (const QString &description :
         {QStringLiteral("../../../../tmp/evil"), QStringLiteral("/etc/passwd"), QStringLiteral("..\\..\\x"),
          QStringLiteral(".."), QStringLiteral("n/a"), QString(), QStringLiteral("Front\r\nsecond line"),
          QStringLiteral("a\"b?c:d*e|f<g>")}) {
        pic.SetDescription(description);
        // The index argument 2 appears one-based in generated names, as "(Index 3)" for the "n/a"
        // description.
        const QString name = pic.SavePictureToFilename(QStringLiteral("/"), 2, false, false, QStringLiteral("te_"));
        written << name;
        const QFileInfo info(name);
        EXPECT_EQ(info.dir().canonicalPath(), temp) << description.toStdString();
        EXPECT_FALSE(info.fileName().contains(QLatin1String(".."))) << name.toStdString();
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String("te_"))) << name.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QLatin1String(".png"))) << name.toStdString();
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), picture(100));
    }
    // "n/a" yields the generated name with the index, and a description with a line break keeps
    // only its first line.
    EXPECT_TRUE(written.at(4).endsWith(QLatin1String("te_No Description. (Index 3).png")));
    EXPECT_TRUE(written.at(6).endsWith(QLatin1String("te_Front.png")));
    // A hostile prefix cannot leave the folder either.
    pic.SetDescription(QStringLiteral("x"));
    // An empty folder argument and a prefix made of parent-directory steps must still put the file
    // in the temporary folder.
    const QString prefixed = pic.SavePictureToFilename(QString(), 0, false, false, QStringLiteral("../../"));
    EXPECT_EQ(QFileInfo(prefixed).dir().canonicalPath(), temp);
    written << prefixed;
    // The same description twice: a second file, the first untouched.
    pic.SetDescription(QStringLiteral("Front"));
    // A second save under a name already used must pick a new file name instead of overwriting the
    // first file.
    const QString again = pic.SavePictureToFilename(QString(), 0, false, false, QStringLiteral("te_"));
    EXPECT_NE(again, written.at(6));
    // The files are written to the shared temporary folder, not to a QTemporaryDir, so they are
    // removed by hand.
    for (const QString &name : written + QStringList{again})
        QFile::remove(name);
}

// --- the container: odd and boundary cases ------------------------------------------

TEST(ID3v2Tag, Version23DatesAndCompilation)
{
    // In a 2.3 tag, TYER is read as TDRC, and TCMP "1" is not kept as a text frame but turned into
    // a user text holding "8". The iterator then reports that 2.3 frames were converted.
    auto t = load(tag(3, frame("TYER", QByteArray("\0"
                                                  "1999",
                                                  5)) +
                             frame("TCMP", QByteArray("\0"
                                                      "1",
                                                      2))));
    EXPECT_EQ(text(*t, "TDRC"), QStringLiteral("1999"));
    EXPECT_TRUE(t->ID3v2Iterator()->ContainsConvertedID3v23Tags());
    EXPECT_EQ(t->FindTextFrame("TCMP"), nullptr);
    ASSERT_NE(t->FindUserText(QStringLiteral("#Nimbal2 ReleaseType")), nullptr);
    EXPECT_EQ(t->FindUserText(QStringLiteral("#Nimbal2 ReleaseType"))->Content(), QStringLiteral("8"));
    // Saving as 2.3 must turn both back into the exact TCMP and TYER frames that were read.
    const QByteArray saved = save(*t);
    EXPECT_TRUE(saved.contains(frame("TCMP", QByteArray("\0"
                                                        "1",
                                                        2))));
    EXPECT_TRUE(saved.contains(frame("TYER", QByteArray("\0"
                                                        "1999",
                                                        5))));

    // When TDRC and TYER are both present, TDRC's "2001" wins and only one frame remains in the
    // list.
    auto both = load(tag(3, frame("TDRC", QByteArray("\0"
                                                     "2001",
                                                     5)) +
                                frame("TYER", QByteArray("\0"
                                                         "1999",
                                                         5))));
    EXPECT_EQ(text(*both, "TDRC"), QStringLiteral("2001"));
    EXPECT_EQ(both->TagList().size(), 1);
}

TEST(ID3v2Tag, Version22)
{
    // A 2.2 PIC body holds the encoding, a three-letter image format instead of a MIME type,
    // picture type 3, the description and the image data. The first has 58 bytes of image data;
    // only the second, with 194 bytes and the description "cover", is kept as an APIC, and its
    // "JPG" becomes "image/jpg".
    const QByteArray pic64 = char(0) + QByteArray("PNG") + char(3) + '\0' + picture(58);
    const QByteArray pic200 = char(0) + QByteArray("JPG") + char(3) + "cover" + '\0' + picture(194);
    // The tag has 100 bytes of padding. XYZ is an unknown 2.2 ID, and TCP becomes the same
    // release-type user text as TCMP.
    const QByteArray bytes =
        tag(2,
            frame22("TT2", QByteArray("\0Title", 6)) + frame22("TP1", QByteArray("\0Artist", 7)) +
                frame22("COM", QByteArray("\0engd\0comment", 13)) + frame22("PIC", pic64) + frame22("PIC", pic200) +
                frame22("TCP", QByteArray("\0"
                                          "1",
                                          2)) +
                frame22("XYZ", QByteArray("zz")),
            0, 100);
    auto t = load(bytes);
    EXPECT_EQ(t->GetVersion(), QStringLiteral("2.0"));
    EXPECT_EQ(text(*t, "TIT2"), QStringLiteral("Title"));
    EXPECT_EQ(text(*t, "TPE1"), QStringLiteral("Artist"));
    ASSERT_EQ(t->ID3v2Iterator()->COMMCount(), 1);
    EXPECT_EQ(t->ID3v2Iterator()->COMM(0)->Content(), QStringLiteral("comment"));
    ASSERT_EQ(t->ID3v2Iterator()->APICCount(), 1);
    EXPECT_EQ(t->ID3v2Iterator()->APIC(0)->MIMEType(), QByteArray("image/jpg"));
    EXPECT_EQ(t->ID3v2Iterator()->APIC(0)->Description(), QStringLiteral("cover"));
    EXPECT_NE(t->FindUserText(QStringLiteral("#Nimbal2 ReleaseType")), nullptr);
    // Written as 2.3 with the new IDs.
    auto back = load(save(*t));
    EXPECT_EQ(back->GetVersion(), QStringLiteral("3.0"));
    EXPECT_EQ(text(*back, "TIT2"), QStringLiteral("Title"));
}

TEST(ID3v2Tag, TrackDiscAndRatingConversions)
{
    // TRCK "1-05" is split: the part before the dash goes to TPOS as the disc, and the rest stays
    // as the track.
    auto t = load(tag(3, frame("TRCK", QByteArray("\0"
                                                  "1-05",
                                                  5)) +
                             frame("TXXX", QByteArray("\0#Nimbal2 Rating\0"
                                                      "4",
                                                      18))));
    EXPECT_EQ(text(*t, "TRCK"), QStringLiteral("05"));
    EXPECT_EQ(text(*t, "TPOS"), QStringLiteral("1"));
    ASSERT_NE(t->FindUserText(QStringLiteral("#Nimbal Rating")), nullptr);
    EXPECT_EQ(t->FindUserText(QStringLiteral("#Nimbal Rating"))->Content(), QStringLiteral("204"));
    ASSERT_EQ(t->ID3v2Iterator()->POPMCount(), 1);
    EXPECT_EQ(t->ID3v2Iterator()->POPM(0)->Email(), QByteArray("Default"));
    EXPECT_EQ(t->ID3v2Iterator()->POPM(0)->Rating(), 204);

    // A rating off the scale is snapped; MusicMatch preference becomes a rating.
    auto snapped = load(tag(3, frame("POPM", QByteArray("a@b\0", 4) + char(200))));
    EXPECT_EQ(snapped->ID3v2Iterator()->POPM(0)->Rating(), 229);
    // A comment whose description carries a preference word is turned into a POPM rating, and
    // "Very Good" gives 204. The 35-byte body is encoding 0, language "XXX", the description, a
    // NUL and the text.
    auto mm = load(tag(3, frame("COMM", QByteArray("\0XXXMusicMatch_Preference\0Very Good", 35))));
    ASSERT_EQ(mm->ID3v2Iterator()->POPMCount(), 1);
    EXPECT_EQ(mm->ID3v2Iterator()->POPM(0)->Rating(), 204);
    EXPECT_EQ(TVexaAudioFileID3v2TagClass::SnapRating(1), 25);
    EXPECT_EQ(TVexaAudioFileID3v2TagClass::SnapRating(225), 255);
    EXPECT_EQ(TVexaAudioFileID3v2TagClass::SnapRating(0), 0);
}

TEST(ID3v2Tag, EmptyTagPaddingAndDefaultMode)
{
    TVexaAudioFileID3v2TagClass empty;
    // A model with no frames writes nothing at all.
    EXPECT_TRUE(save(empty).isEmpty());
    // One empty text frame is enough for the writer to emit a bare 10-byte header with no frames,
    // and EmptyTagWritten reports it.
    empty.SetTextFrame("TIT2", QString());
    const QByteArray bare = save(empty);
    EXPECT_EQ(bare.size(), 10);
    EXPECT_TRUE(empty.EmptyTagWritten());

    TVexaAudioFileID3v2TagClass padded;
    padded.SetPaddingSize(4096);
    // The TIT2 frame is 10 header bytes, one encoding byte and 989 characters: 1,000 bytes.
    padded.SetTextFrame("TIT2", QString(989, QLatin1Char('x'))); // 1,000 bytes of frames
    const QByteArray bytes = save(padded);
    // The padding size sets the size of the tag body, not the extra space. The 4,096 body bytes
    // are 1,000 of frames and 3,096 of padding; with the 10-byte header that makes 4,106, and the
    // synchsafe size at bytes 6 to 9 reads 4,096.
    EXPECT_EQ(bytes.size(), 4106);
    EXPECT_EQ(TID3v2TagHelper::ReadSynchsafe(bytes.mid(6, 4)), 4096u);

    TVexaAudioFileID3v2TagClass date;
    date.SetTextFrame("TDRC", QStringLiteral("2001-05-12"));
    // The default output is 2.3 (byte 3), where TDRC is written as a TYER frame carrying the full
    // date text.
    const QByteArray v23 = save(date);
    EXPECT_EQ(v23.at(3), 3);
    EXPECT_TRUE(v23.contains(frame("TYER", QByteArray("\0"
                                                      "2001-05-12",
                                                      11))));
    // With tmSaveID3v24 the header says 4, and the date stays in TDRC with a 2.4 frame header.
    date.SetID3v2TagModes(tmSaveID3v24);
    date.SetTextFrame("TDRC", QStringLiteral("2001-05-12"));
    const QByteArray v24 = save(date);
    EXPECT_EQ(v24.at(3), 4);
    EXPECT_TRUE(v24.contains(frame("TDRC",
                                   QByteArray("\0"
                                              "2001-05-12",
                                              11),
                                   4)));
}

TEST(ID3v2Tag, EditingOperations)
{
    TVexaAudioFileID3v2TagClass t;
    t.SetUserText(QStringLiteral("A"), QStringLiteral("1"));
    t.SetUserText(QStringLiteral("B"), QStringLiteral("2"));
    // Deleting the last frame in the list must succeed; a second delete, spelt "b", then finds
    // nothing.
    EXPECT_TRUE(t.DeleteTXXXFrame(QStringLiteral("B"))); // the last frame of the list
    EXPECT_FALSE(t.DeleteTXXXFrame(QStringLiteral("b")));
    EXPECT_EQ(t.ID3v2Iterator()->TXXXCount(), 1);
    // A negative value adds one to the play count, from 0 to 1 and then 2; a non-negative value
    // sets the count outright.
    t.SetPCNT(-1);
    EXPECT_EQ(t.PCNTValue(), 1u);
    t.SetPCNT(-1);
    EXPECT_EQ(t.PCNTValue(), 2u);
    t.SetPCNT(40);
    EXPECT_EQ(t.PCNTValue(), 40u);
    // Only the comment with the empty description counts as native; ClearComments(true) then
    // leaves one of the two comments.
    t.AddTagItem(new TVexaID3v2CommentField(QStringLiteral(""), QStringLiteral("native")));
    t.AddTagItem(new TVexaID3v2CommentField(QStringLiteral("MusicMatch_Mood"), QStringLiteral("mm")));
    EXPECT_EQ(t.ID3v2Iterator()->NumberOfNativeComments(), 1);
    t.ClearComments(true);
    EXPECT_EQ(t.ID3v2Iterator()->COMMCount(), 1);
    t.SetUserText(QStringLiteral("#Nimbal2 AlbumArtist"), QStringLiteral("AA"));
    t.SetTextFrame("TPE1", QStringLiteral("Art"));
    t.SetTextFrame("TIT2", QStringLiteral("Tit"));
    auto *pic = new TVexaID3v2AttachedPictureField;
    t.AddTagItem(pic);
    // The conversion copies the album-artist user text into TPE2. It also gives a picture with no
    // description the text "Artist - Title", built from TPE1 and TIT2.
    t.ConvertITunesTags();
    EXPECT_EQ(text(t, "TPE2"), QStringLiteral("AA"));
    EXPECT_EQ(pic->Description(), QStringLiteral("Art - Tit"));
    // Each clear call removes every frame of its kind, bringing the play count back to 0.
    t.ClearPictures();
    t.ClearTXXX();
    t.ClearPCNT();
    EXPECT_EQ(t.ID3v2Iterator()->APICCount(), 0);
    EXPECT_EQ(t.ID3v2Iterator()->TXXXCount(), 0);
    EXPECT_EQ(t.PCNTValue(), 0u);
}

TEST(ID3v2Tag, UnknownFramesKeptAndSavingIsStable)
{
    // PRIV and the unknown ID ABCD carry binary bytes, including 00 and FF, that must be kept byte
    // for byte. TDAT is another 2.3 date frame.
    const QByteArray priv = QByteArray("owner\0", 6) + QByteArray::fromHex("00FF10203040");
    const QByteArray unknown = QByteArray::fromHex("0102030405FFFE");
    for (int major : {3, 4}) {
        const QByteArray bytes = tag(major,
                                     frame("TIT2", QByteArray("\0Song", 5), major) + frame("PRIV", priv, major) +
                                         frame("ABCD", unknown, major) +
                                         frame("TDAT",
                                               QByteArray("\0"
                                                          "0512",
                                                          5),
                                               major),
                                     0, 300);
        // The save mode follows the input's version, so frame headers are written in the same size
        // form and the frames can be found verbatim.
        auto t = load(bytes, major == 4 ? TID3v2TagModes(tmSaveID3v24) : 0u);
        const QByteArray first = save(*t);
        EXPECT_TRUE(first.contains(frame("PRIV", priv, major))) << major;
        EXPECT_TRUE(first.contains(frame("ABCD", unknown, major))) << major;
        auto again = load(first, major == 4 ? TID3v2TagModes(tmSaveID3v24) : 0u);
        // Loading and saving a saved tag again must reproduce it exactly.
        EXPECT_EQ(save(*again), first) << major;
    }
}

TEST(ID3v2Tag, Repairs)
{
    // Unsynchronised 2.3 tag (the whole tag) and 2.4 frame.
    QByteArray sync23 = frame("TIT2", QByteArray("\0A\xFF\0B", 5));
    // Simulates unsynchronisation by inserting a zero after the FF, turning FF 00 into FF 00 00.
    // Header flag 0x80 marks the whole tag as unsynchronised, and reading must drop the inserted
    // zero again.
    sync23.replace(QByteArray("\xFF\0", 2), QByteArray("\xFF\0\0", 3));
    EXPECT_EQ(text(*load(tag(3, sync23, 0x80)), "TIT2"), QStringLiteral("A\u00FF\u0000B").remove(QChar(0)));
    // In 2.4, unsynchronisation is set per frame: format flag 0x02 on a body already carrying the
    // inserted zero must read as "A", ÿ, "B".
    const QByteArray sync24 = frame("TIT2", QByteArray("\0A\xFF\0\0B", 6), 4, 0, 0x02);
    EXPECT_EQ(text(*load(tag(4, sync24)), "TIT2"), QStringLiteral("A\u00FFB"));
    // Data length indicator too long for its frame: read as a plain frame.
    const QByteArray dli = frame("TENC", QByteArray(1, 0), 4, 0x20, 0x01) + frame("TIT2", QByteArray("\0Next", 5), 4);
    EXPECT_EQ(text(*load(tag(4, dli)), "TIT2"), QStringLiteral("Next"));
    // A frame that has only an ID.
    EXPECT_EQ(text(*load(tag(3, QByteArray("TPE1") + frame("TIT2", QByteArray("\0X", 2)))), "TIT2"),
              QStringLiteral("X"));
    // A 2-byte comment followed by a frame.
    EXPECT_EQ(text(*load(tag(3, QByteArray("COMM") + be32(2) + QByteArray(2, 0) + frame("TIT2", QByteArray("\0Y", 2)))),
                   "TIT2"),
              QStringLiteral("Y"));
    // Compressed frames are inflated (v2.3: 4-byte size before the zlib data).
    const QByteArray packed = qCompress(QByteArray("\0Packed", 7)).mid(4);
    EXPECT_EQ(text(*load(tag(3, frame("TIT2", be32(7) + packed, 3, 0, 0x80))), "TIT2"), QStringLiteral("Packed"));
    // Extended header (2.3 and 2.4).
    EXPECT_EQ(text(*load(tag(3, be32(6) + QByteArray(6, 0) + frame("TIT2", QByteArray("\0E3", 3)), 0x40)), "TIT2"),
              QStringLiteral("E3"));
    // A 2.4 extended header: a synchsafe size of 6 that counts itself, then a flag-byte count of
    // one and one zero flag byte.
    EXPECT_EQ(text(*load(tag(4,
                             TID3v2TagHelper::WriteSynchsafe(6) + QByteArray("\1\0", 2) +
                                 frame("TIT2", QByteArray("\0E4", 3), 4),
                             0x40)),
                   "TIT2"),
              QStringLiteral("E4"));
}

// Some taggers set the extended-header flag although the frames follow the tag
// header directly. The frames must still be read, and a tag write through the
// facade (the MPEG file rewritten from a cache of its own model) keeps them.
TEST(ID3v2Tag, ExtendedHeaderFlagWithoutExtendedHeader)
{
    QTemporaryDir dir;
    for (int major : {4, 3}) {
        // A 2.4 tag carries the year in TDRC and a 2.3 tag in TYER; both must read back as TDRC
        // "1999".
        const QByteArray year = major == 4 ? "TDRC" : "TYER";
        const QByteArray frames = frame("TIT2", QByteArray("\0Title", 6), major) +
                                  frame("TPE1", QByteArray("\0Artist", 7), major) +
                                  frame("TALB", QByteArray("\0Album", 6), major) +
                                  frame("TRCK",
                                        QByteArray("\0"
                                                   "7",
                                                   2),
                                        major) +
                                  frame(year,
                                        QByteArray("\0"
                                                   "1999",
                                                   5),
                                        major) +
                                  frame("TCON", QByteArray("\0Jazz", 5), major);
        // Flag 0x40 claims an extended header, but the frames start directly after the tag header;
        // 64 bytes of padding follow them.
        const QByteArray bytes = tag(major, frames, 0x40, 64);
        auto t = load(bytes, major == 4 ? TID3v2TagModes(tmSaveID3v24) : 0u);
        EXPECT_EQ(text(*t, "TIT2"), QStringLiteral("Title")) << major;
        EXPECT_EQ(text(*t, "TPE1"), QStringLiteral("Artist")) << major;
        EXPECT_EQ(text(*t, "TALB"), QStringLiteral("Album")) << major;
        EXPECT_EQ(text(*t, "TRCK"), QStringLiteral("7")) << major;
        EXPECT_EQ(text(*t, "TDRC"), QStringLiteral("1999")) << major;
        EXPECT_EQ(text(*t, "TCON"), QStringLiteral("Jazz")) << major;

        const QString file = dir.filePath(QStringLiteral("flagged%1.mp3").arg(major));
        QByteArray audio;
        // Eight audio frames after the tag make the file an MPEG file that the facade can rewrite.
        for (int i = 0; i < 8; ++i)
            audio += fixtures::frame(fixtures::FrameSpec{});
        ASSERT_TRUE(fixtures::writeFile(file, bytes + audio));
        const QString cache = dir.filePath(QStringLiteral("flagged%1.ID32").arg(major));
        {
            // The third constructor argument selects 2.4 output, matching the input. The block
            // ends this object's life before the file is opened again below.
            TVexaAudioFile before(false, false, major == 4);
            ASSERT_TRUE(before.LoadFromFile(file));
            before.SetComment(QStringLiteral("Added"));
            // The facade writes its own model to the cache file first, then rewrites the MPEG
            // file's tag from that cache.
            before.SaveID3v2CacheAsFile(cache);
            before.ApplyID3AndLyricsTagsToMPEGFile(file, cache, QString(), QString());
        }
        TVexaAudioFile after;
        ASSERT_TRUE(after.LoadFromFile(file));
        EXPECT_EQ(after.GetTitle(), QStringLiteral("Title")) << major;
        EXPECT_EQ(after.GetArtist(), QStringLiteral("Artist")) << major;
        EXPECT_EQ(after.GetAlbum(), QStringLiteral("Album")) << major;
        EXPECT_EQ(after.GetCurrentTrack(), 7) << major;
        EXPECT_EQ(after.GetRecordingDate().Year, 1999) << major;
        EXPECT_EQ(after.GetGenre(), QStringLiteral("Jazz")) << major;
        // Every field read from the flagged tag must survive, next to the added comment.
        EXPECT_EQ(after.GetComment(), QStringLiteral("Added")) << major;
        // The audio data after the tag must be byte-identical.
        EXPECT_EQ(fixtures::readFile(file).right(audio.size()), audio) << major;
    }
}

TEST(ID3v2Tag, BadInputNeverCrashes)
{
    // The fixed inputs cover frame sizes far beyond the data, the largest 2.4 synchsafe size, and
    // empty or truncated bodies of each frame kind. They also cover a compressed frame claiming a
    // million bytes, damaged 2.2 frames, a zero-sized frame among junk, and an extended header
    // claiming the largest size.
    QList<QByteArray> inputs = {
        tag(3, QByteArray("TIT2") + be32(0x7FFFFFFF) + QByteArray(2, 0) + "abc"),
        tag(3, QByteArray("TIT2") + be32(0xFFFFFFFF) + QByteArray(2, 0) + "abc"),
        tag(4, QByteArray("APIC") + QByteArray("\x7F\x7F\x7F\x7F", 4) + QByteArray(2, 0) + "\0image/png"),
        tag(3, frame("TIT2", QByteArray()) + frame("COMM", QByteArray()) + frame("APIC", QByteArray(40, 0))),
        tag(3, frame("TXXX", QByteArray("\1\xFF\xFE"
                                        "a",
                                        4)) +
                   frame("COMM", QByteArray("\1eng\xFF", 5)) + frame("USLT", QByteArray("\2", 1)) +
                   frame("POPM", QByteArray("abc", 3)) + frame("PCNT", QByteArray("\1", 1))),
        tag(3, frame("APIC", QByteArray("\0-->\0", 5) + QByteArray(40, '\xFF'))),
        tag(3, frame("APIC", QByteArray("\0\0a\0image/jpeg\0", 16) + QByteArray(60, '\xFF'))),
        tag(3, frame("TIT2", be32(1000000) + QByteArray(100, 'x'), 3, 0, 0x80)),
        tag(2, frame22("TT2", QByteArray("\1\xFF", 2)) + frame22("PIC", QByteArray(70, '\xFF'))),
        tag(3, QByteArray("NORM") + be32(0) + QByteArray(2, 0) + QByteArray(86, 'n') + "COM " + be32(3) +
                   QByteArray(2, 0) + "\0en" + QByteArray(30, 0)),
        tag(3, QByteArray("NCON") + be32(4) + QByteArray(2, 0) + "abcd" + QByteArray(20, 'g')),
        tag(4, TID3v2TagHelper::WriteSynchsafe(0x0FFFFFFF) + QByteArray(10, 0), 0x40),
    };
    // A fixed seed makes the 3,000 mutations the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(42);
    const QByteArray base =
        tag(3,
            frame("TIT2", char(1) + utf16le(kUnicode)) + frame("COMM", QByteArray("\0engd\0text", 10)) +
                frame("APIC", QByteArray("\0image/png\0\3d\0", 14) + picture(80)) +
                frame("TXXX", QByteArray("\0k\0v", 4)) + frame("POPM", QByteArray("e\0\xCC", 3)),
            0, 20);
    for (int i = 0; i < 3000; ++i) {
        QByteArray mutated = base;
        // Each round changes 1 to 8 bytes.
        const int edits = 1 + int(random.bounded(8));
        for (int e = 0; e < edits; ++e)
            mutated[qsizetype(10 + random.bounded(int(mutated.size() - 10)))] = char(random.bounded(256));
        // Each mutated tag is also tried cut off at a random length, giving 6,000 random inputs in
        // addition to the fixed ones.
        inputs << mutated << mutated.left(qsizetype(random.bounded(int(mutated.size()))));
    }
    for (const QByteArray &bytes : inputs) {
        for (TID3v2TagModes modes : {TID3v2TagModes(0), TID3v2TagModes(tmSaveID3v24)}) {
            auto t = load(bytes, modes);
            // Whatever the input, the size read must not exceed the bytes available.
            EXPECT_LE(t->GetSize(), bytes.size());
            const QByteArray once = save(*t);
            // Saving the same model twice must give identical bytes.
            EXPECT_EQ(save(*t), once);
            if (once.size() <= 10)
                continue; // nothing, or the bare header the facade deletes
            // Reloaded without the conversions after loading, which may go on
            // changing garbage (a track text "1-2-3" loses a part each time).
            auto again = load(once, modes | tmNoFrameConversion);
            EXPECT_EQ(save(*again), once) << bytes.toHex().constData() << "\n" << once.toHex().constData();
        }
    }
}

// --- the facade ---------------------------------------------------------------------

TEST(ID3v2Facade, CachePiecesAndQueries)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("t.ID32"));
    // The tag holds a title and a comment with an empty description and a CR LF. It also holds a
    // picture of 80 bytes and a play count of 7 in a four-byte big-endian field.
    const QByteArray bytes =
        tag(3, frame("TIT2", QByteArray("\0T", 2)) + frame("COMM", QByteArray("\0eng\0line1\r\nline2", 18)) +
                   frame("APIC", QByteArray("\0image/png\0\3\0", 13) + picture(80)) + frame("PCNT", be32(7)));
    ASSERT_TRUE(fixtures::writeFile(cache, bytes));
    TVexaAudioFile audio;
    // A file holding only the tag loads as a tag cache.
    ASSERT_TRUE(audio.LoadFromFile(cache));
    EXPECT_EQ(audio.ID3v2TagVersion(), QStringLiteral("3.0"));
    EXPECT_EQ(audio.ID3v2PCNT(), 7u);
    EXPECT_TRUE(audio.HasMultipleComments());
    EXPECT_TRUE(audio.HasPictures());
    // The first native comment comes back with its CR LF replaced by a single space.
    EXPECT_EQ(audio.GetFirstNativeComment(), QStringLiteral("line1 line2"));
    const QString out = dir.filePath(QStringLiteral("o.ID32"));
    audio.SaveID3v2CacheAsFile(out);
    TVexaAudioFile back;
    ASSERT_TRUE(back.LoadFromFile(out));
    EXPECT_EQ(back.ID3v2PCNT(), 7u);
    // A model whose frames are all empty leaves no cache file.
    TVexaAudioFile blank;
    // A user text with an empty value counts as empty, so SaveID3v2CacheAsFile creates no file.
    blank.AddTXXXItemToID3v2List(QStringLiteral("x"), QString());
    const QString none = dir.filePath(QStringLiteral("n.ID32"));
    blank.SaveID3v2CacheAsFile(none);
    EXPECT_FALSE(QFileInfo::exists(none));
    // The facade's 2.4 option.
    TVexaAudioFile v24(false, false, true);
    v24.AddTXXXItemToID3v2List(QStringLiteral("x"), QStringLiteral("y"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    v24.SaveID3v2Cache(buffer);
    // Byte 3 of the header is the major version.
    EXPECT_EQ(buffer.data().at(3), 4);
}

// --- independent taggers ---------------------------------------------------------------

TEST(ID3v2Interop, MutagenTagsReadBack)
{
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    QTemporaryDir dir;
    // The script builds a tag in the given version and text encoding, with one frame of most
    // kinds, and saves it with 700 bytes of padding.
    const char *script = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, COMM, TXXX, USLT, POPM, WXXX, WOAR, PCNT, APIC
path, version, enc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
u = sys.argv[4]
t = ID3()
t.add(TIT2(encoding=enc, text=u))
t.add(TPE1(encoding=enc, text='Artist ' + u))
t.add(TALB(encoding=0, text='Album'))
t.add(TRCK(encoding=0, text='3/12'))
t.add(COMM(encoding=enc, lang='eng', desc='', text='Comment ' + u))
t.add(COMM(encoding=enc, lang='deu', desc='Second', text='Zweiter'))
t.add(TXXX(encoding=enc, desc='MyKey', text='Value ' + u))
t.add(USLT(encoding=enc, lang='eng', desc='ly', text='line1\nline2 ' + u))
t.add(POPM(email='x@y.z', rating=204, count=5))
t.add(WXXX(encoding=enc, desc='site', url='http://example.com/a'))
t.add(WOAR(url='http://example.com/artist'))
t.add(PCNT(count=9))
t.add(APIC(encoding=enc, mime='image/png', type=3, desc='front ' + u, data=b'\x89PNG\r\n\x1a\n' + b'p' * 300))
t.save(path, v2_version=version, padding=lambda info: 700)
)";
    for (int version : {3, 4}) {
        for (int enc : {0, 1, 3}) {
            // 2.3 has no UTF-8 encoding (3), so that pair is skipped.
            if (version == 3 && enc == 3)
                continue;
            // Encoding 0 cannot hold kUnicode, so the Latin-1 text "café" is used for that
            // encoding.
            const QString unicode = enc == 0 ? QStringLiteral("caf\u00E9") : kUnicode;
            const QString path = dir.filePath(QStringLiteral("m%1%2.ID32").arg(version).arg(enc));
            const auto r = testsupport::run(QStringLiteral("/usr/bin/python3"),
                                            {QStringLiteral("-c"), QString::fromLatin1(script), path,
                                             QString::number(version), QString::number(enc), unicode});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const std::string what = QStringLiteral("v2.%1 enc %2").arg(version).arg(enc).toStdString();
            TVexaAudioFile audio;
            ASSERT_TRUE(audio.LoadFromFile(path)) << what;
            const TVexaAudioFileID3v2TagClass &t = *audio.ID3v2Tag();
            ASSERT_TRUE(t.Exists()) << what;
            EXPECT_EQ(t.GetVersion(), QStringLiteral("%1.0").arg(version)) << what;
            EXPECT_EQ(text(t, "TIT2"), unicode) << what;
            EXPECT_EQ(text(t, "TPE1"), QStringLiteral("Artist ") + unicode) << what;
            EXPECT_EQ(text(t, "TALB"), QStringLiteral("Album")) << what;
            EXPECT_EQ(text(t, "TRCK"), QStringLiteral("3/12")) << what;
            const TID3v2TagIterator &it = *t.ID3v2Iterator();
            ASSERT_EQ(it.COMMCount(), 2) << what;
            const TVexaID3v2CommentField *plain = it.FindCOMMFrame(QString());
            const TVexaID3v2CommentField *second = it.FindCOMMFrame(QStringLiteral("Second"));
            ASSERT_TRUE(plain && second) << what;
            EXPECT_EQ(plain->Content(), QStringLiteral("Comment ") + unicode) << what;
            EXPECT_EQ(plain->Language(), QByteArray("eng")) << what;
            EXPECT_EQ(second->Language(), QByteArray("deu")) << what;
            EXPECT_EQ(second->Content(), QStringLiteral("Zweiter")) << what;
            ASSERT_NE(it.FindTXXXFrame(QStringLiteral("MyKey")), nullptr) << what;
            EXPECT_EQ(it.FindTXXXFrame(QStringLiteral("MyKey"))->Content(), QStringLiteral("Value ") + unicode) << what;
            ASSERT_EQ(it.USLTCount(), 1) << what;
            // The lyrics' bare line feed is read back as CR LF.
            EXPECT_EQ(it.USLT(0)->Content(), QStringLiteral("line1\r\nline2 ") + unicode) << what;
            EXPECT_EQ(it.USLT(0)->Description(), QStringLiteral("ly")) << what;
            ASSERT_EQ(it.POPMCount(), 1) << what;
            EXPECT_EQ(it.POPM(0)->Email(), QByteArray("x@y.z")) << what;
            EXPECT_EQ(it.POPM(0)->Rating(), 204) << what;
            ASSERT_EQ(it.WXXXCount(), 1) << what;
            EXPECT_EQ(it.WXXX(0)->Description(), QStringLiteral("site")) << what;
            EXPECT_EQ(it.WXXX(0)->Content(), QStringLiteral("http://example.com/a")) << what;
            EXPECT_EQ(t.ID3v2PropertyGetter()->URLFrame("WOAR"), QStringLiteral("http://example.com/artist")) << what;
            EXPECT_EQ(t.PCNTValue(), 9u) << what;
            ASSERT_EQ(it.APICCount(), 1) << what;
            EXPECT_EQ(it.APIC(0)->Description(), QStringLiteral("front ") + unicode) << what;
            EXPECT_EQ(it.APIC(0)->MIMEType(), QByteArray("image/png")) << what;
            EXPECT_EQ(it.APIC(0)->PictureType(), 3) << what;
            // 308 bytes are the script's eight header bytes plus its 300 fill bytes.
            EXPECT_EQ(it.APIC(0)->PictureSize(), 308) << what;
        }
    }
}

TEST(ID3v2Interop, OurTagsReadByMutagenAndExiftool)
{
    if (!haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    QTemporaryDir dir;
    for (const bool v24 : {false, true}) {
        for (const bool unicode : {false, true}) {
            TVexaAudioFileID3v2TagClass t;
            // The four runs cover 2.3 and 2.4, each with and without tmSaveUnicode.
            t.SetID3v2TagModes((v24 ? TID3v2TagModes(tmSaveID3v24) : 0u) |
                               (unicode ? TID3v2TagModes(tmSaveUnicode) : 0u));
            t.SetTextFrame("TIT2", kUnicode);
            t.SetTextFrame("TPE1", QStringLiteral("caf\u00E9"));
            t.SetTextFrame("TRCK", QStringLiteral("3/12"));
            t.SetTextFrame("TDRC", QStringLiteral("2001-05-12"));
            t.SetUserText(QStringLiteral("MyKey"), QStringLiteral("Value"));
            t.SetComment(QString(), QStringLiteral("A comment"));
            t.AddTagItem(new TVexaID3v2USLTField(QStringLiteral("ly"), QStringLiteral("l1\r\nl2")));
            t.AddTagItem(new TVexaID3v2POPMField(QByteArrayLiteral("Default"), 153));
            t.AddTagItem(new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("WXXX"), QStringLiteral("site"),
                                                     QStringLiteral("http://example.com/")));
            t.AddTagItem(new TVexaID3v2WebField(QByteArrayLiteral("WOAR"), QByteArrayLiteral("http://a.example/")));
            t.AddTagItem(new TVexaID3v2PCNTField(12));
            t.AddTagItem(new TVexaID3v2UndefinedField(QByteArrayLiteral("PRIV"), QByteArray("owner\0data", 10)));
            auto *pic = new TVexaID3v2AttachedPictureField;
            pic->SetMIMEType("image/png");
            pic->SetPictureType(3);
            pic->SetDescription(QStringLiteral("front"));
            pic->SetData(picture(300));
            t.AddTagItem(pic);
            t.SetPaddingSize(2048);
            const QString path = dir.filePath(QStringLiteral("ours%1%2.mp3").arg(v24).arg(unicode));
            // Twenty audio frames follow the tag so both external tools see an MPEG file.
            ASSERT_TRUE(fixtures::writeFile(path, save(t) + fixtures::frame(fixtures::FrameSpec()).repeated(20)));
            const std::string what = QStringLiteral("v24=%1 unicode=%2").arg(v24).arg(unicode).toStdString();

            const QJsonObject m = python(QString::fromLatin1(kMutagenRead), {path});
            EXPECT_EQ(m[QStringLiteral("version")].toString(), v24 ? QStringLiteral("2.4") : QStringLiteral("2.3"))
                << what;
            const QJsonObject f = m[QStringLiteral("frames")].toObject();
            const auto first = [&](const char *id) { return f[QLatin1String(id)].toArray().first().toString(); };
            EXPECT_EQ(first("TIT2"), kUnicode) << what;
            EXPECT_EQ(first("TPE1"), QStringLiteral("caf\u00E9")) << what;
            EXPECT_EQ(first("TRCK"), QStringLiteral("3/12")) << what;
            EXPECT_EQ(first(v24 ? "TDRC" : "TYER"), QStringLiteral("2001-05-12")) << what;
            EXPECT_EQ(first("TXXX"), QStringLiteral("MyKey|Value")) << what;
            // The empty comment language comes out as "ENG"; the read script joins language,
            // description and text with '|'.
            EXPECT_EQ(first("COMM"), QStringLiteral("ENG||A comment")) << what;
            EXPECT_EQ(first("USLT"), QStringLiteral("ENG|ly|l1\r\nl2")) << what;
            // The trailing 0 is the read script's default for a POPM without a play counter, since
            // none was set.
            EXPECT_EQ(first("POPM"), QStringLiteral("Default|153|0")) << what;
            EXPECT_EQ(first("WXXX"), QStringLiteral("site|http://example.com/")) << what;
            EXPECT_EQ(first("WOAR"), QStringLiteral("http://a.example/")) << what;
            EXPECT_EQ(first("PCNT"), QStringLiteral("12")) << what;
            EXPECT_EQ(first("PRIV"), QStringLiteral("4 bytes")) << what; // "owner", then 4 bytes of data
            EXPECT_EQ(first("APIC"), QStringLiteral("image/png|3|front|300")) << what;
            // Thirteen distinct frame IDs are expected, one per frame added, so an extra or
            // missing frame changes the count.
            EXPECT_EQ(f.size(), 13) << what;

            // exiftool is optional; the mutagen checks above run either way.
            if (testsupport::haveTool(QStringLiteral("exiftool"))) {
                const auto r = testsupport::run(QStringLiteral("exiftool"),
                                                {QStringLiteral("-j"), QStringLiteral("-ID3:all"), path});
                const QJsonObject e = QJsonDocument::fromJson(r.out).array().first().toObject();
                EXPECT_EQ(e[QStringLiteral("Title")].toString(), kUnicode) << what;
                EXPECT_EQ(e[QStringLiteral("Artist")].toString(), QStringLiteral("caf\u00E9")) << what;
                // exiftool names a comment by its language unless it is "eng" in lower case.
                EXPECT_EQ(e[QStringLiteral("Comment-eng")].toString(), QStringLiteral("A comment")) << what;
                EXPECT_EQ(e[QStringLiteral("UserDefinedText")].toString(), QStringLiteral("(MyKey) Value")) << what;
            }
        }
    }
}

// The sample files of tests/data, and the shared corpus when it is there.
TEST(ID3v2Interop, CorpusTagsLoadAndAgreeWithMutagen)
{
    const bool mutagen = haveMutagen();
    int tags = 0;
    for (const QString &file : testsupport::realWorldFiles()) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Only files that begin with an ID3v2 header are used; peek leaves the file position where
        // it was.
        if (f.peek(3) != "ID3")
            continue;
        const std::string what = file.toStdString();
        // Each tagged file is loaded with fast decoding off and then on, and each result must
        // save, reload and save again to identical bytes.
        for (bool fast : {false, true}) {
            TVexaAudioFileID3v2TagClass t;
            t.SetFastDecoding(fast);
            // The position is rewound because the previous load moved it.
            f.seek(0);
            t.LoadFromStream(f, file, 0, soBeginning);
            EXPECT_LE(t.GetSize(), f.size()) << what;
            const QByteArray once = save(t);
            auto again = load(once);
            EXPECT_EQ(save(*again), once) << what;
        }
        ++tags;
        if (!mutagen)
            continue;
        f.seek(0);
        auto t = std::make_unique<TVexaAudioFileID3v2TagClass>();
        // Frame conversions are switched off, so the frames compared are the ones actually in the
        // file.
        t->SetID3v2TagModes(tmNoFrameConversion);
        t->LoadFromStream(f, file, 0, soBeginning);
        const auto r = testsupport::run(QStringLiteral("/usr/bin/python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(kMutagenRead), file});
        if (r.exitCode != 0 || !t->Exists())
            continue; // mutagen cannot read it either, or the header is broken
        const QJsonObject frames = QJsonDocument::fromJson(r.out).object()[QStringLiteral("frames")].toObject();
        for (auto fr = frames.begin(); fr != frames.end(); ++fr) {
            const QByteArray id = fr.key().toLatin1();
            // Frames our model converts or judges differently on purpose.
            if (!id.startsWith('T') || id == "TXXX" || id == "TDRC" || id == "TDOR" || id == "TIPL" || id == "TCMP" ||
                id == "TBPM" || id == "TRCK" || id == "TCON" || id == "TYER")
                continue;
            const TVexaID3v2TextField *ours = t->FindTextFrame(id);
            if (!ours)
                continue; // dropped as damaged; fine
            QString theirs = fr.value().toArray().first().toString();
            // The read script joins several strings with '/', while the model joins them with
            // nothing, as the TextEncodings cases show. So the slashes are removed and the text is
            // trimmed before comparing.
            theirs.remove(QLatin1Char('/'));
            EXPECT_EQ(ours->Content(), TID3v2TagHelper::Trim(theirs)) << what << " " << id.constData();
        }
    }
    // At least one tagged file must have been found, or the test fails instead of passing with
    // nothing checked.
    EXPECT_GT(tags, 0);
}
