// WMA files against independent tools: what mutagen and ffmpeg wrote reads
// right in nimbal info, what nimbal tag and joins write reads right in
// mutagen, exiftool and ffprobe, attributes we do not know keep their object,
// type, stream and language, and through every rewrite of the header the data
// object and all behind it keep their bytes while the file size the header
// records follows the file.
#include "audiofixtures.h"
#include "clifilestest.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

using namespace fixtures;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kUnicodeTitle = QStringLiteral("Grüße – 日本");

// The objects the tests look at.
constexpr char kHeaderObject[] = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
constexpr char kDataObject[] = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
constexpr char kFilePropertiesObject[] = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
constexpr char kContentDescriptionObject[] = "75B22633-668E-11CF-A6D9-00AA0062CE6C";
constexpr char kExtendedContentDescriptionObject[] = "D2D0A440-E307-11D2-97F0-00A0C95EA850";
constexpr char kHeaderExtensionObject[] = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
constexpr char kMetadataObject[] = "C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA";

// The 16 bytes of a GUID in text form: the first three groups little-endian,
// the last eight bytes in order.
QByteArray guid(const char *AText)
{
    QByteArray bytes = QByteArray::fromHex(QByteArray(AText).replace('-', QByteArray()));
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

// One object: its GUID bytes, where its header begins and its whole size.
struct Object {
    QByteArray guid;
    qint64 offset = 0;
    qint64 size = 0;
};

// Lists the objects from AFrom to ATo; false when one is smaller than its own
// header, runs past ATo, or they do not fill the range exactly.
bool objectsIn(const QByteArray &ABytes, qint64 AFrom, qint64 ATo, QList<Object> &AObjects)
{
    qint64 pos = AFrom;
    while (ATo - pos >= 24) {
        const auto size = qint64(qFromLittleEndian<quint64>(ABytes.constData() + pos + 16));
        if (size < 24 || size > ATo - pos)
            return false;
        AObjects.append({ABytes.mid(pos, 16), pos, size});
        pos += size;
    }
    return pos == ATo;
}

// A file as its header lays it out: the objects of the header and those
// inside its header extension. Complete when they fill the header and the
// extension exactly, the header counts its objects right and the data object
// follows it.
struct Layout {
    QByteArray bytes;
    qint64 headerSize = 0;
    QList<Object> objects;
    QList<Object> extension;
    bool complete = false;

    explicit Layout(const QByteArray &ABytes) : bytes(ABytes)
    {
        if (bytes.size() < 30 || !bytes.startsWith(guid(kHeaderObject)))
            return;
        headerSize = qint64(qFromLittleEndian<quint64>(bytes.constData() + 16));
        if (headerSize < 30 || headerSize + 24 > bytes.size())
            return;
        const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 24);
        bool whole = objectsIn(bytes, 30, headerSize, objects) && quint32(objects.size()) == count;
        // The extension's own fields (a GUID, a number, the size of its
        // objects) come before its objects.
        const Object ext = first(kHeaderExtensionObject);
        if (ext.size > 0)
            whole = whole && ext.size >= 46 &&
                    qFromLittleEndian<quint32>(bytes.constData() + ext.offset + 42) == quint32(ext.size - 46) &&
                    objectsIn(bytes, ext.offset + 46, ext.offset + ext.size, extension);
        complete = whole && bytes.mid(headerSize, 16) == guid(kDataObject);
    }

    Object first(const char *AGuid) const
    {
        const QByteArray wanted = guid(AGuid);
        for (const QList<Object> *list : {&objects, &extension})
            for (const Object &object : *list)
                if (object.guid == wanted)
                    return object;
        return {};
    }
    // The data object and all behind it.
    QByteArray rest() const { return bytes.mid(headerSize); }
    // The file size the File Properties object records.
    qint64 recordedFileSize() const
    {
        const Object properties = first(kFilePropertiesObject);
        return properties.size >= 48 ? qint64(qFromLittleEndian<quint64>(bytes.constData() + properties.offset + 40))
                                     : -1;
    }
};

// Picture bytes with the signatures the readers look for.
QByteArray jpeg(int ASize)
{
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(ASize - 6, 'j') + QByteArray("\xFF\xD9", 2);
}

QString sha1(const QByteArray &ABytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(ABytes, QCryptographicHash::Sha1).toHex());
}

// Attributes as nimbal info lists them, or another reader's: name and text, in order.
using Frames = QList<std::pair<QString, QString>>;

Frames framesOf(const QJsonObject &AInfo)
{
    Frames frames;
    for (const QJsonValue &frame :
         AInfo[QStringLiteral("tags")].toObject()[QStringLiteral("WMA")].toObject()[QStringLiteral("frames")].toArray())
        frames.append({frame[QStringLiteral("id")].toString(), frame[QStringLiteral("text")].toString()});
    return frames;
}

