// MP4 metadata against independent tools: what mutagen, AtomicParsley and
// ffmpeg wrote reads right in nimbal info, what nimbal tag writes reads right
// in them, items we do not know keep their bytes, and through every rewrite
// of the meta atom the media data, every chunk offset and the decoded audio
// stay as they were.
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
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

using namespace fixtures;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kUnicodeTitle = QStringLiteral("Grüße – 日本");

// One atom of a file: the names from the top level down to it
// ("moov/udta/meta"), where its header begins and its whole size.
struct Atom {
    QByteArray path;
    qint64 offset = 0;
    qint64 size = 0;
    qint64 end() const { return offset + size; }
};

// Lists the atoms from AFrom to ATo depth first, down through the tracks, the
// user data, the meta atom and its item list (the items, not their insides).
// False when an atom runs past what holds it, or the children of a container
// do not fill it exactly.
bool walk(const QByteArray &AFile, qint64 AFrom, qint64 ATo, const QByteArray &APath, QList<Atom> &AAtoms)
{
    static const QByteArrayList containers = {"moov", "trak", "mdia", "minf", "stbl",
                                              "dinf", "edts", "udta", "meta", "ilst"};
    for (qint64 pos = AFrom; pos < ATo;) {
        if (ATo - pos < 8)
            return false;
        qint64 size = qFromBigEndian<quint32>(AFile.constData() + pos);
        qint64 header = 8;
        if (size == 1 && ATo - pos >= 16) {
            size = qint64(qFromBigEndian<quint64>(AFile.constData() + pos + 8));
            header = 16;
        } else if (size == 0) {
            size = ATo - pos;
        }
        if (size < header || size > ATo - pos)
            return false;
        const QByteArray name = AFile.mid(pos + 4, 4);
        const QByteArray path = APath.isEmpty() ? name : APath + '/' + name;
        AAtoms.append({path, pos, size});
        // "meta" is a full atom: version and flags come before its children.
        if (containers.contains(name) &&
            !walk(AFile, pos + header + (name == "meta" ? 4 : 0), pos + size, path, AAtoms))
            return false;
        pos += size;
    }
    return true;
}

// A file as its atoms lay it out.
struct Layout {
    QByteArray bytes;
    QList<Atom> atoms;
    bool complete = false;

    explicit Layout(const QByteArray &ABytes) : bytes(ABytes) { complete = walk(bytes, 0, bytes.size(), {}, atoms); }

    QList<Atom> all(const QByteArray &APath) const
    {
        QList<Atom> found;
        std::copy_if(atoms.begin(), atoms.end(), std::back_inserter(found),
                     [&APath](const Atom &AAtom) { return AAtom.path == APath; });
        return found;
    }
    Atom first(const QByteArray &APath) const { return all(APath).value(0); }
    QByteArray bytesOf(const Atom &AAtom) const { return bytes.mid(AAtom.offset, AAtom.size); }

    // The item atoms of the metadata, whole, in file order.
    QByteArrayList items() const
    {
        QByteArrayList found;
        for (const Atom &atom : atoms)
            if (atom.path.startsWith("moov/udta/meta/ilst/") && atom.path.count('/') == 4)
                found << bytesOf(atom);
        return found;
    }

    // The chunk offset table of every track, in file order.
    QList<QList<quint64>> chunkOffsets() const
    {
        QList<QList<quint64>> tables;
        for (const Atom &atom : atoms) {
            const bool wide = atom.path.endsWith("stbl/co64");
            if (!wide && !atom.path.endsWith("stbl/stco"))
                continue;
            const char *body = bytes.constData() + atom.offset + 8;
            const quint32 count = qFromBigEndian<quint32>(body + 4);
            QList<quint64> offsets;
            for (quint32 i = 0; i < count && 16 + (i + 1) * (wide ? 8 : 4) <= atom.size; ++i)
                offsets << (wide ? qFromBigEndian<quint64>(body + 8 + i * 8)
                                 : qFromBigEndian<quint32>(body + 8 + i * 4));
            tables << offsets;
        }
        return tables;
    }
};

