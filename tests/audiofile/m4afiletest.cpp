// MP4 files: the properties reader against ffprobe, the atom tree on damaged
// and real-world files, and the writer that replaces the metadata atom, on
// files of every layout, checked with ffmpeg and mutagen.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/mp4/m4afile.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace fixtures;
using testsupport::run;

namespace {

QByteArray be16(quint16 AValue)
{
    // be16, be32 and be64 all write AValue most significant byte first into a zeroed buffer of 2,
    // 4 or 8 bytes. That is the byte order of every size, count and offset field the helpers below
    // build or read.
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(AValue, bytes.data());
    return bytes;
}

QByteArray be32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(AValue, bytes.data());
    return bytes;
}

QByteArray be64(quint64 AValue)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<quint64>(AValue, bytes.data());
    return bytes;
}

QByteArray atom(const QByteArray &AName, const QByteArray &ABody)
{
    // The 32-bit size counts the 8 header bytes too, so a body of 12 bytes gives a size field of
    // 20. The header is only 8 bytes when AName has exactly 4 bytes.
    return be32(quint32(8 + ABody.size())) + AName + ABody;
}

QByteArray sha1(const QByteArray &AData)
{
    // Comparisons go through hex digests, so a failing EXPECT prints two short hashes instead of
    // whole files.
    return QCryptographicHash::hash(AData, QCryptographicHash::Sha1).toHex();
}

// A metadata atom as the tag writer makes it: handler, an item list with a
// title, and zero padding.
QByteArray metaWithTitle(const QByteArray &ATitle, int APadding)
{
    // The hdlr body is a zero word, a zero word, the eight handler bytes and ten zero bytes.
    const QByteArray hdlr = atom("hdlr", be32(0) + be32(0) + "mdirappl" + be32(0) + be32(0) + QByteArray(2, '\0'));
    // The title item holds one data atom: two 32-bit words (1, then 0) and then ATitle's raw
    // bytes. Nothing re-encodes ATitle, so callers pass UTF-8 bytes.
    const QByteArray title = atom("\xA9nam", atom("data", be32(1) + be32(0) + ATitle));
    // The meta body starts with a zero version-and-flags word before its children. That is why
    // isTestContainer leaves meta out and the walker copies its body whole.
    QByteArray body = be32(0) + hdlr + atom("ilst", title);
    // APadding includes the free atom's own 8-byte header. Padding 1000 adds a free atom with 992
    // zero bytes, so the meta grows by exactly 1000.
    if (APadding > 0)
        body += atom("free", QByteArray(APadding - 8, '\0'));
    return atom("meta", body);
}

// --- a small independent atom tree, to make and check the layouts -------------

struct TBox {
    // Name is the 4-byte atom type.
    QByteArray Name;
    QByteArray Body; // leaves only
    QList<TBox> Children;
    // Container makes bytes() rebuild the body from Children and ignore Body. Large asks for a
    // 16-byte header.
    bool Container = false;
    bool Large = false;

    // Sizes are always recomputed from the parts, so changing a table or removing a child fixes
    // every ancestor's size on the next serialize. A Large atom writes 1, the name and a 64-bit
    // size that counts its 16-byte header: a 100-byte body gives 116.
    QByteArray bytes() const
    {
        QByteArray body = Body;
        if (Container) {
            body.clear();
            for (const TBox &child : Children)
                body += child.bytes();
        }
        if (Large)
            return be32(1) + Name + be64(quint64(16 + body.size())) + body;
        return be32(quint32(8 + body.size())) + Name + body;
    }
};

bool isTestContainer(const QByteArray &AName)
{
    // Only these names are walked into. Every other atom, meta included, stays a leaf whose body
    // is kept byte for byte.
    return QList<QByteArray>{"moov", "trak", "mdia", "minf", "stbl", "udta", "dinf", "edts"}.contains(AName);
}

// The atoms of AData from AFrom to ATo; false when they do not fill it.
bool parseBoxes(const QByteArray &AData, qint64 AFrom, qint64 ATo, QList<TBox> &ABoxes)
{
    // The atoms must tile the range from AFrom to ATo exactly. Any leftover under 8 bytes,
    // impossible size or bad child list makes the whole walk fail.
    for (qint64 pos = AFrom; pos < ATo;) {
        if (ATo - pos < 8)
            return false;
        TBox box;
        quint64 size = qFromBigEndian<quint32>(AData.constData() + pos);
        box.Name = AData.mid(pos + 4, 4);
        qint64 header = 8;
        // A size field of 1 means the real size follows as 64 bits and the header takes 16 bytes.
        if (size == 1) {
            size = qFromBigEndian<quint64>(AData.constData() + pos + 8);
            header = 16;
            box.Large = true;
        } else if (size == 0) {
            size = quint64(ATo - pos);
        }
        // A size smaller than its own header, such as 4, or one that passes the range end is
        // rejected.
        if (size < quint64(header) || size > quint64(ATo - pos))
            return false;
        box.Container = isTestContainer(box.Name);
        if (box.Container) {
            // The children have to fill the parent's body exactly, by the same rules, recursively.
            if (!parseBoxes(AData, pos + header, pos + qint64(size), box.Children))
                return false;
        } else {
            box.Body = AData.mid(pos + header, qint64(size) - header);
        }
        ABoxes.append(box);
        pos += qint64(size);
    }
    return true;
}

QList<TBox> parseFile(const QByteArray &AData)
{
    QList<TBox> boxes;
    // Any file that does not parse gives an empty list. The layout builders then find nothing and
    // return empty data, which the tests stop on with ASSERT_FALSE(isEmpty()).
    return parseBoxes(AData, 0, AData.size(), boxes) ? boxes : QList<TBox>();
}

QByteArray serialize(const QList<TBox> &ABoxes)
{
    QByteArray out;
    for (const TBox &box : ABoxes)
        out += box.bytes();
    return out;
}

void collect(QList<TBox> &ABoxes, const QByteArray &AName, QList<TBox *> &AFound)
{
    // A depth-first, parent-before-child search over the whole tree. The pointers stay valid only
    // while no list in the tree is resized.
    for (TBox &box : ABoxes) {
        if (box.Name == AName)
            AFound.append(&box);
        collect(box.Children, AName, AFound);
    }
}

TBox *topLevel(QList<TBox> &ABoxes, const QByteArray &AName)
{
    // Only the top level is searched, and the first match wins.
    for (TBox &box : ABoxes)
        if (box.Name == AName)
            return &box;
    return nullptr;
}