// mutagen's attributes in the form of nimbal info: numbers in decimal,
// Booleans as true or false, pictures by their type, MIME type, size and
// description, other binary values by their size. An empty field of the
// content description holds no attribute.
Frames mutagenFrames(const QJsonObject &AView)
{
    static const QSet<QString> described = {QStringLiteral("Title"), QStringLiteral("Author"),
                                            QStringLiteral("Copyright"), QStringLiteral("Description"),
                                            QStringLiteral("Rating")};
    static const QHash<int, QString> pictureTypes = {
        {0, QStringLiteral("Other")}, {3, QStringLiteral("Cover (front)")}, {4, QStringLiteral("Cover (back)")}};
    Frames frames;
    for (const QJsonValue &attribute : AView[QStringLiteral("attributes")].toArray()) {
        const QString name = attribute[0].toString();
        const QJsonValue value = attribute[2];
        QString text;
        if (value.isBool()) {
            text = QLatin1String(value.toBool() ? "true" : "false");
        } else if (value.isDouble()) {
            text = QString::number(value.toInteger());
        } else if (value.isObject() && value[QStringLiteral("mime")].isString()) {
            const QString description = value[QStringLiteral("description")].toString();
            text = QStringLiteral("%1, %2, %3 bytes%4")
                       .arg(pictureTypes.value(value[QStringLiteral("type")].toInt(), QStringLiteral("?")),
                            value[QStringLiteral("mime")].toString())
                       .arg(value[QStringLiteral("size")].toInteger())
                       .arg(description.isEmpty() ? QString() : QStringLiteral(", ") + description);
        } else if (value.isObject()) {
            text = QStringLiteral("%1 bytes").arg(value[QStringLiteral("size")].toInteger());
        } else {
            text = value.toString();
            if (text.isEmpty() && described.contains(name) && attribute[3].isNull() && attribute[4].isNull())
                continue;
        }
        frames.append({name, text});
    }
    return frames;
}

// mutagen's attributes of the names (ignoring case), each as compact JSON
// (name, type, value, language, stream), sorted.
QStringList attributesNamed(const QJsonObject &AView, const QStringList &ANames)
{
    QStringList found;
    for (const QJsonValue &attribute : AView[QStringLiteral("attributes")].toArray())
        if (ANames.contains(attribute[0].toString(), Qt::CaseInsensitive))
            found << QString::fromUtf8(QJsonDocument(attribute.toArray()).toJson(QJsonDocument::Compact));
    found.sort();
    return found;
}

class WMAFilesTest : public CliFilesTest
{
protected:
    void SetUp() override { SetUpWithTools({"ffmpeg", "ffprobe", "exiftool"}); }

    // A WMA file ffmpeg makes with its wmav2 encoder from a test tone of 2.5
    // seconds; AExtraArgs go to ffmpeg. Empty when the encoder failed.
    QString encode(const QString &AName, int ARate = 44100, int AChannels = 2, const QString &ABitrate = "128k",
                   const QStringList &AExtraArgs = {}) const
    {
        const QString file = path(AName);
        const QStringList args = QStringList{"-c:a", "wmav2", "-b:a", ABitrate} + AExtraArgs;
        return testsupport::ffmpegEncode(testsupport::tonePcm(ARate, AChannels, 2.5), ARate, AChannels, file, args)
                   ? file
                   : QString();
    }

    // Runs a tool that has to succeed.
    static void tool(const QString &AProgram, const QStringList &AArgs)
    {
        const testsupport::ToolResult r = testsupport::run(AProgram, AArgs);
        EXPECT_EQ(r.exitCode, 0) << AProgram.toStdString() << ": " << r.err.constData();
    }

    static QJsonObject mutagenView(const QString &AFile)
    {
        return QJsonDocument::fromJson(testsupport::mutagenAsfView(AFile)).object();
    }

    // The ASF tags exiftool lists, with their values as it shows them, in its order.
    static Frames exiftoolView(const QString &AFile)
    {
        static const QRegularExpression line(QStringLiteral(R"(^\[ASF\]\s+(\S+)\s*: (.*)$)"));
        Frames tags;
        const testsupport::ToolResult r =
            testsupport::run(QStringLiteral("exiftool"), {"-a", "-s", "-G1", "-charset", "utf8", "-ASF:all", AFile});
        for (const QString &text : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(text);
            if (m.hasMatch())
                tags.append({m.captured(1), m.captured(2)});
        }
        return tags;
    }

    // Every value exiftool lists for the tag.
    static QStringList exiftoolValues(const Frames &ATags, const QString &AName)
    {
        QStringList values;
        for (const auto &[name, value] : ATags)
            if (name == AName)
                values << value;
        return values;
    }

    // The files of the test's folder, working files included.
    QStringList folder() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden); }

    // What every write keeps: the data object and all behind it have their
    // bytes, the header is whole and records the file's size, and no working
    // file is left.
    void expectRewritten(const Layout &ABefore, const QString &AFile, const QStringList &AFolder) const
    {
        const Layout after(readFile(AFile));
        EXPECT_TRUE(after.complete);
        EXPECT_TRUE(after.rest() == ABefore.rest()) << "the data object and all behind it";
        EXPECT_EQ(after.recordedFileSize(), after.bytes.size());
        EXPECT_EQ(folder(), AFolder);
        QDirIterator left(path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    }
};

} // namespace