// The media data keeps its bytes, and every chunk of every track is found at
// the same place inside it.
void expectMediaStays(const Layout &ABefore, const Layout &AAfter)
{
    ASSERT_TRUE(AAfter.complete);
    const QList<Atom> before = ABefore.all("mdat"), after = AAfter.all("mdat");
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_TRUE(AAfter.bytesOf(after[i]) == ABefore.bytesOf(before[i])) << "media data atom " << i;
    const QList<QList<quint64>> tablesBefore = ABefore.chunkOffsets(), tablesAfter = AAfter.chunkOffsets();
    ASSERT_EQ(tablesAfter.size(), tablesBefore.size());
    for (qsizetype t = 0; t < tablesBefore.size(); ++t) {
        ASSERT_EQ(tablesAfter[t].size(), tablesBefore[t].size()) << "track " << t;
        for (qsizetype c = 0; c < tablesBefore[t].size(); ++c) {
            const quint64 offset = tablesBefore[t][c];
            const auto holder = std::find_if(before.begin(), before.end(), [offset](const Atom &AAtom) {
                return quint64(AAtom.offset) <= offset && offset < quint64(AAtom.end());
            });
            ASSERT_NE(holder, before.end()) << "track " << t << " chunk " << c;
            const Atom &moved = after[holder - before.begin()];
            EXPECT_EQ(tablesAfter[t][c] - quint64(moved.offset), offset - quint64(holder->offset))
                << "track " << t << " chunk " << c;
        }
    }
}

// Picture bytes with the signatures the readers look for.
QByteArray jpeg(int ASize)
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(ASize - 6, 'j') + QByteArray("\xFF\xD9", 2);
}

// Frames as nimbal info lists them: id and text, sorted.
using Frames = QList<std::pair<QString, QString>>;

Frames framesOf(const QJsonObject &AInfo)
{
    Frames frames;
    for (const QJsonValue &frame :
         AInfo[QStringLiteral("tags")].toObject()[QStringLiteral("M4A")].toObject()[QStringLiteral("frames")].toArray())
        frames.append({frame[QStringLiteral("id")].toString(), frame[QStringLiteral("text")].toString()});
    std::sort(frames.begin(), frames.end());
    return frames;
}

// mutagen's items in the form of nimbal info: several values joined by ";",
// number pairs as "current/total", the compilation flag as Yes or No, the
// UTF-8 values of freeform items as text; the covers apart.
Frames mutagenFrames(const QJsonObject &AView)
{
    Frames frames;
    const QJsonObject tags = AView[QStringLiteral("tags")].toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key() == QLatin1String("covr"))
            continue;
        QStringList texts;
        for (const QJsonValue &value : it.value().toArray()) {
            if (value.isArray())
                texts << QStringLiteral("%1/%2").arg(value[0].toInt()).arg(value[1].toInt());
            else if (value.isBool())
                texts << QLatin1String(value.toBool() ? "Yes" : "No");
            else if (value.isDouble())
                texts << QString::number(value.toInteger());
            else if (value.isObject())
                texts << QString::fromUtf8(QByteArray::fromHex(value[QStringLiteral("data")].toString().toLatin1()));
            else
                texts << value.toString();
        }
        frames.append({it.key(), texts.join(QLatin1Char(';'))});
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// mutagen's covers in the form of nimbal info.
QJsonArray mutagenPictures(const QJsonObject &AView)
{
    QJsonArray pictures;
    for (const QJsonValue &cover : AView[QStringLiteral("tags")].toObject()[QStringLiteral("covr")].toArray()) {
        const int format = cover[QStringLiteral("format")].toInt();
        pictures.append(QJsonObject{{QStringLiteral("type"), format},
                                    {QStringLiteral("mime"), format == 13   ? QStringLiteral("image/jpeg")
                                                             : format == 14 ? QStringLiteral("image/png")
                                                                            : QString()},
                                    {QStringLiteral("size"), cover[QStringLiteral("size")]}});
    }
    return pictures;
}