// The chunk offsets of each track, in track order.
QList<QList<quint64>> chunkOffsets(const QByteArray &AFile)
{
    // Tracks are found at any depth, in file order. For each track, the entries of all its stco
    // and co64 tables are joined into one list.
    QList<TBox> boxes = parseFile(AFile);
    QList<TBox *> tracks;
    collect(boxes, "trak", tracks);
    QList<QList<quint64>> result;
    for (TBox *trak : tracks) {
        QList<TBox *> tables;
        collect(trak->Children, "stco", tables);
        collect(trak->Children, "co64", tables);
        QList<quint64> offsets;
        for (const TBox *table : tables) {
            const bool wide = table->Name == "co64";
            // A table body is a 4-byte version and flags, a 32-bit count at byte 4, then entries
            // from byte 8 of 4 bytes (stco) or 8 bytes (co64). With a count of 2 in stco, the
            // entries are at bytes 8 and 12.
            const quint32 count = qFromBigEndian<quint32>(table->Body.constData() + 4);
            for (quint32 i = 0; i < count; ++i) {
                const char *entry = table->Body.constData() + 8 + i * (wide ? 8 : 4);
                offsets << (wide ? qFromBigEndian<quint64>(entry) : qFromBigEndian<quint32>(entry));
            }
        }
        result << offsets;
    }
    return result;
}

void setChunkOffsets(TBox &ATable, const QList<quint64> &AOffsets)
{
    // The entry width comes from the table's name, so renaming a table to co64 before this call,
    // as withCo64 does, writes 8-byte entries. The first 4 bytes (version and flags) are kept and
    // the count is rewritten.
    const bool wide = ATable.Name == "co64";
    QByteArray body = ATable.Body.left(4) + be32(quint32(AOffsets.size()));
    for (const quint64 offset : AOffsets)
        body += wide ? be64(offset) : be32(quint32(offset));
    ATable.Body = body;
}

// Every chunk offset of the movie moved by ADelta.
void shiftChunks(QList<TBox> &ABoxes, qint64 ADelta)
{
    QList<TBox *> tables;
    collect(ABoxes, "stco", tables);
    collect(ABoxes, "co64", tables);
    for (TBox *table : tables) {
        // Each table is serialized alone and wrapped in a trak atom, so chunkOffsets reads it as a
        // single track. value(0) gives an empty list if that fails.
        const QByteArray one = serialize({*table});
        QList<quint64> offsets = chunkOffsets(atom("trak", one)).value(0);
        for (quint64 &offset : offsets)
            offset += quint64(ADelta);
        setChunkOffsets(*table, offsets);
    }
}

QByteArray mdatBodies(const QByteArray &AFile)
{
    QByteArray bodies;
    // Only top-level mdat bodies are joined. This gives the media bytes wherever they lie, so
    // hashes show that the writer moved the media without changing it.
    for (const TBox &box : parseFile(AFile))
        if (box.Name == "mdat")
            bodies += box.Body;
    return bodies;
}

// A file whose movie atom is behind the media data, made to lead it.
QByteArray moovFirst(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    TBox *moov = topLevel(boxes, "moov");
    // Returns empty unless there is a moov and the file starts with ftyp. The file must have its
    // movie after the media: moving the movie ahead shifts everything behind ftyp by the movie's
    // size.
    if (!moov || boxes.first().Name != "ftyp")
        return {};
    TBox movie = *moov;
    // Changing the offsets never changes the table sizes, so the movie's size is known before the
    // shift. A 2000-byte movie turns a chunk offset of 1000 into 3000.
    shiftChunks(movie.Children, serialize({movie}).size());
    QList<TBox> reordered{boxes.first(), movie};
    // All other top-level atoms keep their order behind the movie.
    for (qsizetype i = 1; i < boxes.size(); ++i)
        if (boxes[i].Name != "moov")
            reordered << boxes[i];
    return serialize(reordered);
}

// Chunk offset tables of 64 bits (in a file whose media data leads).
QByteArray withCo64(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    QList<TBox *> tables;
    collect(boxes, "stco", tables);
    // Every stco becomes a co64 with the same values, 4 bytes longer per entry. No offset is
    // shifted, which is only right when the grown movie lies behind the media.
    for (TBox *table : tables) {
        const QList<quint64> offsets = chunkOffsets(atom("trak", serialize({*table}))).value(0);
        table->Name = "co64";
        setChunkOffsets(*table, offsets);
    }
    return serialize(boxes);
}

// Without the movie's user data (in a file whose media data leads).
QByteArray withoutUdta(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    TBox *moov = topLevel(boxes, "moov");
    if (!moov)
        return {};
    // Only udta atoms directly inside moov are dropped. Any inside the tracks stay.
    moov->Children.removeIf([](const TBox &ABox) { return ABox.Name == "udta"; });
    return serialize(boxes);
}

// The "free" atom ahead of the media data becomes part of a 64-bit header:
// the media stays where it was.
QByteArray withLargeMdat(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    for (qsizetype i = 1; i < boxes.size(); ++i) {
        // Only an empty free atom (8 bytes) right before mdat qualifies. Dropping its 8 bytes
        // while mdat's header grows from 8 to 16 keeps the media body at the same offset, so no
        // chunk offset changes. Without such a pair the result is empty.
        if (boxes[i].Name == "mdat" && boxes[i - 1].Name == "free" && boxes[i - 1].Body.isEmpty()) {
            boxes[i].Large = true;
            boxes.removeAt(i - 1);
            return serialize(boxes);
        }
    }
    return {};
}

// The movie and its user data with 64-bit size fields.
QByteArray withLargeMovie(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    TBox *moov = topLevel(boxes, "moov");
    if (!moov)
        return {};
    // The movie and its direct udta children get 16-byte headers, 8 bytes more each. Children that
    // were already Large stay so.
    moov->Large = true;
    for (TBox &child : moov->Children)
        child.Large = child.Large || child.Name == "udta";
    return serialize(boxes);
}

// The movie atom, last in the file, with a size field of 0 (to the end).
QByteArray withMovieToTheEnd(const QByteArray &AFile)
{
    QList<TBox> boxes = parseFile(AFile);
    // The movie must be the last atom and have a 32-bit header, because the 0 replaces that 32-bit
    // size field.
    if (boxes.isEmpty() || boxes.last().Name != "moov" || boxes.last().Large)
        return {};
    QByteArray data = AFile;
    // The raw bytes are patched rather than re-serialized because bytes() would write the real
    // size back. The movie starts at the file size minus its serialized length.
    data.replace(data.size() - boxes.last().bytes().size(), 4, be32(0));
    return data;
}

// The position of the first AName atom's header in AData (a plain search).
qsizetype findAtom(const QByteArray &AData, const QByteArray &AName)
{
    // A plain byte search that can also hit the name inside another atom's data. A hit at index 4
    // gives 0. No hit, or a hit inside the first 4 bytes, gives -1.
    const qsizetype at = AData.indexOf(AName);
    return at < 4 ? -1 : at - 4;
}