// The audio properties of files ffmpeg made, mono and stereo at four sample
// rates and a couple of bitrates, agree with ffprobe and mutagen.
TEST_F(WMAFilesTest, AudioPropertiesAgreeWithOtherReaders)
{
    const struct {
        int rate;
        int channels;
        int kbps;
    } cases[] = {
        {22050, 1, 32}, {22050, 2, 48},  {32000, 1, 48}, {32000, 2, 64},
        {44100, 1, 64}, {44100, 2, 128}, {48000, 1, 96}, {48000, 2, 192},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 Hz, %2 channels, %3 kbit/s").arg(c.rate).arg(c.channels).arg(c.kbps).toStdString());
        const QString file = encode(QStringLiteral("tone.wma"), c.rate, c.channels, QStringLiteral("%1k").arg(c.kbps));
        ASSERT_FALSE(file.isEmpty());
        const QJsonObject i = info(file);
        EXPECT_EQ(i[QStringLiteral("fileType")].toString(), QStringLiteral("WMA"));
        EXPECT_TRUE(i[QStringLiteral("exists")].toBool());
        EXPECT_EQ(i[QStringLiteral("version")].toString(), QStringLiteral("WMA (Unknown Version)"));
        EXPECT_FALSE(i[QStringLiteral("isProtected")].toBool());

        const testsupport::ToolResult probe = testsupport::run(
            QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                        "stream=sample_rate,channels,bit_rate:format=duration", "-of", "json", file});
        const QJsonObject probed = QJsonDocument::fromJson(probe.out).object();
        const QJsonObject stream = probed[QStringLiteral("streams")].toArray().at(0).toObject();
        const QJsonObject view = mutagenView(file);
        ASSERT_FALSE(view.isEmpty());

        EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), c.rate);
        EXPECT_EQ(stream[QStringLiteral("sample_rate")].toString().toInt(), c.rate);
        EXPECT_EQ(view[QStringLiteral("sample_rate")].toInt(), c.rate);
        EXPECT_EQ(i[QStringLiteral("channels")].toInt(), c.channels);
        EXPECT_EQ(stream[QStringLiteral("channels")].toInt(), c.channels);
        EXPECT_EQ(view[QStringLiteral("channels")].toInt(), c.channels);
        const double probedSeconds = probed[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        EXPECT_NEAR(i[QStringLiteral("duration")].toDouble(), probedSeconds, 1.0);
        EXPECT_NEAR(i[QStringLiteral("duration")].toDouble(), view[QStringLiteral("length")].toDouble(), 1.0);
        EXPECT_EQ(i[QStringLiteral("bitrate")].toInt(),
                  qRound(stream[QStringLiteral("bit_rate")].toString().toDouble() / 1000));
        EXPECT_EQ(i[QStringLiteral("bitrate")].toInt(), qRound(view[QStringLiteral("bitrate")].toDouble() / 1000));
        EXPECT_EQ(i[QStringLiteral("profile")].toString(), view[QStringLiteral("codec_name")].toString());
    }
}