class M4AFilesTest : public CliFilesTest
{
protected:
    void SetUp() override
    {
        SetUpWithTools({"ffmpeg", "ffprobe", "AtomicParsley"});
        if (!IsSkipped() && !QFileInfo(faac()).isExecutable())
            GTEST_SKIP() << "our faac is not built";
    }

    static QString faac() { return testsupport::binDir() + QStringLiteral("/Encoders/faac"); }

    // An AAC file in MP4 made from a test tone of 2.25 seconds:
    //   "ffmpeg"     the media data first, then the movie atom;
    //   "faststart"  the movie atom first;
    //   "two tracks" the movie atom first, with a second (mono) sound track;
    //   "faac"       our encoder: the media data first, and room for tags
    //                left in the user data.
    // AExtraArgs go to ffmpeg. Empty when the encoder failed.
    QString encode(const QString &AName, const QString &AHow, int ARate = 44100, int AChannels = 2,
                   const QStringList &AExtraArgs = {}) const
    {
        const QString file = path(AName);
        const QByteArray pcm = testsupport::tonePcm(ARate, AChannels, 2.25);
        const QString wav = path(QStringLiteral("tone.wav"));
        if (AHow == QLatin1String("faac"))
            return testsupport::writeWav(wav, pcm, ARate, AChannels) &&
                           testsupport::run(faac(), {QStringLiteral("-o"), file, wav}).exitCode == 0
                       ? file
                       : QString();
        QStringList args;
        if (AHow == QLatin1String("two tracks")) {
            if (!testsupport::writeWav(wav, testsupport::tonePcm(ARate, 1, 1.5, 3), ARate, 1))
                return {};
            args << QStringLiteral("-i") << wav << QStringLiteral("-map") << QStringLiteral("0:a")
                 << QStringLiteral("-map") << QStringLiteral("1:a");
        }
        args << AExtraArgs << QStringLiteral("-c:a") << QStringLiteral("aac");
        if (AHow != QLatin1String("ffmpeg"))
            args << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        return testsupport::ffmpegEncode(pcm, ARate, AChannels, file, args) ? file : QString();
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

    // Runs a tool that has to succeed.
    static void tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        EXPECT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
    }

    static QJsonObject mutagenView(const QString &AFile)
    {
        return QJsonDocument::fromJson(testsupport::mutagenMp4View(AFile)).object();
    }

    // The PCM ffmpeg decodes from each sound track.
    static QList<QByteArray> decoded(const QString &AFile, int ATracks)
    {
        QList<QByteArray> tracks;
        for (int i = 0; i < ATracks; ++i)
            tracks << testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", AFile, "-map",
                                                                  QStringLiteral("0:a:%1").arg(i), "-f", "s16le", "-"})
                          .out;
        return tracks;
    }
};

} // namespace