QString mutagenTitle(const QString &AFile)
{
    // The script prints the title item's first value as raw UTF-8, or nothing when the file has no
    // tags or no such item.
    const QString script = QStringLiteral(R"(
import sys
from mutagen.mp4 import MP4
t = MP4(sys.argv[1]).tags
sys.stdout.buffer.write((t or {}).get('\xa9nam', [''])[0].encode('utf-8'))
)");
    const testsupport::ToolResult r = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, AFile});
    // A failed run returns a text carrying python's stderr. That text never equals a title, so the
    // comparing EXPECT shows the error.
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("<mutagen failed: %1>").arg(r.err);
}

// Sample rate and channels of the first audio stream as ffprobe reads them.
QPair<int, int> ffprobeAudio(const QString &AFile)
{
    const testsupport::ToolResult r =
        run(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=sample_rate,channels"), QStringLiteral("-of"),
             QStringLiteral("json"), AFile});
    // A missing stream or output that does not parse gives 0 for both values.
    const QJsonObject stream =
        QJsonDocument::fromJson(r.out).object().value(QStringLiteral("streams")).toArray().at(0).toObject();
    // ffprobe writes sample_rate as a JSON string and channels as a number, so only the rate goes
    // through toString().
    return {stream.value(QStringLiteral("sample_rate")).toString().toInt(),
            stream.value(QStringLiteral("channels")).toInt()};
}

void loadBytes(TM4AFile &AReader, const QByteArray &AData, const QString &AName = QStringLiteral("x.m4a"))
{
    // QBuffer needs a mutable array, so the data is copied. The buffer dies when this returns, so
    // a later MetaAtom call needs a fresh stream over the same bytes. AName decides Version (see
    // VersionFollowsTheExtension).
    QByteArray copy = AData;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    AReader.LoadFromStream(buffer, AName, 0);
}

// A small movie made by hand: one sound track with its sample description
// and chunk offsets, and user data with a meta atom.
struct THandMade {
    // Version 1 writes 64-bit times and duration. Version 0 truncates Duration to 32 bits.
    quint8 MvhdVersion = 0;
    quint32 TimeScale = 1000;
    quint64 Duration = 3000;
    // Entries, EntrySize and ChunkCount are written as given, whatever bytes follow. The defaults
    // match what is there (one 36-byte entry, two offsets), and the damaged-input test raises them
    // past the atom's end.
    quint32 Entries = 1;
    quint32 EntrySize = 36;
    quint32 ChunkCount = 2;
    bool UdtaMeta = true;
    QByteArray UdtaExtra; // behind the meta atom
    QByteArray MoovExtra; // behind the user data

    QByteArray bytes() const
    {
        // The mvhd body: a version byte, 3 flag bytes, then two times, the time scale and the
        // duration, each 32 or 64 bits by version.
        QByteArray mvhdBody = QByteArray(1, char(MvhdVersion)) + QByteArray(3, '\0');
        if (MvhdVersion == 1)
            mvhdBody += be64(0) + be64(0) + be32(TimeScale) + be64(Duration);
        else
            mvhdBody += be32(0) + be32(0) + be32(TimeScale) + be32(quint32(Duration));
        mvhdBody += be32(0x00010000) + be16(0x0100) + QByteArray(70, '\0');
        // The sample entry carries 2 channels and 16-bit samples, and ends with 44100 shifted into
        // the upper 16 bits of a 32-bit word. Its fields add up to 36 bytes, the default
        // EntrySize.
        const QByteArray entry = be32(EntrySize) + "mp4a" + QByteArray(6, '\0') + be16(1) + be16(0) + be16(0) +
                                 be32(0) + be16(2) + be16(16) + be16(0) + be16(0) + be32(44100u << 16);
        const QByteArray stsd = atom("stsd", be32(0) + be32(Entries) + entry);
        // The two offsets 200 and 300 are written whatever ChunkCount says. They are fixed
        // numbers, not taken from the layout.
        const QByteArray stco = atom("stco", be32(0) + be32(ChunkCount) + be32(200) + be32(300));
        const QByteArray hdlr = atom("hdlr", be32(0) + be32(0) + "soun" + QByteArray(13, '\0'));
        const QByteArray trak = atom("trak", atom("mdia", hdlr + atom("minf", atom("stbl", stsd + stco))));
        const QByteArray udta = atom("udta", (UdtaMeta ? metaWithTitle("hand", 0) : QByteArray()) + UdtaExtra);
        // Children go in the order mvhd, trak, udta, MoovExtra. TreeOfLayoutsAndChunkTables relies
        // on the trak being at index 1 and the udta being last.
        const QByteArray moov = atom("moov", atom("mvhd", mvhdBody) + trak + udta + MoovExtra);
        // The mdat atom is 408 bytes: 400 'a' bytes and its 8-byte header. The damaged-input test
        // cuts exactly those 408 bytes off the end.
        return atom("ftyp", "M4A " + be32(0) + "M4A isom") + moov + atom("mdat", QByteArray(400, 'a'));
    }
};

class M4AFileTest : public ::testing::Test
{
protected:
    // Every test writes into FDir, so a directory that could not be made stops the test.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    static bool haveFfmpeg()
    {
        return testsupport::haveTool(QStringLiteral("ffmpeg")) && testsupport::haveTool(QStringLiteral("ffprobe"));
    }

    QString path(const QString &AName) const { return FDir.filePath(AName); }

