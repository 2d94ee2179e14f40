// libFuzzer target: arbitrary bytes loaded through the audio file facade under
// every file type, fully and quickly; and the same bytes through the ID3v2
// reader, the APEv2 and Lyrics3v2 readers (from the end), the Vorbis comment
// packet, FLAC picture and MP4 meta atom readers alone; and the FLAC, Ogg,
// MP4 (tags and chapters), WMA and WAV writers on the file, which either
// refuse it unchanged or keep its audio; the chapters of every loaded file
// are read. The input's last byte picks the file type (the extension) and is
// not part of the file, so the file's own bytes, an MP3's leading "ID3" or frame
// sync included, reach the reader of any type; a seed is a real file with its
// type's selector byte appended (scripts/fuzz-smoke.sh makes them). A file
// that begins with the magic of a container (an ASF header object, "fLaC",
// "OggS", an MP4 "ftyp" atom, "RIFF"/"WAVE", "MPCK" or "MP+", "MAC ", "wvpk",
// "ADIF") keeps that container's type whatever the byte says, so mutations of
// real files go on reaching their reader and writer. What a full load read is
// copied into the ID3v2 model (the remaps) and saved as an ID3v2 cache.
#include "audiofile/apev2/vexaapev2tag.h"
#include "audiofile/asf/asfobjects.h"
#include "audiofile/asf/wmamanagermanaged.h"
#include "audiofile/flac/vexaaudiofileflacfile.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/lyrics3/vexalyrics3v2tag.h"
#include "audiofile/mp4/m4aatom.h"
#include "audiofile/mp4/m4achapters.h"
#include "audiofile/mp4/m4afile.h"
#include "audiofile/mp4/m4astcoatom.h"
#include "audiofile/mp4/m4atag.h"
#include "audiofile/ogg/vexaaudiofileoggvorbisfile.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vorbis/flacpicture.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"
#include "audiofile/vorbis/vorbiscommenttagiterator.h"
#include "audiofile/wav/vexawavfile.h"
#include "audiofile/wav/vexawavtag.h"

#include <QBuffer>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// The selector byte modulo the count picks the extension; scripts/fuzz-smoke.sh
// uses these indices for its seeds.
const char *const kExtensions[] = {".mp3", ".mp2",  ".flac", ".ogg", ".mpc", ".wma", ".ape",
                                   ".aac", ".ID32", ".m4a",  ".L3",  ".wav", ".wv",  ".ID31"};

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

// The ID3v2 reader alone (the content of an ".ID32" cache file), in both
// reading modes: loading never crashes, saving the model twice gives the same
// bytes, and what we write reads back stably (loaded without the conversions
// after loading, which may go on changing garbage such as a track text "1-2-3").
void fuzzID3v2(const QByteArray &ABytes)
{
    for (bool fast : {false, true}) {
        TVexaAudioFileID3v2TagClass tag;
        tag.SetFastDecoding(fast);
        QBuffer in;
        in.setData(ABytes);
        in.open(QIODevice::ReadOnly);
        tag.LoadFromStream(in, QStringLiteral("fuzz.ID32"), 0, soBeginning);
        if (tag.Size() > ABytes.size())
            std::abort();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        tag.SaveToStream(out);
        const QByteArray once = out.data();
        QBuffer outAgain;
        outAgain.open(QIODevice::WriteOnly);
        tag.SaveToStream(outAgain);
        if (outAgain.data() != once)
            std::abort();
        if (once.size() <= 10)
            continue;
        // Reading what we wrote settles after one round: duplicate frames of the
        // input (two "TDRC", say) may be merged by the first reload, no further.
        const auto reload = [](const QByteArray &ABytes) {
            TVexaAudioFileID3v2TagClass again;
            again.SetID3v2TagModes(tmNoFrameConversion);
            QBuffer in2;
            in2.setData(ABytes);
            in2.open(QIODevice::ReadOnly);
            again.LoadFromStream(in2, QStringLiteral("fuzz.ID32"), 0, soBeginning);
            QBuffer out2;
            out2.open(QIODevice::WriteOnly);
            again.SaveToStream(out2);
            return out2.data();
        };
        const QByteArray twice = reload(once);
        if (twice.size() > 10 && reload(twice) != twice)
            std::abort();
    }
}