// What mutagen, AtomicParsley and ffmpeg wrote: nimbal info lists the items
// and covers mutagen reads, with the same values; the chosen properties and
// the audio properties agree with the taggers and ffprobe.
TEST_F(M4AFilesTest, ReadsWhatOtherTaggersWrote)
{
    const QString png = picture(QStringLiteral("front.png"), "40x30");
    const QString jpg = picture(QStringLiteral("back.jpg"), "64x48");
    const QString mutagenScript = QStringLiteral(R"(
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
f = MP4(sys.argv[1])
f['\xa9nam'] = [sys.argv[2]]; f['\xa9ART'] = ['Sigur Rós']; f['\xa9alb'] = ['Ágætis byrjun']; f['\xa9day'] = ['2004']
f['\xa9gen'] = ['Jazz']; f['\xa9cmt'] = ['Said']; f['\xa9wrt'] = ['Composer']; f['aART'] = ['Various']
f['trkn'] = [(3, 12)]; f['disk'] = [(1, 2)]; f['tmpo'] = [120]; f['cpil'] = True
f['covr'] = [MP4Cover(open(sys.argv[3], 'rb').read(), MP4Cover.FORMAT_JPEG),
             MP4Cover(open(sys.argv[4], 'rb').read(), MP4Cover.FORMAT_PNG)]
f['----:com.apple.iTunes:MOOD'] = [MP4FreeForm(b'calm')]
f['----:com.apple.iTunes:MusicBrainz Track Id'] = [MP4FreeForm(b'abc-123'), MP4FreeForm(b'def')]
f.save()
)");
    // What ffmpeg and AtomicParsley are told: ffmpeg's key, AtomicParsley's option, the value.
    const struct {
        const char *ffmpeg;
        const char *parsley;
        QString value;
    } kValues[] = {
        {"title", "--title", kUnicodeTitle},
        {"artist", "--artist", QStringLiteral("Sigur Rós")},
        {"album", "--album", QStringLiteral("Ágætis byrjun")},
        {"date", "--year", QStringLiteral("2004")},
        {"genre", "--genre", QStringLiteral("Jazz")},
        {"comment", "--comment", QStringLiteral("Said")},
        {"composer", "--composer", QStringLiteral("Composer")},
        {"album_artist", "--albumArtist", QStringLiteral("Various")},
        {"track", "--tracknum", QStringLiteral("3/12")},
        {"disc", "--disk", QStringLiteral("1/2")},
        {"tmpo", "--bpm", QStringLiteral("120")},
        {"compilation", "--compilation", QStringLiteral("1")},
    };
    const struct {
        const char *name;
        const char *how;
        int rate;
        int channels;
    } cases[] = {
        {"mutagen", "ffmpeg", 44100, 2},
        // The genre goes into a "gnre" number, which reads as its name.
        {"AtomicParsley", "faac", 48000, 1},
        {"ffmpeg", "faststart", 32000, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString tagger = QLatin1String(c.name);
        QString file;
        if (tagger == QLatin1String("ffmpeg")) {
            // The covers go in as attached pictures.
            QStringList args = {"-i", jpg, "-i", png, "-map", "0", "-map", "1", "-map", "2"};
            args += QStringList{"-c:v", "copy", "-disposition:v", "attached_pic"};
            for (const auto &value : kValues)
                args << QStringLiteral("-metadata") << QLatin1String(value.ffmpeg) + QLatin1Char('=') + value.value;
            file = encode(QStringLiteral("ffmpeg.m4a"), QLatin1String(c.how), c.rate, c.channels, args);
            ASSERT_FALSE(file.isEmpty());
        } else {
            file = encode(tagger + QStringLiteral(".m4a"), QLatin1String(c.how), c.rate, c.channels);
            ASSERT_FALSE(file.isEmpty());
            if (tagger == QLatin1String("mutagen")) {
                tool(kPython, {QStringLiteral("-c"), mutagenScript, file, kUnicodeTitle, jpg, png});
            } else {
                QStringList args = {file, "--overWrite", "--artwork", jpg, "--artwork", png};
                args += QStringList{"--rDNSatom", "calm", "name=MOOD", "domain=com.apple.iTunes"};
                for (const auto &value : kValues)
                    args << QLatin1String(value.parsley) << value.value;
                tool(QStringLiteral("AtomicParsley"), args);
            }
        }

        const QJsonObject view = mutagenView(file);
        ASSERT_FALSE(view.isEmpty());
        ASSERT_EQ(view[QStringLiteral("tags")].toObject()[QStringLiteral("covr")].toArray().size(), 2);
        const QJsonObject i = info(file);
        EXPECT_EQ(i[QStringLiteral("fileType")].toString(), QStringLiteral("M4A"));
        EXPECT_EQ(i[QStringLiteral("version")].toString(), QStringLiteral("AAC"));
        EXPECT_EQ(i[QStringLiteral("profile")].toString(), QStringLiteral("AAC"));
        const QJsonObject block = i[QStringLiteral("tags")].toObject()[QStringLiteral("M4A")].toObject();
        const Layout layout(readFile(file));
        ASSERT_TRUE(layout.complete);
        const Atom meta = layout.first("moov/udta/meta");
        EXPECT_EQ(block[QStringLiteral("offset")].toInteger(), meta.offset);
        EXPECT_EQ(block[QStringLiteral("size")].toInteger(), meta.size);
        EXPECT_EQ(framesOf(i), mutagenFrames(view));
        EXPECT_EQ(block[QStringLiteral("pictures")].toArray(), mutagenPictures(view));

        const QJsonObject properties = i[QStringLiteral("properties")].toObject();
        const QJsonObject expected{{QStringLiteral("Title"), kUnicodeTitle},
                                   {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
                                   {QStringLiteral("Album"), QStringLiteral("Ágætis byrjun")},
                                   {QStringLiteral("RecordingDate"), QStringLiteral("2004")},
                                   {QStringLiteral("Genre"), QStringLiteral("Jazz")},
                                   {QStringLiteral("Comment"), QStringLiteral("Said")},
                                   {QStringLiteral("Composer"), QStringLiteral("Composer")},
                                   {QStringLiteral("AlbumArtist"), QStringLiteral("Various")},
                                   {QStringLiteral("CurrentTrack"), 3},
                                   {QStringLiteral("TotalTrack"), 12},
                                   {QStringLiteral("CurrentCD"), 1},
                                   {QStringLiteral("TotalCD"), 2},
                                   {QStringLiteral("BPM"), QStringLiteral("120")},
                                   {QStringLiteral("ReleaseType"), 8}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(properties[it.key()], it.value()) << it.key().toStdString();

        // The audio properties.
        const testsupport::ToolResult probe = testsupport::run(
            QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=sample_rate,channels:format=duration", "-of", "json", file});
        const QJsonObject probed = QJsonDocument::fromJson(probe.out).object();
        const QJsonObject stream = probed[QStringLiteral("streams")].toArray().at(0).toObject();
        EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), c.rate);
        EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), stream[QStringLiteral("sample_rate")].toString().toInt());
        EXPECT_EQ(i[QStringLiteral("channels")].toInt(), c.channels);
        EXPECT_EQ(i[QStringLiteral("channels")].toInt(), stream[QStringLiteral("channels")].toInt());
        EXPECT_EQ(i[QStringLiteral("duration")].toInt(),
                  qRound(probed[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble()));
        // The amount of audio is the media data.
        EXPECT_EQ(i[QStringLiteral("fileSize")].toInteger(), layout.first("mdat").size);
    }
}

// What nimbal tag writes over another tagger's items: mutagen, AtomicParsley
// and ffprobe read the given values and the new cover; the items the values
// do not replace (unknown and freeform ones, a binary one among them) keep
// their bytes, and nimbal info reads what mutagen reads.
TEST_F(M4AFilesTest, WrittenTagsReadBackInOtherReaders)
{
    const QString cover = picture(QStringLiteral("cover.png"), "80x60");
    const QString old = picture(QStringLiteral("old.jpg"), "64x48");
    const QString file = encode(QStringLiteral("written.m4a"), QStringLiteral("faststart"));
    ASSERT_FALSE(file.isEmpty());
    tool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm, AtomDataType
f = MP4(sys.argv[1])
f['\xa9nam'] = ['Old title']; f['\xa9ART'] = ['Old']; f['\xa9alb'] = ['Old']; f['aART'] = ['Various']
f['trkn'] = [(1, 9)]; f['disk'] = [(1, 2)]; f['cpil'] = True; f['tmpo'] = [99]
f['covr'] = [MP4Cover(open(sys.argv[2], 'rb').read(), MP4Cover.FORMAT_JPEG)]
f['soar'] = ['Rós, Sigur']; f['sonm'] = ['Title sort']; f['desc'] = ['A description']; f['stik'] = [1]
f['----:com.apple.iTunes:MOOD'] = [MP4FreeForm(b'calm')]
f['----:com.apple.iTunes:MusicBrainz Track Id'] = [MP4FreeForm(b'abc-123'), MP4FreeForm(b'def')]
f['----:org.example:Binary'] = [MP4FreeForm(b'\x00\x01\xff', dataformat=AtomDataType.IMPLICIT)]
f.save()
)"),
                   file, old});
    const QSet<QByteArray> keptKeys = {"soar", "sonm", "desc", "stik", "----"};
    QByteArrayList kept = Layout(readFile(file)).items();
    kept.removeIf([&keptKeys](const QByteArray &AItem) { return !keptKeys.contains(AItem.mid(4, 4)); });
    ASSERT_EQ(kept.size(), 7);

    QStringList args = {"tag", "--title", kUnicodeTitle, "--artist", "Sigur Rós", "--album", "Album"};
    args += QStringList{"--genre", "Jazz", "--year", "2001", "--track", "7", "--comment", "Said", "--cover", cover};
    const testsupport::ToolResult r = nimbal(args << file);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    // Freeform items go behind the others.
    QByteArrayList items = Layout(readFile(file)).items();
    items.removeIf([&keptKeys](const QByteArray &AItem) { return !keptKeys.contains(AItem.mid(4, 4)); });
    std::sort(items.begin(), items.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_TRUE(items == kept) << "the unknown and freeform items";

    // The given values replace every item of the keys they are written to.
    const QJsonObject view = mutagenView(file);
    const QJsonObject tags = view[QStringLiteral("tags")].toObject();
    const QByteArray coverBytes = readFile(cover);
    const QJsonObject written{
        {QStringLiteral("©nam"), QJsonArray{kUnicodeTitle}},
        {QStringLiteral("©ART"), QJsonArray{QStringLiteral("Sigur Rós")}},
        {QStringLiteral("©alb"), QJsonArray{QStringLiteral("Album")}},
        {QStringLiteral("©gen"), QJsonArray{QStringLiteral("Jazz")}},
        {QStringLiteral("©day"), QJsonArray{QStringLiteral("2001")}},
        {QStringLiteral("©cmt"), QJsonArray{QStringLiteral("Said")}},
        {QStringLiteral("trkn"), QJsonArray{QJsonArray{7, 0}}},
        {QStringLiteral("tmpo"), QJsonArray{0}},
        {QStringLiteral("covr"),
         QJsonArray{QJsonObject{
             {QStringLiteral("format"), 14},
             {QStringLiteral("size"), coverBytes.size()},
             {QStringLiteral("sha1"),
              QString::fromLatin1(QCryptographicHash::hash(coverBytes, QCryptographicHash::Sha1).toHex())}}}},
        {QStringLiteral("soar"), QJsonArray{QStringLiteral("Rós, Sigur")}},
        {QStringLiteral("sonm"), QJsonArray{QStringLiteral("Title sort")}},
        {QStringLiteral("desc"), QJsonArray{QStringLiteral("A description")}},
        {QStringLiteral("stik"), QJsonArray{1}},
        {QStringLiteral("----:com.apple.iTunes:MOOD"),
         QJsonArray{QJsonObject{{QStringLiteral("format"), 1},
                                {QStringLiteral("data"), QString::fromLatin1(QByteArray("calm").toHex())}}}},
        {QStringLiteral("----:com.apple.iTunes:MusicBrainz Track Id"),
         QJsonArray{QJsonObject{{QStringLiteral("format"), 1},
                                {QStringLiteral("data"), QString::fromLatin1(QByteArray("abc-123").toHex())}},
                    QJsonObject{{QStringLiteral("format"), 1},
                                {QStringLiteral("data"), QString::fromLatin1(QByteArray("def").toHex())}}}},
        {QStringLiteral("----:org.example:Binary"),
         QJsonArray{QJsonObject{{QStringLiteral("format"), 0}, {QStringLiteral("data"), QStringLiteral("0001ff")}}}},
    };
    EXPECT_EQ(tags, written) << QJsonDocument(tags).toJson().constData();

    const QJsonObject parsley = QJsonDocument::fromJson(testsupport::atomicParsleyView(file)).object();
    const QJsonObject listed{{QStringLiteral("©nam"), kUnicodeTitle},
                             {QStringLiteral("©ART"), QStringLiteral("Sigur Rós")},
                             {QStringLiteral("©alb"), QStringLiteral("Album")},
                             {QStringLiteral("©gen"), QStringLiteral("Jazz")},
                             {QStringLiteral("©day"), QStringLiteral("2001")},
                             {QStringLiteral("©cmt"), QStringLiteral("Said")},
                             {QStringLiteral("trkn"), QStringLiteral("7")},
                             {QStringLiteral("covr"), QStringLiteral("1 piece of artwork")},
                             {QStringLiteral("----:com.apple.iTunes:MOOD"), QStringLiteral("calm")}};
    for (auto it = listed.begin(); it != listed.end(); ++it)
        EXPECT_EQ(parsley[it.key()], it.value()) << it.key().toStdString();

    const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(file)).object();
    const QJsonObject probedExpected{
        {QStringLiteral("title"), kUnicodeTitle},           {QStringLiteral("artist"), QStringLiteral("Sigur Rós")},
        {QStringLiteral("album"), QStringLiteral("Album")}, {QStringLiteral("genre"), QStringLiteral("Jazz")},
        {QStringLiteral("date"), QStringLiteral("2001")},   {QStringLiteral("comment"), QStringLiteral("Said")},
        {QStringLiteral("track"), QStringLiteral("7")},     {QStringLiteral("mood"), QStringLiteral("calm")}};
    for (auto it = probedExpected.begin(); it != probedExpected.end(); ++it)
        EXPECT_EQ(probed[it.key()], it.value()) << it.key().toStdString();

    // nimbal reads its own writing as mutagen does; the binary freeform item
    // has no text to show.
    const QJsonObject i = info(file);
    Frames frames = mutagenFrames(view);
    for (auto &[id, text] : frames)
        if (id == QLatin1String("----:org.example:Binary"))
            text.clear();
    EXPECT_EQ(framesOf(i), frames);
    EXPECT_EQ(i[QStringLiteral("tags")].toObject()[QStringLiteral("M4A")].toObject()[QStringLiteral("pictures")],
              mutagenPictures(view));
}