    QStringList entries() const
    {
        // Hidden files are listed too, and sorted by name, so any temporary file left beside a
        // written file shows up in the entries() comparisons.
        return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // AAC in MP4 made by ffmpeg from a test tone; the movie atom ends the file
    // unless AArgs ask for another layout.
    QByteArray encode(const QString &AName, int ARate = 44100, int AChannels = 2, double ASeconds = 3.2,
                      const QStringList &AArgs = {}) const
    {
        // The file stays in FDir under AName. An encoder failure gives an empty result that
        // callers assert on.
        const QString file = path(AName);
        if (!testsupport::ffmpegEncode(testsupport::tonePcm(ARate, AChannels, ASeconds), ARate, AChannels, file,
                                       QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")} + AArgs))
            return {};
        return readFile(file);
    }

    // Two sound tracks, the movie atom first.
    QByteArray twoTracks() const
    {
        // The two inputs differ in rate, channels and length. They are removed afterwards, but
        // two.m4a stays in FDir, which RandomDamage counts on in its entries() check.
        const QString first = path(QStringLiteral("one.wav")), second = path(QStringLiteral("two.wav"));
        const QString file = path(QStringLiteral("two.m4a"));
        if (!testsupport::writeWav(first, testsupport::tonePcm(44100, 2, 2.5, 1), 44100, 2) ||
            !testsupport::writeWav(second, testsupport::tonePcm(22050, 1, 2.0, 2), 22050, 1))
            return {};
        const QStringList args = QStringList{QStringLiteral("-v"),
                                             QStringLiteral("error"),
                                             QStringLiteral("-y"),
                                             QStringLiteral("-i"),
                                             first,
                                             QStringLiteral("-i"),
                                             second} +
                                 QStringLiteral("-map 0 -map 1 -c:a aac -movflags +faststart").split(QLatin1Char(' ')) +
                                 QStringList{file};
        const testsupport::ToolResult r = run(QStringLiteral("ffmpeg"), args);
        QFile::remove(first);
        QFile::remove(second);
        return r.exitCode == 0 ? readFile(file) : QByteArray();
    }

    // MP4 from our AAC encoder, which keeps room for tags in the user data
    // and, unlike ffmpeg's muxer, writes the real channel count into the
    // sample description.
    QByteArray faacFile(const QString &AName = QStringLiteral("faac.m4a"), int ARate = 44100, int AChannels = 2,
                        double ASeconds = 2.2) const
    {
        // The encoder is taken from the build's Encoders folder. Missing or failing, it gives an
        // empty result, and the tests then skip its cases.
        const QString faac = testsupport::binDir() + QStringLiteral("/Encoders/faac");
        const QString wav = path(QStringLiteral("faac.wav")), file = path(AName);
        if (!QFileInfo(faac).isExecutable() ||
            !testsupport::writeWav(wav, testsupport::tonePcm(ARate, AChannels, ASeconds), ARate, AChannels))
            return {};
        const bool ok = run(faac, {QStringLiteral("-w"), QStringLiteral("-o"), file, wav}).exitCode == 0;
        QFile::remove(wav);
        return ok ? readFile(file) : QByteArray();
    }

    QTemporaryDir FDir;
};

// These empty subclasses only give test groups their own names and share M4AFileTest's fixture.
class M4AFileProperties : public M4AFileTest
{
};
class M4AFileDamaged : public M4AFileTest
{
};
class M4AFileWriter : public M4AFileTest
{
};
class M4AFileCorpus : public M4AFileTest
{
};

} // namespace

// --- properties -----------------------------------------------------------------

TEST_F(M4AFileProperties, MatchFfprobe)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    // ffmpeg's MP4 muxer writes 2 channels into the sample description
    // whatever the stream has: other channel counts come from our encoder.
    const bool haveFaac = QFileInfo(testsupport::binDir() + QStringLiteral("/Encoders/faac")).isExecutable();
    if (!haveFaac)
        std::cout << "mono and six channels are skipped: faac is not in the build's Encoders folder\n";
    struct Case {
        const char *Name;
        std::function<QByteArray()> Make;
    };
    // Each Make writes p.m4a in FDir, and the loop reads the file back from that path, so every
    // case must write that name.
    QList<Case> cases = {
        {"stereo, 44.1 kHz, movie last", [&] { return encode(QStringLiteral("p.m4a"), 44100, 2, 3.2); }},
        {"stereo, 48 kHz, movie first",
         [&] {
             return encode(QStringLiteral("p.m4a"), 48000, 2, 2.7,
                           {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
         }},
        {"a video track before the sound",
         [&] {
             // A 2.2-second black video is the first input and the tone the second, so the video
             // track comes ahead of the sound track.
             const QString wav = path(QStringLiteral("v.wav")), file = path(QStringLiteral("p.m4a"));
             if (!testsupport::writeWav(wav, testsupport::tonePcm(32000, 2, 2.2), 32000, 2))
                 return QByteArray();
             const QStringList args =
                 QStringLiteral("-v error -y -f lavfi -i color=c=black:s=32x32:d=2.2 -i").split(QLatin1Char(' ')) +
                 QStringList{wav} + QStringLiteral("-map 0 -map 1 -c:v mpeg4 -c:a aac -f mp4").split(QLatin1Char(' ')) +
                 QStringList{file};
             const bool ok = run(QStringLiteral("ffmpeg"), args).exitCode == 0;
             return ok ? readFile(file) : QByteArray();
         }},
    };
    if (haveFaac) {
        cases << Case{"mono, 22.05 kHz", [&] { return faacFile(QStringLiteral("p.m4a"), 22050, 1, 2.7); }}
              << Case{"six channels, 48 kHz", [&] { return faacFile(QStringLiteral("p.m4a"), 48000, 6, 4.8); }};
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray data = c.Make();
        ASSERT_FALSE(data.isEmpty());
        const QString file = path(QStringLiteral("p.m4a"));
        TM4AFile reader;
        QFile stream(file);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        // The reader is loaded from the file on disk with its path as the name, so its .m4a
        // extension decides Version.
        reader.LoadFromStream(stream, file, 0);
        ASSERT_TRUE(reader.Exists());
        EXPECT_TRUE(reader.MovieComplete());
        const QPair<int, int> audio = ffprobeAudio(file);
        EXPECT_EQ(int(reader.SampleRate()), audio.first);
        EXPECT_EQ(int(reader.Channels()), audio.second);
        // ffprobe's seconds are rounded half to even, so 3.2 seconds is compared with a Duration
        // of 3.
        EXPECT_EQ(qint64(reader.Duration()), RoundHalfEven(testsupport::ffprobeDuration(file)));
        EXPECT_EQ(reader.BitsPerSample(), 16u);
        EXPECT_EQ(reader.ProfileName(), QStringLiteral("AAC"));
        EXPECT_EQ(reader.Version(), QStringLiteral("AAC"));
        EXPECT_EQ(reader.GetFileType(), QStringLiteral("M4A"));
        const QByteArray mdat = mdatBodies(data);
        // FileSize here equals the mdat bodies plus a single 8-byte header: bodies of 50000 bytes
        // give 50008.
        EXPECT_EQ(reader.FileSize(), mdat.size() + 8);
        const double seconds = double(reader.MVHDAtom().Duration()) / reader.MVHDAtom().TimeScale();
        // The bitrate in kbit/s comes from that size and the mvhd duration: 50008 bytes over 3.2 s
        // gives 50008 × 8 / 3.2 / 1000 = 125.02, rounded to 125.
        EXPECT_EQ(qint64(reader.Bitrate()), RoundHalfEven((mdat.size() + 8) * 8.0 / seconds / 1000.0));
    }
}

TEST_F(M4AFileProperties, VersionFollowsTheExtension)
{
    // The same bytes are loaded each time, so only the name can change Version.
    const QByteArray data = THandMade().bytes();
    // Only the last extension counts, in any case: .m4p and .M4P give the protected name, while
    // "song.m4p.m4a" gives plain AAC.
    const std::pair<const char *, const char *> cases[] = {
        {"song.m4a", "AAC"}, {"song.m4p", "AAC (Protected)"}, {"SONG.M4P", "AAC (Protected)"},
        {"song.mp4", "AAC"}, {"song.m4p.m4a", "AAC"},
    };
    for (const auto &[name, version] : cases) {
        SCOPED_TRACE(name);
        TM4AFile reader;
        loadBytes(reader, data, QString::fromLatin1(name));
        EXPECT_EQ(reader.Version(), QLatin1String(version));
    }
}

TEST_F(M4AFileProperties, TreeOfLayoutsAndChunkTables)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    // The reader lists the same chunk offsets as the independent walk, for
    // 32 and 64-bit tables, and finds the metadata of the movie only.
    const QByteArray base = encode(QStringLiteral("base.m4a"));
    ASSERT_FALSE(base.isEmpty());
    QByteArray trackMetaOnly = THandMade().bytes();
    {
        // The user data with its meta moves into the track.
        QList<TBox> boxes = parseFile(trackMetaOnly);
        TBox *moov = topLevel(boxes, "moov");
        // takeLast removes the udta, the movie's last child. Children[1] is the trak, right after
        // mvhd, so the meta ends up inside the track.
        const TBox udta = moov->Children.takeLast();
        moov->Children[1].Children << udta;
        trackMetaOnly = serialize(boxes);
    }
    struct Case {
        const char *Name;
        QByteArray Data;
        bool Wide, HasMeta, MoovAfterMdat;
    };
    // ffmpeg's default output has the movie last. The moovFirst layouts and the hand-made movie
    // put it ahead of the media.
    const Case cases[] = {
        {"movie last", base, false, true, true},
        {"co64, movie first", moovFirst(withCo64(base)), true, true, false},
        {"64-bit mdat, movie first", withLargeMdat(moovFirst(base)), false, true, false},
        {"no user data", withoutUdta(base), false, false, true},
        {"meta of a track only", trackMetaOnly, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Data.isEmpty());
        TM4AFile reader;
        // SetLoadSTCO(true) makes the reader fill ChunkOffsetAtoms. Without it, the listed offsets
        // could not be compared.
        reader.SetLoadSTCO(true);
        loadBytes(reader, c.Data);
        ASSERT_TRUE(reader.Exists());
        EXPECT_TRUE(reader.MovieComplete());
        EXPECT_EQ(reader.MOOVAtomAppearsAfterMDATAtom(), c.MoovAfterMdat);
        QList<QList<quint64>> listed;
        for (const TM4ASTCOAtom &table : reader.ChunkOffsetAtoms()) {
            EXPECT_EQ(table.Is64Bit(), c.Wide);
            EXPECT_TRUE(table.Complete());
            QList<quint64> offsets;
            for (const TChunkOffset &chunk : table.ChunkOffsets())
                offsets << chunk.Offset;
            listed << offsets;
        }
        // The reader gives one list per table and chunkOffsets one per track. The two agree here
        // because each track in these files has one table.
        EXPECT_EQ(listed, chunkOffsets(c.Data));
        EXPECT_EQ(reader.HasMeta(), c.HasMeta);
        if (c.HasMeta) {
            QByteArray copy = c.Data;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            // MetaAtom reads from the stream it is given, at the offset found while loading, so
            // the stream must hold the same bytes that were loaded.
            const QByteArray meta = reader.MetaAtom(buffer);
            EXPECT_EQ(meta.size(), reader.MetaSize());
            EXPECT_EQ(meta.mid(4, 4), "meta");
            // The meta is the first child of the movie's udta, so 8 bytes before MetaOffset sits
            // the udta header, found at 0.
            EXPECT_EQ(findAtom(c.Data.mid(reader.MetaOffset() - 8), "udta"), 0) << "meta leads the user data";
        } else {
            // A MetaOffset of -1 marks that no meta was found.
            EXPECT_EQ(reader.MetaOffset(), -1);
        }
        // Every atom lies inside its parent and the file.
        for (int i = 0; i < reader.AtomCount(); ++i) {
            const TM4AAtom &a = reader.Atom(i);
            // IDs equal the index, and each atom lies inside its parent's body, or inside the file
            // for top-level atoms.
            EXPECT_EQ(a.ID(), i);
            const TM4AAtom *parent = reader.ParentAtom(a);
            EXPECT_GE(a.Offset(), parent ? parent->BodyOffset() : 0);
            EXPECT_LE(a.EndOffset(), parent ? parent->EndOffset() : c.Data.size());
        }
    }
}

// --- damaged input -----------------------------------------------------------

TEST_F(M4AFileDamaged, ReadsWhatItCanAndNeverCrashes)
{
    const QByteArray good = THandMade().bytes();
    // The bytes ahead of the movie header are the ftyp atom, reused below as ftyp.
    const qsizetype moovAt = findAtom(good, "moov");
    // patched overwrites bytes at AAt past the header of the first atom with that name, found by
    // plain search.
    const auto patched = [&](const QByteArray &AName, qsizetype AAt, const QByteArray &ABytes) {
        QByteArray data = good;
        data.replace(findAtom(data, AName) + AAt, ABytes.size(), ABytes);
        return data;
    };
    // make builds a hand-made movie with one field changed.
    const auto make = [](std::function<void(THandMade &)> AChange) {
        THandMade m;
        AChange(m);
        return m.bytes();
    };
    // Each of the 5000 wraps adds 8 bytes, giving a udta chain 5000 deep around an empty free
    // atom.
    QByteArray nested = atom("free", {});
    for (int i = 0; i < 5000; ++i)
        nested = atom("udta", nested);
    const QByteArray ftyp = good.left(moovAt);
    const QByteArray longMovie = make([](THandMade &m) {
        m.MvhdVersion = 1;
        m.Duration = 5000000000ull;
    });
    // The last 408 bytes (the mdat atom) are swapped for a header of size 0 over the same 400
    // bytes, so the file length does not change.
    const QByteArray mdatToTheEnd = good.left(good.size() - 408) + be32(0) + "mdat" + QByteArray(400, 'a');

    struct Case {
        const char *Name;
        QByteArray Data;
        bool Exists, Complete;
        quint32 Duration, SampleRate;
        bool HasMeta;
    };
    // Duration is the mvhd duration over the time scale: 3000 / 1000 = 3, and 5,000,000,000 / 1000
    // = 5,000,000, which needs version 1's 64-bit field. A time scale of 0 gives 0.
    const Case cases[] = {
        {"the hand-made movie", good, true, true, 3, 44100, true},
        {"empty", {}, false, false, 0, 0, false},
        {"seven bytes", QByteArray::fromHex("00000010667479"), false, false, 0, 0, false},
        {"text", QByteArray("Not a movie at all.\n").repeated(20), false, false, 0, 0, false},
        {"first size below 8", be32(4) + good.mid(4), false, false, 0, 0, false},
        {"first atom past the end", be32(0x7FFFFFFF) + good.mid(4), false, false, 0, 0, false},
        {"first atom of size 0 runs to the end", be32(0) + good.mid(4), true, false, 0, 0, false},
        {"64-bit size cut off", be32(1) + "ftyp" + be32(0), false, false, 0, 0, false},
        {"64-bit size beyond the file", be32(1) + "ftyp" + be64(~0ull) + good, false, false, 0, 0, false},
        {"movie atom cut off", good.left(moovAt + 150), true, false, 0, 0, false},
        {"mvhd version 1", longMovie, true, true, 5000000, 44100, true},
        {"time scale 0", make([](THandMade &m) { m.TimeScale = 0; }), true, true, 0, 44100, true},
        {"sample description count beyond the atom", make([](THandMade &m) { m.Entries = 0xFFFFFFFF; }), true, true, 3,
         44100, true},
        {"sample entry beyond the atom", make([](THandMade &m) { m.EntrySize = 0x7FFFFFF0; }), true, true, 3, 0, true},
        {"chunk count beyond the atom", make([](THandMade &m) { m.ChunkCount = 0x40000000; }), true, true, 3, 44100,
         true},
        {"track runs past the movie", patched("trak", 0, be32(0x10000)), true, false, 3, 0, false},
        {"movie holds 3 bytes of junk at its end", make([](THandMade &m) { m.MoovExtra = "abc"; }), true, false, 3,
         44100, true},
        {"zero-named atom and a zero terminator", make([](THandMade &m) {
             // Four zero bytes inside the udta end its list, and the movie also ends with a
             // 12-byte atom whose name is zeros. Both are accepted without making the movie
             // incomplete.
             m.UdtaExtra = QByteArray(4, '\0');
             m.MoovExtra = be32(12) + QByteArray(4, '\0') + be32(7);
         }),
         true, true, 3, 44100, true},
        {"meta in the movie, not in user data", make([](THandMade &m) {
             m.UdtaMeta = false;
             // A meta directly in the movie, not in user data, is not reported by HasMeta.
             m.MoovExtra = metaWithTitle("mdta", 0);
         }),
         true, true, 3, 44100, false},
        {"user data nested 5000 deep", ftyp + atom("moov", nested), true, false, 0, 0, false},
        {"200000 empty atoms", ftyp + atom("free", {}).repeated(200000) + good.mid(moovAt), true, false, 0, 0, false},
        {"mdat of size 0 at the end", mdatToTheEnd, true, true, 3, 44100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TM4AFile reader;
        reader.SetLoadSTCO(true);
        loadBytes(reader, c.Data);
        EXPECT_EQ(reader.Exists(), c.Exists);
        EXPECT_EQ(reader.MovieComplete(), c.Complete);
        EXPECT_EQ(reader.Duration(), c.Duration);
        EXPECT_EQ(reader.SampleRate(), c.SampleRate);
        EXPECT_EQ(reader.HasMeta(), c.HasMeta);
        // However many atoms the file holds, the reader lists at most kMaxAtoms, as the 200000
        // empty atoms show.
        EXPECT_LE(reader.AtomCount(), TM4AFile::kMaxAtoms);
        for (const TM4ASTCOAtom &table : reader.ChunkOffsetAtoms())
            EXPECT_LE(qint64(table.ChunkOffsets().size()) * 4, table.BodySize());
    }

    // 64-bit durations and the media size of a size-0 mdat.
    TM4AFile reader;
    // The same reader is loaded twice, so the second load must replace all that the first one
    // found.
    loadBytes(reader, longMovie);
    EXPECT_EQ(reader.MVHDAtom().Version(), 1);
    EXPECT_EQ(reader.MVHDAtom().Duration(), 5000000000ull);
    loadBytes(reader, mdatToTheEnd);
    // The size-0 mdat gets its 400 media bytes plus its 8-byte header.
    EXPECT_EQ(reader.FileSize(), 408);
}

TEST_F(M4AFileDamaged, RandomDamage)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    // Bytes changed at random in the movie atom and the file cut anywhere: the
    // reader stays inside the stream, and the writer either refuses with the
    // file unchanged or writes a file whose media data is intact.
    const QByteArray good = twoTracks();
    ASSERT_FALSE(good.isEmpty());
    // Damage lands before the mdat header, so it never touches the media bytes unless a cut
    // removes them.
    const qsizetype moovEnd = findAtom(good, "mdat");
    const QString file = path(QStringLiteral("damaged.m4a"));
    // The fixed seed makes every run change the same bytes.
    QRandomGenerator random(11);
    for (int round = 0; round < 300; ++round) {
        QByteArray data = good;
        // One to five bytes are changed each round.
        for (int k = random.bounded(1, 6); k > 0; --k)
            data[random.bounded(0, int(moovEnd))] = char(random.bounded(256));
        // One round in three also cuts the file at a random length, possibly inside the media or
        // the movie.
        if (random.bounded(3) == 0)
            data.truncate(random.bounded(data.size()));
        TM4AFile reader;
        reader.SetLoadSTCO(true);
        loadBytes(reader, data);
        for (int i = 0; i < reader.AtomCount(); ++i)
            EXPECT_LE(reader.Atom(i).EndOffset(), data.size());
        if (reader.HasMeta()) {
            EXPECT_LE(reader.MetaOffset() + reader.MetaSize(), data.size());
        }
        // The writer runs only on rounds 0, 3, …, 297, which is 100 writes.
        if (round % 3 != 0)
            continue;
        ASSERT_TRUE(writeFile(file, data));
        try {
            // Padding of 64 to 263 bytes varies the meta size. Success must keep the media bytes,
            // and an EVexaAudioFile refusal must leave the file byte for byte unchanged.
            TM4AFile::SaveMetaAtom(file, metaWithTitle("damaged", 64 + random.bounded(200)));
            EXPECT_EQ(sha1(mdatBodies(readFile(file))), sha1(mdatBodies(data)));
        } catch (const EVexaAudioFile &) {
            EXPECT_EQ(sha1(readFile(file)), sha1(data));
        }
        // Only damaged.m4a and the twoTracks output may exist afterwards, so the writer leaves no
        // temporary file, whether it succeeds or refuses.
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("damaged.m4a"), QStringLiteral("two.m4a")}));
    }
}