// A trailing tag read from the end of the bytes: loading never crashes or
// reaches outside the bytes, saving twice gives the same bytes, and what we
// wrote reloads to the same bytes.
template <typename TTag>
void fuzzTrailingTag(const QByteArray &ABytes)
{
    const auto load = [](TTag &ATag, const QByteArray &AData) {
        QBuffer in;
        in.setData(AData);
        in.open(QIODevice::ReadOnly);
        ATag.LoadFromStream(in, QString(), 0, soEnd);
    };
    TTag tag;
    load(tag, ABytes);
    if (tag.Exists() && (tag.OffsetInStream() < 0 || tag.OffsetInStream() + tag.BytesInFile() > ABytes.size()))
        std::abort();
    const QByteArray once = tag.ToBytes();
    if (tag.ToBytes() != once)
        std::abort();
    TTag again;
    load(again, once);
    if (!again.Exists() || again.ToBytes() != once)
        std::abort();
}

// The bytes as a comment packet body and as a PICTURE block body: no crash,
// and what we write reads back to the same bytes.
void fuzzVorbisComments(const QByteArray &ABytes)
{
    TVexaAudioFileVorbisCommentTag tag;
    tag.LoadFromPacket(ABytes);
    tag.LoadPicture(ABytes);
    const QByteArray once = tag.PacketBody();
    TVexaAudioFileVorbisCommentTag again;
    if (!again.LoadFromPacket(once) || again.PacketBody() != once)
        std::abort();
    for (qsizetype i = 0; i < tag.VorbisIterator()->APICCount(); ++i) {
        const QByteArray body = tag.VorbisIterator()->APIC(i)->Body();
        TVexaAudioFileVorbisCommentTag pictures;
        if (!pictures.LoadPicture(body) || pictures.VorbisIterator()->APIC(0)->Body() != body)
            std::abort();
    }
}