// Through every write the media data keeps its bytes, every chunk offset of
// every track points at the same bytes and ffmpeg decodes the same audio,
// wherever the movie atom lies and whether the metadata grows past its room or
// fits it. A write that fits the room changes nothing outside the user data.
TEST_F(M4AFilesTest, MediaDataAndChunkOffsetsStay)
{
    const QString big = path(QStringLiteral("big.jpg"));
    ASSERT_TRUE(writeFile(big, jpeg(150000)));
    const struct {
        const char *name;
        const char *how;
        bool withoutUserData;
        bool firstWriteFits;
    } cases[] = {
        {"media data first", "ffmpeg", false, false},
        {"movie atom first", "faststart", false, false},
        {"two tracks, movie atom first", "two tracks", false, false},
        {"no user data, movie atom first", "faststart", true, false},
        {"room left by the encoder", "faac", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = encode(QStringLiteral("layout.m4a"), QLatin1String(c.how));
        ASSERT_FALSE(file.isEmpty());
        if (c.withoutUserData) {
            // The user data becomes free space: the movie atom holds no tags.
            QByteArray bytes = readFile(file);
            const Atom udta = Layout(bytes).first("moov/udta");
            ASSERT_GT(udta.size, 0);
            bytes.replace(udta.offset + 4, 4, "free");
            ASSERT_TRUE(writeFile(file, bytes));
        }
        const int tracks = QLatin1String(c.how) == QLatin1String("two tracks") ? 2 : 1;
        const QList<QByteArray> audio = decoded(file, tracks);
        ASSERT_EQ(audio.size(), tracks);
        ASSERT_FALSE(audio.last().isEmpty());

        // A small tag; one that grows past any room; a small one again, which
        // fits the room the large one left.
        const struct {
            QStringList options;
            bool fits;
        } writes[] = {
            {{"--title", "Small"}, c.firstWriteFits},
            {{"--title", kUnicodeTitle, "--cover", big}, false},
            {{"--title", "Small again"}, true},
        };
        for (const auto &w : writes) {
            SCOPED_TRACE(w.options.join(' ').toStdString());
            const Layout before(readFile(file));
            ASSERT_TRUE(before.complete);
            const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + w.options << file);
            ASSERT_EQ(r.exitCode, 0) << r.err.constData();
            const Layout after(readFile(file));
            expectMediaStays(before, after);
            EXPECT_EQ(decoded(file, tracks), audio);
            EXPECT_EQ(info(file)[QStringLiteral("properties")].toObject()[QStringLiteral("Title")].toString(),
                      w.options.at(1));
            EXPECT_EQ(mutagenView(file)[QStringLiteral("tags")].toObject()[QStringLiteral("©nam")].toArray(),
                      QJsonArray{w.options.at(1)});
            if (w.fits) {
                const Atom udta = before.first("moov/udta");
                ASSERT_GT(udta.size, 0);
                EXPECT_EQ(after.bytes.size(), before.bytes.size());
                EXPECT_EQ(after.first("moov/udta").offset, udta.offset);
                EXPECT_EQ(after.first("moov/udta").size, udta.size);
                EXPECT_TRUE(after.bytes.left(udta.offset) == before.bytes.left(udta.offset));
                EXPECT_TRUE(after.bytes.mid(udta.end()) == before.bytes.mid(udta.end()));
            } else {
                EXPECT_GT(after.bytes.size(), before.bytes.size());
            }
        }
    }
}