// What mutagen and ffmpeg wrote: nimbal info lists every attribute mutagen
// reads, in its order and with the same value, from all the objects that hold
// them, and the chosen properties follow them.
TEST_F(WMAFilesTest, ReadsWhatOtherTaggersWrote)
{
    const QString cover = path(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(writeFile(cover, jpeg(70000)));
    // Plain attributes go to the extended content description, one with a
    // stream to the metadata object, and to the metadata library those with a
    // language, a GUID, a value over 64 KiB (the picture) and a second value
    // of a name.
    const QString mutagenScript = QStringLiteral(R"(
import sys, struct, uuid
from mutagen.asf import ASF, ASFUnicodeAttribute, ASFDWordAttribute, ASFQWordAttribute, ASFWordAttribute, \
    ASFBoolAttribute, ASFGUIDAttribute, ASFByteArrayAttribute
f = ASF(sys.argv[1])
f.tags.clear()
f['Title'] = [sys.argv[2]]; f['Author'] = ['Sigur Rós']; f['Copyright'] = ['© 2004']; f['Description'] = ['Said']
f['WM/AlbumTitle'] = ['Ágætis byrjun']; f['WM/Genre'] = ['Post-rock']; f['WM/Year'] = ['2004']
f['WM/AlbumArtist'] = ['Various']; f['WM/Composer'] = ['Composer']; f['WM/PartOfSet'] = ['1/2']
f['WM/TrackNumber'] = [ASFDWordAttribute(7)]; f['WM/SharedUserRating'] = [ASFDWordAttribute(75)]
f['MM/BPM'] = ['120.5']; f['Is_Protected'] = [ASFBoolAttribute(True)]; f['WMFSDKVersion'] = ['12.0.7601.17514']
f['Custom/QWord'] = [ASFQWordAttribute(1 << 40)]; f['Custom/Word'] = [ASFWordAttribute(513)]
f['Custom/Flag'] = [ASFBoolAttribute(False)]; f['Custom/Binary'] = [ASFByteArrayAttribute(b'\x00\x01\xff')]
f['Custom/Id'] = [ASFGUIDAttribute(uuid.UUID('12345678-1234-5678-9ABC-DEF012345678').bytes_le)]
f['Custom/Stream'] = [ASFUnicodeAttribute('for stream 1', stream=1)]
f['Custom/Language'] = [ASFUnicodeAttribute('Ελληνικά', language=1)]
f['Custom/Many'] = ['one', 'two']
data = open(sys.argv[3], 'rb').read()
f['WM/Picture'] = [ASFByteArrayAttribute(struct.pack('<BI', 3, len(data)) + 'image/jpeg'.encode('utf-16-le') +
                                         b'\0\0' + 'Front'.encode('utf-16-le') + b'\0\0' + data)]
f.save()
)");
    const struct {
        const char *tagger;
        QJsonObject properties;
        const char *version;
        bool isProtected;
    } cases[] = {
        {"mutagen",
         {{QStringLiteral("Title"), kUnicodeTitle},
          {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
          {QStringLiteral("Album"), QStringLiteral("Ágætis byrjun")},
          {QStringLiteral("Comment"), QStringLiteral("Said")},
          {QStringLiteral("Copyright"), QStringLiteral("© 2004")},
          {QStringLiteral("Genre"), QStringLiteral("Post-rock")},
          {QStringLiteral("ReleaseDate"), QStringLiteral("2004")},
          {QStringLiteral("AlbumArtist"), QStringLiteral("Various")},
          {QStringLiteral("Composer"), QStringLiteral("Composer")},
          {QStringLiteral("CurrentTrack"), 7},
          {QStringLiteral("CurrentCD"), 1},
          {QStringLiteral("TotalCD"), 2},
          {QStringLiteral("Rating"), 204},
          {QStringLiteral("BPM"), QStringLiteral("120")}},
         "WMA (12.0.7601.17514)",
         true},
        // ffmpeg keeps the author in both description objects.
        {"ffmpeg",
         {{QStringLiteral("Title"), kUnicodeTitle},
          {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
          {QStringLiteral("Album"), QStringLiteral("Ágætis byrjun")},
          {QStringLiteral("Comment"), QStringLiteral("Said")},
          {QStringLiteral("Genre"), QStringLiteral("Post-rock")},
          {QStringLiteral("CurrentTrack"), 3},
          {QStringLiteral("TotalTrack"), 12}},
         "WMA (Unknown Version)",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tagger);
        const QString tagger = QLatin1String(c.tagger);
        QString file;
        if (tagger == QLatin1String("ffmpeg")) {
            file = encode(QStringLiteral("ffmpeg.wma"), 44100, 2, QStringLiteral("128k"),
                          {"-metadata", "title=" + kUnicodeTitle, "-metadata", "artist=Sigur Rós", "-metadata",
                           "album=Ágætis byrjun", "-metadata", "comment=Said", "-metadata", "genre=Post-rock",
                           "-metadata", "track=3/12"});
            ASSERT_FALSE(file.isEmpty());
        } else {
            file = encode(QStringLiteral("mutagen.wma"), 48000, 1, QStringLiteral("64k"));
            ASSERT_FALSE(file.isEmpty());
            tool(kPython, {QStringLiteral("-c"), mutagenScript, file, kUnicodeTitle, cover});
        }

        const QJsonObject view = mutagenView(file);
        ASSERT_FALSE(view.isEmpty());
        const QJsonObject i = info(file);
        EXPECT_EQ(i[QStringLiteral("version")].toString(), QLatin1String(c.version));
        EXPECT_EQ(i[QStringLiteral("isProtected")].toBool(), c.isProtected);
        const QJsonObject block = i[QStringLiteral("tags")].toObject()[QStringLiteral("WMA")].toObject();
        EXPECT_EQ(block[QStringLiteral("offset")].toInteger(), 0);
        EXPECT_EQ(block[QStringLiteral("size")].toInteger(), -1);
        const Frames frames = framesOf(i);
        EXPECT_EQ(frames, mutagenFrames(view));

        const QJsonObject properties = i[QStringLiteral("properties")].toObject();
        for (auto it = c.properties.begin(); it != c.properties.end(); ++it)
            EXPECT_EQ(properties[it.key()], it.value()) << it.key().toStdString();
        if (tagger == QLatin1String("mutagen")) {
            // Each value type in its text form, whatever object holds it.
            const Frames typed = {
                {QStringLiteral("WM/TrackNumber"), QStringLiteral("7")},
                {QStringLiteral("WM/SharedUserRating"), QStringLiteral("75")},
                {QStringLiteral("Is_Protected"), QStringLiteral("true")},
                {QStringLiteral("Custom/QWord"), QStringLiteral("1099511627776")},
                {QStringLiteral("Custom/Word"), QStringLiteral("513")},
                {QStringLiteral("Custom/Flag"), QStringLiteral("false")},
                {QStringLiteral("Custom/Binary"), QStringLiteral("3 bytes")},
                {QStringLiteral("Custom/Id"), QStringLiteral("12345678-1234-5678-9ABC-DEF012345678")},
                {QStringLiteral("Custom/Stream"), QStringLiteral("for stream 1")},
                {QStringLiteral("Custom/Language"), QStringLiteral("Ελληνικά")},
                {QStringLiteral("Custom/Many"), QStringLiteral("one")},
                {QStringLiteral("Custom/Many"), QStringLiteral("two")},
                {QStringLiteral("WM/Picture"), QStringLiteral("Cover (front), image/jpeg, 70000 bytes, Front")}};
            for (const auto &attribute : typed)
                EXPECT_TRUE(frames.contains(attribute)) << attribute.first.toStdString();
        }
    }
}

// What nimbal tag writes over other taggers' attributes: mutagen, exiftool
// and ffprobe read each given value once, in every spelling of its name; known
// attributes not given are gone; the attributes we do not know keep their
// object, type, value, stream and language; nimbal info reads what mutagen reads.
TEST_F(WMAFilesTest, WrittenTagsReadBackInOtherReaders)
{
    // ffmpeg writes the title and the author twice.
    const QString file =
        encode(QStringLiteral("written.wma"), 44100, 2, QStringLiteral("128k"),
               {"-metadata", "title=Old title", "-metadata", "artist=Old", "-metadata", "album=Old", "-metadata",
                "comment=Old comment", "-metadata", "genre=Old", "-metadata", "track=1/9"});
    ASSERT_FALSE(file.isEmpty());
    tool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys, uuid
from mutagen.asf import ASF, ASFUnicodeAttribute, ASFDWordAttribute, ASFQWordAttribute, ASFWordAttribute, \
    ASFBoolAttribute, ASFGUIDAttribute, ASFByteArrayAttribute
f = ASF(sys.argv[1])
f['WM/AlbumTitle'] = ['Old', 'Older']
f['WM/Composer'] = [ASFUnicodeAttribute('Old composer', stream=1)]
f['WM/Year'] = [ASFDWordAttribute(1999)]
f['WM/MyOwn'] = ['mine']
f['Custom/X'] = [ASFUnicodeAttribute('for stream 1', stream=1)]
f['Custom/Language'] = [ASFUnicodeAttribute('Ελληνικά', language=1)]
f['WM/SharedUserRating'] = [ASFDWordAttribute(75)]
f['IsVBR'] = [ASFBoolAttribute(True), ASFBoolAttribute(False, stream=1)]
f['Custom/QWord'] = [ASFQWordAttribute(1 << 40)]
f['Custom/Word'] = [ASFWordAttribute(513)]
f['Custom/Id'] = [ASFGUIDAttribute(uuid.UUID('12345678-1234-5678-9ABC-DEF012345678').bytes_le)]
f['Custom/Binary'] = [ASFByteArrayAttribute(b'\x00\x01\xff')]
f.save()
)"),
                   file});
    const QStringList foreign = {"WM/MyOwn",     "Custom/X",    "Custom/Language", "WM/SharedUserRating", "IsVBR",
                                 "Custom/QWord", "Custom/Word", "Custom/Id",       "Custom/Binary"};
    const QJsonObject before = mutagenView(file);
    ASSERT_EQ(attributesNamed(before, foreign).size(), 10);
    ASSERT_EQ(attributesNamed(before, {"Author"}).size(), 2);
    const Layout layout(readFile(file));
    const QStringList files = folder();

    const testsupport::ToolResult r =
        nimbal({"tag", "--title", kUnicodeTitle, "--artist", "Sigur Rós", "--album", "Album", "--genre", "Jazz",
                "--year", "2001", "--track", "7", "--comment", "Said", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    expectRewritten(layout, file, files);

    const QJsonObject view = mutagenView(file);
    const struct {
        const char *name;
        QString value;
        const char *exiftool;
        const char *ffprobe;
    } written[] = {
        {"Title", kUnicodeTitle, "Title", "title"},
        {"Author", QStringLiteral("Sigur Rós"), "Author", "artist"},
        {"WM/AlbumTitle", QStringLiteral("Album"), "AlbumTitle", "album"},
        {"WM/Genre", QStringLiteral("Jazz"), "Genre", "genre"},
        {"WM/Year", QStringLiteral("2001"), "Year", "wm/year"},
        {"WM/TrackNumber", QStringLiteral("7"), "TrackNumber", "track"},
        {"Description", QStringLiteral("Said"), "Description", "comment"},
    };
    const Frames exif = exiftoolView(file);
    const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(file)).object();
    for (const auto &w : written) {
        SCOPED_TRACE(w.name);
        // One string attribute of the name, in a description object.
        const QStringList attributes = attributesNamed(view, {QLatin1String(w.name)});
        EXPECT_EQ(attributes, QStringList{QString::fromUtf8(
                                  QJsonDocument(QJsonArray{QLatin1String(w.name), QStringLiteral("Unicode"), w.value,
                                                           QJsonValue(), QJsonValue()})
                                      .toJson(QJsonDocument::Compact))});
        EXPECT_EQ(exiftoolValues(exif, QLatin1String(w.exiftool)), QStringList{w.value});
        EXPECT_EQ(probed[QLatin1String(w.ffprobe)].toString(), w.value);
    }
    // Known attributes not given go, in every object.
    EXPECT_TRUE(attributesNamed(view, {"WM/Composer"}).isEmpty());

    // The attributes we do not know, as they were.
    EXPECT_EQ(attributesNamed(view, foreign), attributesNamed(before, foreign));
    EXPECT_EQ(exiftoolValues(exif, QStringLiteral("SharedUserRating")), QStringList{"75"});

    // nimbal reads its own writing as mutagen does.
    const QJsonObject i = info(file);
    EXPECT_EQ(framesOf(i), mutagenFrames(view));
    const QJsonObject properties = i[QStringLiteral("properties")].toObject();
    const QJsonObject expected{{QStringLiteral("Title"), kUnicodeTitle},
                               {QStringLiteral("Artist"), QStringLiteral("Sigur Rós")},
                               {QStringLiteral("Album"), QStringLiteral("Album")},
                               {QStringLiteral("Genre"), QStringLiteral("Jazz")},
                               {QStringLiteral("ReleaseDate"), QStringLiteral("2001")},
                               {QStringLiteral("RecordingDate"), QStringLiteral("2001")},
                               {QStringLiteral("CurrentTrack"), 7},
                               {QStringLiteral("Comment"), QStringLiteral("Said")},
                               {QStringLiteral("Rating"), 204}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(properties[it.key()], it.value()) << it.key().toStdString();
}

// Attributes we do not know, written by another tagger in forms our writer
// has to take as they come: several values of one name, an empty value, a
// name ending in a space. A write keeps each as it was.
TEST_F(WMAFilesTest, ForeignAttributesKeepTheirForm)
{
    const QString file = encode(QStringLiteral("forms.wma"));
    ASSERT_FALSE(file.isEmpty());
    tool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from mutagen.asf import ASF
f = ASF(sys.argv[1])
f['Custom/Many'] = ['one', 'two', 'three']
f['Custom/Empty'] = ['']
f['Custom/Spaced '] = ['spaced']
f.save()
)"),
                   file});
    const struct {
        const char *form;
        QStringList names;
    } cases[] = {
        {"several values of one name", {"Custom/Many"}},
        {"an empty value", {"Custom/Empty"}},
        {"a name ending in a space", {"Custom/Spaced ", "Custom/Spaced"}},
    };
    const QJsonObject before = mutagenView(file);
    for (const auto &c : cases)
        ASSERT_FALSE(attributesNamed(before, c.names).isEmpty()) << c.form;
    const testsupport::ToolResult r = nimbal({"tag", "--title", "T", file});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject after = mutagenView(file);
    for (const auto &c : cases)
        EXPECT_EQ(attributesNamed(after, c.names), attributesNamed(before, c.names)) << c.form;
}