// --- the writer -------------------------------------------------------------------

TEST_F(M4AFileWriter, ReplacesTheMetaInEveryLayout)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    if (!testsupport::haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    const QByteArray base = encode(QStringLiteral("base.m4a"));
    const QByteArray fast =
        encode(QStringLiteral("fast.m4a"), 44100, 2, 3.2, {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    const QByteArray two = twoTracks();
    ASSERT_FALSE(base.isEmpty());
    ASSERT_FALSE(fast.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    const QByteArray faac = faacFile();
    // A file written once with padding, so that a longer title fits later.
    const QString padded = path(QStringLiteral("padded.m4a"));
    // The padded file is tagged once with 1000 bytes of padding, so later titles can use that
    // room.
    ASSERT_TRUE(writeFile(padded, fast));
    TM4AFile::SaveMetaAtom(padded, metaWithTitle("short", 1000));
    const QByteArray paddedData = readFile(padded);
    TM4AFile paddedReader;
    loadBytes(paddedReader, paddedData);
    // A title that leaves 4 bytes of the old room: too few for a "free" atom.
    const qsizetype fourShort = paddedReader.MetaSize() - 4 - metaWithTitle({}, 0).size();

    struct Case {
        const char *Name;
        QByteArray Data;
        QByteArray Title;
        int Padding;
        bool Fits; // nothing behind the meta moves
    };
    // The non-ASCII title checks that the UTF-8 bytes reach mutagen unchanged.
    const QByteArray umlauts = "Grüße aus dem Test";
    QList<Case> cases = {
        {"movie after the media", base, umlauts, 2048, false},
        {"movie before the media", fast, umlauts, 2048, false},
        {"two tracks", two, umlauts, 2048, false},
        {"co64, movie first", moovFirst(withCo64(base)), umlauts, 2048, false},
        {"co64, movie last", withCo64(base), umlauts, 2048, false},
        {"64-bit mdat size", withLargeMdat(fast), umlauts, 2048, false},
        {"64-bit movie and user data sizes, movie first", moovFirst(withLargeMovie(base)), umlauts, 2048, false},
        {"movie of size 0 at the end", withMovieToTheEnd(base), umlauts, 2048, false},
        {"no user data, movie first", moovFirst(withoutUdta(base)), umlauts, 2048, false},
        {"no user data, movie last", withoutUdta(base), umlauts, 2048, false},
        {"fits the old meta", paddedData, QByteArray(700, 'l'), 2048, true},
        {"shrinks by 4 bytes, movie first", paddedData, QByteArray(fourShort, 's'), 0, false},
    };
    if (faac.isEmpty()) {
        std::cout << "the cases of our faac's room are skipped: faac is not in the build's Encoders folder\n";
    } else {
        cases << Case{"fits the encoder's room", faac, "faac", 4096, true}
              << Case{"outgrows the encoder's room", faac, QByteArray(3000, 'f'), 100, false};
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Data.isEmpty());
        const QString file = path(QStringLiteral("layout.m4a"));
        ASSERT_TRUE(writeFile(file, c.Data));
        // The audio is decoded before the write so the decode afterwards can be compared with it.
        const QByteArray pcm = testsupport::ffmpegDecode(file);
        ASSERT_FALSE(pcm.isEmpty()) << "the fixture decodes";
        const QStringList before = entries();
        const QByteArray newMeta = metaWithTitle(c.Title, c.Padding);

        TM4AFile::SaveMetaAtom(file, newMeta);

        const QByteArray written = readFile(file);
        // The same file names before and after show that no temporary file is left.
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(sha1(mdatBodies(written)), sha1(mdatBodies(c.Data)));
        // Each chunk offset leads to the bytes it led to before.
        const QList<QList<quint64>> oldChunks = chunkOffsets(c.Data), newChunks = chunkOffsets(written);
        ASSERT_EQ(newChunks.size(), oldChunks.size());
        for (qsizetype t = 0; t < oldChunks.size(); ++t) {
            ASSERT_EQ(newChunks[t].size(), oldChunks[t].size()) << "track " << t;
            for (qsizetype i = 0; i < oldChunks[t].size(); ++i)
                EXPECT_EQ(written.mid(qsizetype(newChunks[t][i]), 32), c.Data.mid(qsizetype(oldChunks[t][i]), 32))
                    << "track " << t << ", chunk " << i;
        }
        EXPECT_EQ(testsupport::ffmpegDecode(file), pcm);
        EXPECT_EQ(mutagenTitle(file), QString::fromUtf8(c.Title));

        TM4AFile reader;
        QFile stream(file);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        reader.LoadFromStream(stream, file, 0);
        EXPECT_TRUE(reader.MovieComplete());
        const QByteArray meta = reader.MetaAtom(stream);
        // When the new items fit the old room, the file keeps its length, its offsets and every
        // byte outside the meta.
        if (c.Fits) {
            EXPECT_EQ(written.size(), c.Data.size());
            EXPECT_EQ(newChunks, oldChunks);
            const qsizetype end = reader.MetaOffset() + reader.MetaSize();
            EXPECT_EQ(written.left(reader.MetaOffset()), c.Data.left(reader.MetaOffset()));
            EXPECT_EQ(sha1(written.mid(end)), sha1(c.Data.mid(end)));
            // The items as given, then a "free" atom to the end of the room.
            const qsizetype items = newMeta.size() - c.Padding;
            EXPECT_EQ(meta.mid(8, items - 8), newMeta.mid(8, items - 8));
            EXPECT_EQ(meta.mid(items, 8), be32(quint32(meta.size() - items)) + "free");
        } else {
            // When the meta does not fit, the stored meta equals the given one byte for byte,
            // padding included.
            EXPECT_EQ(meta, newMeta);
        }
    }
}

TEST_F(M4AFileWriter, ClearingLeavesFreeSpaceThatTheNextTagTakes)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    if (!testsupport::haveMutagen())
        GTEST_SKIP() << "python3-mutagen is not installed";
    const QString file = path(QStringLiteral("clear.m4a"));
    ASSERT_FALSE(
        encode(QStringLiteral("clear.m4a"), 44100, 2, 3.2, {QStringLiteral("-movflags"), QStringLiteral("+faststart")})
            .isEmpty());
    // encode wrote clear.m4a at file's path, so this tags the file just made.
    TM4AFile::SaveMetaAtom(file, metaWithTitle("to be cleared", 500));
    const QByteArray tagged = readFile(file);
    TM4AFile reader;
    loadBytes(reader, tagged);
    ASSERT_TRUE(reader.HasMeta());
    const qint64 at = reader.MetaOffset(), size = reader.MetaSize();

    // Clearing renames the meta to free and zeroes its body. Its size field and every other byte
    // stay, so the file keeps its length.
    TM4AFile::FreeMetaAtom(file);
    const QByteArray cleared = readFile(file);
    ASSERT_EQ(cleared.size(), tagged.size());
    EXPECT_EQ(cleared.left(at + 4), tagged.left(at + 4));
    EXPECT_EQ(cleared.mid(at + 4, 4), "free");
    EXPECT_EQ(cleared.mid(at + 8, size - 8), QByteArray(size - 8, '\0'));
    EXPECT_EQ(cleared.mid(at + size), tagged.mid(at + size));
    // With the meta gone, mutagen finds no tags and the script prints nothing.
    EXPECT_EQ(mutagenTitle(file), QString());
    loadBytes(reader, cleared);
    EXPECT_FALSE(reader.HasMeta());

    // Nothing to clear: the file is not rewritten.
    const QDateTime written = QFileInfo(file).lastModified();
    TM4AFile::FreeMetaAtom(file);
    EXPECT_EQ(readFile(file), cleared);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);

    // The free atom that leads the user data hosts the next tag.
    TM4AFile::SaveMetaAtom(file, metaWithTitle("again", 100));
    const QByteArray again = readFile(file);
    EXPECT_EQ(again.size(), cleared.size());
    EXPECT_EQ(again.mid(at + size), cleared.mid(at + size));
    EXPECT_EQ(mutagenTitle(file), QStringLiteral("again"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("clear.m4a")});
}