// A write that fails, or is refused, leaves the file as it was, with no
// working file beside it, and says why.
TEST_F(M4AFilesTest, AFailedWriteLeavesTheFile)
{
    const QString plain = encode(QStringLiteral("plain.m4a"), QStringLiteral("faststart"));
    ASSERT_FALSE(plain.isEmpty());
    const QByteArray bytes = readFile(plain);
    const Layout layout(bytes);
    ASSERT_TRUE(layout.complete);

    const QString protectedFile = path(QStringLiteral("protected.m4a"));
    ASSERT_TRUE(writeFile(protectedFile, bytes));
    // The permission bits stop this process even as root.
    ASSERT_EQ(::chmod(QFile::encodeName(protectedFile).constData(), 0444), 0);
    const QString text = path(QStringLiteral("text.m4a"));
    ASSERT_TRUE(writeFile(text, "Not audio at all, just a text file.\n"));
    // A track atom one byte larger than the movie atom holds.
    QByteArray damagedBytes = bytes;
    const Atom trak = layout.first("moov/trak");
    qToBigEndian<quint32>(quint32(trak.size + 1), damagedBytes.data() + trak.offset);
    const QString damaged = path(QStringLiteral("damaged.m4a"));
    ASSERT_TRUE(writeFile(damaged, damagedBytes));
    // ffmpeg's metadata of any name: items named by their index in a list of keys.
    const QString keyed = encode(QStringLiteral("keys.m4a"), QStringLiteral("ffmpeg"), 44100, 2,
                                 {"-movflags", "use_metadata_tags", "-metadata", "MOOD=calm"});
    ASSERT_FALSE(keyed.isEmpty());

    const struct {
        QString file;
        const char *says;
    } cases[] = {
        {protectedFile, "is write-protected"},
        {text, "no audio of its type"},
        {damaged, "the movie atom is damaged"},
        {keyed, "names its items by a list of keys"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        const QByteArray before = readFile(c.file);
        const QStringList folder = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
        const testsupport::ToolResult r =
            nimbal({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), c.file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
        EXPECT_EQ(readFile(c.file), before);
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), folder);
    }
    QDirIterator left(path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    // nimbal info does not take the text for an MP4 file either.
    EXPECT_FALSE(info(text)[QStringLiteral("exists")].toBool());
}