// A joined WMA file carries the tag options (a join gives the genre to the CUE
// sheet only, so none is given here): mutagen, exiftool and ffprobe
// read them, and its header records its size.
TEST_F(WMAFilesTest, JoinedFileCarriesTheTags)
{
    const QString wav = path(QStringLiteral("first.wav"));
    ASSERT_TRUE(testsupport::writeWav(wav, testsupport::tonePcm(44100, 2, 1.5), 44100, 2));
    const QString mp3 = path(QStringLiteral("second.mp3"));
    ASSERT_TRUE(testsupport::ffmpegEncode(testsupport::tonePcm(44100, 2, 1.5, 2), 44100, 2, mp3));
    const QString out = path(QStringLiteral("joined.wma"));
    const testsupport::ToolResult r =
        nimbal({"join", "-o", out, "--title", kUnicodeTitle, "--artist", "Sigur Rós", "--album", "Album", "--year",
                "2001", "--track", "7", "--comment", "Said", wav, mp3});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    const Layout layout(readFile(out));
    EXPECT_TRUE(layout.complete);
    EXPECT_EQ(layout.recordedFileSize(), layout.bytes.size());
    const QJsonObject view = mutagenView(out);
    EXPECT_NEAR(view[QStringLiteral("length")].toDouble(), 3.0, 0.1);
    const Frames exif = exiftoolView(out);
    const QJsonObject probed = QJsonDocument::fromJson(testsupport::ffprobeTags(out)).object();
    const struct {
        const char *name;
        QString value;
        const char *exiftool;
        const char *ffprobe;
    } written[] = {
        {"Title", kUnicodeTitle, "Title", "title"},
        {"Author", QStringLiteral("Sigur Rós"), "Author", "artist"},
        {"WM/AlbumTitle", QStringLiteral("Album"), "AlbumTitle", "album"},
        {"WM/Year", QStringLiteral("2001"), "Year", "wm/year"},
        {"WM/TrackNumber", QStringLiteral("7"), "TrackNumber", "track"},
        {"Description", QStringLiteral("Said"), "Description", "comment"},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(w.name);
        const QStringList attributes = attributesNamed(view, {QLatin1String(w.name)});
        EXPECT_EQ(attributes, QStringList{QString::fromUtf8(
                                  QJsonDocument(QJsonArray{QLatin1String(w.name), QStringLiteral("Unicode"), w.value,
                                                           QJsonValue(), QJsonValue()})
                                      .toJson(QJsonDocument::Compact))});
        EXPECT_EQ(exiftoolValues(exif, QLatin1String(w.exiftool)), QStringList{w.value});
        EXPECT_EQ(probed[QLatin1String(w.ffprobe)].toString(), w.value);
    }
    EXPECT_EQ(framesOf(info(out)), mutagenFrames(view));
}