TEST_F(M4AFileWriter, RefusalsLeaveTheFileAlone)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    const QByteArray fast =
        encode(QStringLiteral("fast.m4a"), 44100, 2, 3.2, {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    ASSERT_FALSE(fast.isEmpty());
    // The encoder output is removed so that only the case files ever appear in FDir.
    QFile::remove(path(QStringLiteral("fast.m4a")));
    const auto patched = [&](const QByteArray &AName, qsizetype AAt, const QByteArray &ABytes) {
        QByteArray data = fast;
        data.replace(findAtom(data, AName) + AAt, ABytes.size(), ABytes);
        return data;
    };
    // These are the 4 bytes of the trak's 32-bit size field, raised by 100000 below to run past
    // the movie.
    const QByteArray trak = fast.mid(findAtom(fast, "trak"), 4);
    // A 300-byte title with 4000 bytes of padding is meant to need more room than the file has, so
    // the writer would have to move data.
    const QByteArray grown = metaWithTitle(QByteArray(300, 'g'), 4000);
    QByteArray fragmented = encode(QStringLiteral("frag.m4a"), 44100, 2, 2.0,
                                   {QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov")});
    QFile::remove(path(QStringLiteral("frag.m4a")));
    // The noise is a fixed byte pattern, the same on every run.
    QByteArray noise(6000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char(i * 37 + 11);

    struct Case {
        const char *Name;
        QByteArray Data; // empty: no file
        QByteArray Meta; // empty: the metadata is cleared
        const char *Message;
    };
    const Case cases[] = {
        {"track runs past the movie", patched("trak", 0, be32(qFromBigEndian<quint32>(trak.constData()) + 100000)),
         grown, "Error writing M4A file"},
        {"movie atom cut off", fast.left(findAtom(fast, "udta")), grown, "Error writing M4A file"},
        {"chunk offset would pass 4 GiB", patched("stco", 16, be32(0xFFFFFFF0)), grown, "chunk offset"},
        {"fragmented file that would move", fragmented, grown, "fragmented"},
        {"not an MP4 file", noise, grown, "Error writing M4A file"},
        {"text file", QByteArray("just some text\n").repeated(50), grown, "Error writing M4A file"},
        {"new metadata is no meta atom", fast, atom("free", QByteArray(20, '\0')), "Error writing M4A file"},
        {"new metadata is cut off", fast, grown.left(grown.size() - 1), "Error writing M4A file"},
        {"missing file", {}, grown, "Cannot read file"},
        {"clearing a damaged movie",
         patched("trak", 0, be32(qFromBigEndian<quint32>(trak.constData()) + 100000)),
         {},
         "Error writing M4A file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = path(QStringLiteral("refused.m4a"));
        // The file is removed first so the "missing file" case really has no file, then rewritten
        // when the case has data.
        QFile::remove(file);
        if (!c.Data.isEmpty()) {
            ASSERT_TRUE(writeFile(file, c.Data));
        }
        const QStringList before = entries();
        try {
            if (c.Meta.isEmpty())
                TM4AFile::FreeMetaAtom(file);
            else
                TM4AFile::SaveMetaAtom(file, c.Meta);
            // A call that returns without throwing is a failure.
            ADD_FAILURE() << "no exception";
        } catch (const EVexaAudioFile &e) {
            // The message must contain the case's text, and the full what() is printed if it does
            // not.
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.what();
        }
        if (!c.Data.isEmpty()) {
            // A refusal must leave the file byte for byte as it was.
            EXPECT_EQ(sha1(readFile(file)), sha1(c.Data));
        }
        EXPECT_EQ(entries(), before);
    }
}

// --- real-world files ----------------------------------------------------------

TEST_F(M4AFileCorpus, LoadAndRewrite)
{
    if (!haveFfmpeg())
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    // The corpus is optional; without it the test is skipped.
    const QString corpus = testsupport::corpusDir();
    if (corpus.isEmpty())
        GTEST_SKIP() << "the shared corpus is not there";
    const QStringList files =
        QDir(corpus + QStringLiteral("/taglib"))
            .entryList({QStringLiteral("*.m4a"), QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "the shared corpus holds no MP4 files";
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readFile(corpus + QStringLiteral("/taglib/") + name);
        TM4AFile reader;
        reader.SetLoadSTCO(true);
        // The real name is passed so its extension decides Version, as it does for the files on
        // disk.
        loadBytes(reader, original, name);
        if (reader.HasMeta()) {
            // Any meta found must lie inside the file.
            EXPECT_LE(reader.MetaOffset() + reader.MetaSize(), original.size());
        }

        // A copy in our folder takes a new tag, or is refused and stays as it was.
        const QString file = path(QStringLiteral("corpus.") + QFileInfo(name).suffix());
        ASSERT_TRUE(writeFile(file, original));
        const QByteArray pcm = testsupport::ffmpegDecode(file);
        try {
            TM4AFile::SaveMetaAtom(file, metaWithTitle("corpus", 256));
            // An accepted write is expected only for a movie the reader found complete.
            EXPECT_TRUE(reader.MovieComplete());
            const QByteArray written = readFile(file);
            EXPECT_EQ(sha1(mdatBodies(written)), sha1(mdatBodies(original)));
            EXPECT_EQ(testsupport::ffmpegDecode(file), pcm);
            // What ffmpeg reads of the original, it reads of the new tag.
            if (testsupport::ffprobeDuration(corpus + QStringLiteral("/taglib/") + name) >= 0) {
                EXPECT_EQ(QJsonDocument::fromJson(testsupport::ffprobeTags(file))
                              .object()
                              .value(QStringLiteral("title"))
                              .toString(),
                          QStringLiteral("corpus"));
            }
        } catch (const EVexaAudioFile &e) {
            // On refusal the copy must be unchanged, and the exception text is printed on
            // mismatch.
            EXPECT_EQ(sha1(readFile(file)), sha1(original)) << e.what();
        }
        QFile::remove(file);
        // Once the copy is removed, FDir must be empty again, so neither the writer nor the
        // decoding left a file behind.
        EXPECT_TRUE(entries().isEmpty());
    }
}