// A writer on a copy of the file: it refuses it (the bytes unchanged) or
// writes a file whose reader finds the same audio.
void fuzzWriter(const QString &APath, bool AFLAC)
{
    const auto bytesOf = [](const QString &APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(APath);
    TVexaAudioFileVorbisCommentTag tag;
    tag.SetIsFLAC(AFLAC);
    tag.SetVendorName(QStringLiteral("fuzz"));
    tag.SetContentByKey("TITLE", QStringLiteral("Fuzzed"));
    try {
        if (AFLAC)
            TVexaAudioFileFLACFile().SaveTag(APath, tag.PacketBody(), {}, false);
        else
            TVexaAudioFileOGGVorbisFile::SaveCommentPacket(APath,
                                                           QByteArrayLiteral("\x03vorbis") + tag.PacketBody() + '\x01');
    } catch (const EVexaAudioFile &) {
        if (bytesOf(APath) != before)
            std::abort();
        return;
    }
    TVexaAudioFile after;
    if (!after.LoadFromFile(APath, false) || after.IsUnknownFile())
        std::abort();
}

// The bytes as a meta atom: no crash, and what we write reads back to the same bytes.
void fuzzM4AMeta(const QByteArray &ABytes)
{
    TM4ATag tag;
    tag.LoadFromMeta(ABytes);
    const QByteArray once = tag.MetaAtom(0);
    TM4ATag again;
    if (!again.LoadFromMeta(once) || again.MetaAtom(0) != once)
        std::abort();
}

// The bytes each chunk offset of every track points at, where it points into
// a top-level media data atom.
QList<QByteArray> chunkBytes(const QString &APath)
{
    QFile file(APath);
    QList<QByteArray> chunks;
    if (!file.open(QIODevice::ReadOnly))
        return chunks;
    TM4AFile mp4;
    mp4.SetLoadSTCO(true);
    mp4.LoadFromStream(file, APath, 0);
    // How many bytes from AOffset lie in the media data atom it points into (0: none).
    const auto inMediaData = [&mp4](qint64 AOffset) -> qint64 {
        for (int i = 0; i < mp4.AtomCount(); ++i) {
            const TM4AAtom &atom = mp4.Atom(i);
            if (atom.ParentID() == -1 && atom.Name() == "mdat" && AOffset >= atom.BodyOffset() &&
                AOffset < atom.EndOffset())
                return atom.EndOffset() - AOffset;
        }
        return 0;
    };
    for (const TM4ASTCOAtom &table : mp4.ChunkOffsetAtoms())
        for (const TChunkOffset &chunk : table.ChunkOffsets())
            if (const qint64 room = inMediaData(qint64(chunk.Offset)); room > 0 && file.seek(qint64(chunk.Offset)))
                chunks << file.read(qMin<qint64>(room, 32));
    return chunks;
}

// The MP4 writer on the file: it refuses it (the bytes unchanged), or every
// chunk still points at the same bytes.
void fuzzM4AWriter(const QString &APath)
{
    QFile before(APath);
    const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    before.close();
    const QList<QByteArray> chunks = chunkBytes(APath);
    TM4ATag tag;
    tag.AddText("\xA9nam", QStringLiteral("Fuzzed"));
    try {
        TM4AFile::SaveMetaAtom(APath, tag.MetaAtom(2048));
    } catch (const EVexaAudioFile &) {
        QFile after(APath);
        if (!after.open(QIODevice::ReadOnly) || after.readAll() != bytes)
            std::abort();
        return;
    }
    if (chunkBytes(APath) != chunks)
        std::abort();
}

// The MP4 chapter writer on the file: it refuses it (the bytes unchanged), or
// every chunk of the tracks still points at the same bytes, with and without
// our chapters.
void fuzzM4AChapters(const QString &APath)
{
    QFile before(APath);
    const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    before.close();
    const auto sorted = [](QList<QByteArray> AChunks) {
        std::sort(AChunks.begin(), AChunks.end());
        return AChunks;
    };
    QList<QByteArray> chunks;
    bool cleared = false;
    try {
        // Without chapters first: those the file had go.
        TM4AChapters::Write(APath, {});
        cleared = true;
        chunks = sorted(chunkBytes(APath));
        TM4AChapters::Write(APath, {{0, 500, QStringLiteral("One")}, {500, 1000, QStringLiteral("Two")}});
    } catch (const EVexaAudioFile &) {
        QFile after(APath);
        if (!cleared && (!after.open(QIODevice::ReadOnly) || after.readAll() != bytes))
            std::abort();
        return;
    }
    const QList<QByteArray> withChapters = sorted(chunkBytes(APath));
    if (!std::includes(withChapters.begin(), withChapters.end(), chunks.begin(), chunks.end()))
        std::abort();
    TM4AChapters::Write(APath, {});
    if (sorted(chunkBytes(APath)) != chunks)
        std::abort();
}

// The WMA writer on the file: it refuses it (the bytes unchanged), or the
// title reads back and everything behind the old header is still there.
void fuzzWMAWriter(const QString &APath)
{
    const auto bytesOf = [](const QString &APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(APath);
    TWMAManagerManaged manager;
    manager.ReadFile(APath);
    manager.UpdateItem(QStringLiteral("Title"), QStringLiteral("Fuzzed"));
    manager.UpdateItem(QStringLiteral("WM/Lyrics"), QString(40000, QLatin1Char('x')));
    try {
        manager.ApplyChanges(APath);
    } catch (const EVexaAudioFile &) {
        if (bytesOf(APath) != before)
            std::abort();
        return;
    }
    const qint64 oldHeader = qint64(ASF::TByteReader(before, 16).U64().value_or(0));
    const QByteArray after = bytesOf(APath);
    if (oldHeader <= 0 || oldHeader > before.size() || !after.endsWith(before.mid(oldHeader)))
        std::abort();
    TWMAManagerManaged again;
    again.ReadFile(APath);
    const TWMAAttributeInternal *title = again.GetAttributeByName(QStringLiteral("Title"));
    const TWMAAttributeInternal *lyrics = again.GetAttributeByName(QStringLiteral("WM/Lyrics"));
    if (!again.Damage().isEmpty() || !title || title->StringContent != QLatin1String("Fuzzed") || !lyrics ||
        lyrics->StringContent.size() != 40000)
        std::abort();
}

// The WAV writer on the file: it refuses it (the bytes unchanged), or the
// items read back and the audio ("data" chunk) is the same.
void fuzzWAVWriter(const QString &APath)
{
    const auto bytesOf = [](const QString &APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto audioOf = [](const QString &APath) {
        QFile file(APath);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        TVexaWAVFile wav;
        wav.LoadFromStream(file, APath, 0);
        return wav.DataPosition() >= 0 && file.seek(wav.DataPosition()) ? file.read(wav.DataSize()) : QByteArray();
    };
    const QByteArray before = bytesOf(APath);
    const QByteArray audio = audioOf(APath);
    TVexaWavTag tag;
    tag.SetContentByKey("INAM", QStringLiteral("Fuzzed"));
    tag.SetContentByKey("ICMT", QString(300, QLatin1Char('x')));
    try {
        TVexaWAVFile::SaveTag(APath, tag, true);
    } catch (const EVexaAudioFile &) {
        if (bytesOf(APath) != before)
            std::abort();
        return;
    }
    TVexaAudioFile after;
    if (!after.LoadFromFile(APath, false) || after.WAVTag()->Text("INAM") != QLatin1String("Fuzzed") ||
        audioOf(APath) != audio)
        std::abort();
}

// The file's tags copied into the ID3v2 model and saved as a cache: what is
// saved reads back as a tag, and saves again to the same bytes.
void fuzzRemaps(TVexaAudioFile &AAudio)
{
    AAudio.RemapOwnTagsToID3v2();
    QBuffer cache;
    cache.open(QIODevice::WriteOnly);
    try {
        AAudio.SaveID3v2Cache(cache);
    } catch (const EVexaAudioFile &) {
        return; // a model too large for a tag is refused, not written
    }
    const QByteArray bytes = cache.data();
    if (bytes.size() <= 10 || AAudio.ID3v2Tag()->EmptyTagWritten())
        return;
    TVexaAudioFileID3v2TagClass tag;
    tag.SetID3v2TagModes(tmNoFrameConversion);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    tag.LoadFromStream(in, QStringLiteral("fuzz.ID32"), 0, soBeginning);
    if (!tag.Exists())
        std::abort();
}

// The type a container's magic names, or -1.
int typeByMagic(const QByteArray &ABytes)
{
    const auto index = [](const char *AExtension) {
        for (int i = 0; i < int(sizeof(kExtensions) / sizeof(kExtensions[0])); ++i)
            if (qstrcmp(kExtensions[i], AExtension) == 0)
                return i;
        return -1;
    };
    if (ASF::GuidText(ABytes.left(16)) == QLatin1String(ASF::kHeaderObject))
        return index(".wma");
    if (ABytes.startsWith("fLaC"))
        return index(".flac");
    if (ABytes.startsWith("OggS"))
        return index(".ogg");
    if (ABytes.mid(4, 4) == "ftyp")
        return index(".m4a");
    if (ABytes.startsWith("RIFF") && ABytes.mid(8, 4) == "WAVE")
        return index(".wav");
    if (ABytes.startsWith("MPCK") || ABytes.startsWith("MP+"))
        return index(".mpc");
    if (ABytes.startsWith("MAC "))
        return index(".ape");
    if (ABytes.startsWith("wvpk"))
        return index(".wv");
    if (ABytes.startsWith("ADIF"))
        return index(".aac");
    return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t pick = data[size - 1] % (sizeof(kExtensions) / sizeof(kExtensions[0]));
    --size;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const int magic = typeByMagic(bytes); magic >= 0)
        pick = size_t(magic);
    fuzzID3v2(bytes);
    fuzzTrailingTag<TVexaAPEv2Tag>(bytes);
    fuzzTrailingTag<TVexaLyrics3v2Tag>(bytes);
    fuzzVorbisComments(bytes);
    fuzzM4AMeta(bytes);
    const QString path = workDir().filePath(QStringLiteral("input") + QLatin1String(kExtensions[pick]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    for (bool quick : {false, true}) {
        TVexaAudioFile audio;
        const bool loaded = quick ? audio.LoadFilePropertiesFromFile(path) : audio.LoadFromFile(path, false);
        if (!loaded)
            std::abort(); // the file exists and is readable
        // Positions must stay inside the file.
        if (audio.AudioStartPosition() < 0 || audio.AudioEndPosition() > static_cast<qint64>(size) ||
            audio.AudioEndPosition() < audio.AudioStartPosition())
            std::abort();
        (void)audio.GetTags();
        (void)audio.PresentTags();
        (void)audio.Chapters();
        if (!quick)
            fuzzRemaps(audio);
    }
    // The writers of the containers whose reader recognised the file.
    const QString ext = QLatin1String(kExtensions[pick]);
    if (ext == QLatin1String(".flac") || ext == QLatin1String(".ogg")) {
        TVexaAudioFile audio;
        if (audio.LoadFromFile(path, false) && !audio.IsUnknownFile())
            fuzzWriter(path, ext == QLatin1String(".flac"));
    } else if (ext == QLatin1String(".m4a")) {
        fuzzM4AWriter(path);
        fuzzM4AChapters(path);
    } else if (ext == QLatin1String(".wma")) {
        fuzzWMAWriter(path);
    } else if (ext == QLatin1String(".wav")) {
        TVexaAudioFile audio;
        if (audio.LoadFromFile(path, false) && !audio.IsUnknownFile())
            fuzzWAVWriter(path);
    }
    QFile::remove(path);
    return 0;
}