// Through every write the data object and all behind it keep their bytes,
// ffmpeg decodes the same audio and the header records the file's size,
// whether the header grows, takes values over 64 KiB into the metadata
// library (a comment over 32,767 characters, a large cover) or shrinks again.
TEST_F(WMAFilesTest, DataObjectStaysThroughEveryWrite)
{
    const QString file = encode(QStringLiteral("layout.wma"), 44100, 2, QStringLiteral("128k"),
                                {"-metadata", "title=Old", "-metadata", "artist=Old"});
    ASSERT_FALSE(file.isEmpty());
    const QString big = path(QStringLiteral("big.jpg"));
    const QByteArray bigBytes = jpeg(150000);
    ASSERT_TRUE(writeFile(big, bigBytes));
    const QByteArray audio = testsupport::ffmpegDecode(file);
    ASSERT_FALSE(audio.isEmpty());
    const QString longTitle = kUnicodeTitle.repeated(200);
    const QString longComment = QStringLiteral("Ça va – ").repeated(5000) + QStringLiteral("fin");
    ASSERT_GT(longComment.size(), 32767);

    const struct {
        QStringList options;
        int grows; // 1 the file grows, -1 it shrinks, 0 either
    } writes[] = {
        {{"--title", "Small"}, 0},
        {{"--title", longTitle}, 1},
        {{"--title", "Commented", "--comment", longComment}, 1},
        {{"--title", "Covered", "--cover", big}, 0},
        {{"--title", "Small again"}, -1},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.options.join(' ').left(60).toStdString());
        const Layout before(readFile(file));
        ASSERT_TRUE(before.complete);
        const QStringList files = folder();
        const testsupport::ToolResult r = nimbal(QStringList{QStringLiteral("tag")} + w.options << file);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        expectRewritten(before, file, files);
        EXPECT_TRUE(testsupport::ffmpegDecode(file) == audio);
        const qint64 size = QFileInfo(file).size();
        if (w.grows > 0) {
            EXPECT_GT(size, before.bytes.size());
        } else if (w.grows < 0) {
            EXPECT_LT(size, before.bytes.size());
        }

        const QJsonObject view = mutagenView(file);
        EXPECT_EQ(attributesNamed(view, {"Title"}).size(), 1);
        EXPECT_EQ(info(file)[QStringLiteral("properties")].toObject()[QStringLiteral("Title")].toString(),
                  w.options.at(1));
        const Frames exif = exiftoolView(file);
        EXPECT_EQ(exiftoolValues(exif, QStringLiteral("Title")), QStringList{w.options.at(1)});
        if (w.options.contains(QStringLiteral("--comment"))) {
            // Too long for the description objects: the metadata library
            // holds it (language and stream 0).
            EXPECT_EQ(
                attributesNamed(view, {"Description"}),
                QStringList{QString::fromUtf8(QJsonDocument(QJsonArray{QStringLiteral("Description"),
                                                                       QStringLiteral("Unicode"), longComment, 0, 0})
                                                  .toJson(QJsonDocument::Compact))});
            EXPECT_EQ(exiftoolValues(exif, QStringLiteral("Description")), QStringList{longComment});
        }
        if (w.options.contains(QStringLiteral("--cover"))) {
            const QJsonArray pictures = [&view] {
                QJsonArray found;
                for (const QJsonValue &attribute : view[QStringLiteral("attributes")].toArray())
                    if (attribute[0].toString() == QLatin1String("WM/Picture"))
                        found.append(attribute);
                return found;
            }();
            ASSERT_EQ(pictures.size(), 1);
            EXPECT_EQ(pictures[0][3].toInt(-1), 0) << "in the metadata library";
            EXPECT_EQ(pictures[0][2][QStringLiteral("mime")].toString(), QStringLiteral("image/jpeg"));
            EXPECT_EQ(pictures[0][2][QStringLiteral("size")].toInteger(), bigBytes.size());
            EXPECT_EQ(pictures[0][2][QStringLiteral("sha1")].toString(), sha1(bigBytes));
            const testsupport::ToolResult picture =
                testsupport::run(QStringLiteral("exiftool"), {"-b", "-ASF:Picture", file});
            EXPECT_TRUE(picture.out == bigBytes) << picture.out.size() << " bytes";
        }
    }
}

// A write that fails, or is refused, leaves the file as it was, with no
// working file beside it, and says why. nimbal info still reads what it can.
TEST_F(WMAFilesTest, AFailedWriteLeavesTheFile)
{
    const QString plain = encode(QStringLiteral("plain.wma"), 44100, 2, QStringLiteral("128k"),
                                 {"-metadata", "title=Old", "-metadata", "album=Old"});
    ASSERT_FALSE(plain.isEmpty());
    tool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from mutagen.asf import ASF, ASFUnicodeAttribute
f = ASF(sys.argv[1])
f['Custom/X'] = [ASFUnicodeAttribute('for stream 1', stream=1)]
f.save()
)"),
                   plain});
    const QByteArray bytes = readFile(plain);
    const Layout layout(bytes);
    ASSERT_TRUE(layout.complete);
    const Object contentDescription = layout.first(kContentDescriptionObject);
    const Object extended = layout.first(kExtendedContentDescriptionObject);
    const Object headerExtension = layout.first(kHeaderExtensionObject);
    const Object metadata = layout.first(kMetadataObject);
    const Object fileProperties = layout.first(kFilePropertiesObject);
    for (const Object &object : {contentDescription, extended, headerExtension, metadata, fileProperties})
        ASSERT_GT(object.size, 0);

    const struct {
        const char *name;
        qint64 at;
        int width; // bytes of the little-endian number at "at"
        qint64 add;
        const char *says;
    } damages[] = {
        {"header counts an object too many", 24, 4, 1, "the header's object count is wrong"},
        {"header runs past the file", 16, 8, bytes.size(), "the header runs past the end of the file"},
        {"object runs past the header", fileProperties.offset + 16, 8, layout.headerSize,
         "an object of the header is damaged"},
        {"header extension's size is wrong", headerExtension.offset + 42, 4, 2, "the header extension is damaged"},
        {"title runs past the content description", contentDescription.offset + 24, 2, 0x1000,
         "the content description is damaged"},
        {"extended content description counts one too many", extended.offset + 24, 2, 1,
         "the extended content description is damaged"},
        {"metadata object counts one too many", metadata.offset + 24, 2, 1, "a metadata object is damaged"},
        {"no data object behind the header", layout.headerSize, 1, 1, "no data object follows the header"},
    };
    struct Case {
        QString file;
        QString says;
    };
    QList<Case> cases;
    for (const auto &d : damages) {
        QByteArray damaged = bytes;
        char *at = damaged.data() + d.at;
        if (d.width == 8)
            qToLittleEndian<quint64>(qFromLittleEndian<quint64>(at) + quint64(d.add), at);
        else if (d.width == 4)
            qToLittleEndian<quint32>(qFromLittleEndian<quint32>(at) + quint32(d.add), at);
        else if (d.width == 2)
            qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(at) + d.add), at);
        else
            *at = char(*at + d.add);
        const QString file = path(QString::fromLatin1(d.name).replace(' ', '-') + QStringLiteral(".wma"));
        ASSERT_TRUE(writeFile(file, damaged));
        cases.append({file, QLatin1String(d.says)});
    }
    const QString protectedFile = path(QStringLiteral("protected.wma"));
    ASSERT_TRUE(writeFile(protectedFile, bytes));
    // The permission bits stop this process even as root.
    ASSERT_EQ(::chmod(QFile::encodeName(protectedFile).constData(), 0444), 0);
    cases.append({protectedFile, QStringLiteral("is write-protected")});
    const QString text = path(QStringLiteral("text.wma"));
    ASSERT_TRUE(writeFile(text, "Not audio at all, just a text file.\n"));
    cases.append({text, QStringLiteral("no audio of its type")});

    for (const Case &c : cases) {
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString());
        const QByteArray before = readFile(c.file);
        const QStringList files = folder();
        const testsupport::ToolResult r =
            nimbal({QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("T"), c.file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says.toUtf8())) << r.err.constData();
        EXPECT_TRUE(readFile(c.file) == before);
        EXPECT_EQ(folder(), files);
        EXPECT_EQ(info(c.file)[QStringLiteral("exists")].toBool(), c.file != text);
    }
    QDirIterator left(path(QStringLiteral("tmp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

// Files of other encoders (one cut off after its first packets) read as
// mutagen reads them, and a write into a copy keeps their data, their
// technical attributes and those of their stream.
TEST_F(WMAFilesTest, RealFilesReadAndWrite)
{
    const QString corpus = testsupport::corpusDir();
    if (corpus.isEmpty() || !QFileInfo(corpus + QStringLiteral("/taglib")).isDir())
        GTEST_SKIP() << "the shared corpus of real files is not there";
    const QStringList names = QDir(corpus + QStringLiteral("/taglib")).entryList({"*.wma"}, QDir::Files);
    if (names.isEmpty())
        GTEST_SKIP() << "the shared corpus holds no WMA files";
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString original = corpus + QStringLiteral("/taglib/") + name;
        const QJsonObject view = mutagenView(original);
        ASSERT_FALSE(view.isEmpty());
        const testsupport::ToolResult r = nimbal({"info", "--json", original});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        const QJsonObject i = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(i[QStringLiteral("fileType")].toString(), QStringLiteral("WMA"));
        EXPECT_TRUE(i[QStringLiteral("exists")].toBool());
        EXPECT_EQ(i[QStringLiteral("sampleRate")].toInt(), view[QStringLiteral("sample_rate")].toInt());
        EXPECT_EQ(i[QStringLiteral("channels")].toInt(), view[QStringLiteral("channels")].toInt());
        EXPECT_NEAR(i[QStringLiteral("duration")].toDouble(), view[QStringLiteral("length")].toDouble(), 1.0);
        EXPECT_EQ(i[QStringLiteral("profile")].toString(), view[QStringLiteral("codec_name")].toString());
        EXPECT_EQ(framesOf(i), mutagenFrames(view));
        const QStringList sdk = attributesNamed(view, {"WMFSDKVersion"});
        if (!sdk.isEmpty()) {
            EXPECT_EQ(i[QStringLiteral("version")].toString(),
                      QStringLiteral("WMA (%1)").arg(QJsonDocument::fromJson(sdk.first().toUtf8())[2].toString()));
        }

        const QString copy = path(name);
        ASSERT_TRUE(writeFile(copy, readFile(original)));
        const Layout before(readFile(copy));
        ASSERT_TRUE(before.complete);
        const QStringList files = folder();
        const testsupport::ToolResult tagged = nimbal({"tag", "--title", kUnicodeTitle, copy});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.err.constData();
        expectRewritten(before, copy, files);
        const QJsonObject after = mutagenView(copy);
        EXPECT_EQ(attributesNamed(after, {"Title"}).size(), 1);
        const QStringList kept = {"WMFSDKVersion",
                                  "WMFSDKNeeded",
                                  "IsVBR",
                                  "DeviceConformanceTemplate",
                                  "ASFLeakyBucketPairs",
                                  "WM/WMADRCPeakReference",
                                  "PeakValue",
                                  "WM/EncodingTime",
                                  "WM/MCDI",
                                  "WM/MediaClassPrimaryID",
                                  "WM/WMContentID",
                                  "replaygain_track_gain"};
        EXPECT_EQ(attributesNamed(after, kept), attributesNamed(view, kept));
        EXPECT_EQ(framesOf(info(copy)), mutagenFrames(after));
    }
}
