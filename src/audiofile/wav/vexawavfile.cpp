/*
 * Reads the format, the INFO list and the data position of a RIFF WAVE file, and rewrites the file
 * with a new INFO list. LoadFromStream walks the chunks once, remembering the first fmt chunk, the
 * first INFO LIST and the first data chunk; LoadOwnTag then hands the INFO position to a
 * TVexaWavTag. SaveTag and DeleteTag both go through Rewrite. Rewrite builds the new RIFF chunk as
 * a list of in-memory pieces and old-file ranges, checks its size, and writes it through
 * QSaveFile, so the original file stays untouched until the commit.
 */
#include "vexawavfile.h"

#include "audiofile/containerrewrite.h"
#include "audiofile/lebytereader.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "vexawavtag.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <functional>

namespace {

constexpr qint64 kRIFFHeaderSize = 12;
constexpr qint64 kChunkHeaderSize = 8;
// The largest value that the 32-bit RIFF size field can hold.
constexpr qint64 kMaxRIFFSize = 0xFFFFFFFFll;

TContainerRewrite rewriteOf(const QString &AFilename)
{
    return TContainerRewrite(AFilename, QStringLiteral("WAV"));
}

// One chunk of the RIFF chunk: its ID, where its header begins, its size
// field, and where the next chunk begins (behind a pad byte when there is one).
struct TChunk {
    QByteArray ID;
    qint64 Offset = 0;
    quint32 Size = 0;
    qint64 Next = 0;
};

// Calls AVisit for each chunk from position 12 to AEnd (the end of the RIFF
// chunk, at most the end of the stream); false stops. The body of a chunk
// running past the end is cut there.
void walkChunks(QIODevice &AStream, qint64 AEnd, const std::function<bool(const TChunk &)> &AVisit)
{
    // Chunks begin after "RIFF", the size field and "WAVE".
    qint64 pos = kRIFFHeaderSize;
    // The walk stops when fewer than 8 bytes remain before AEnd, so a trailing fragment too short
    // for a header is never visited. Because Next is at least pos + 8, every step advances.
    while (AEnd - pos >= kChunkHeaderSize && AStream.seek(pos)) {
        const QByteArray header = AStream.read(kChunkHeaderSize);
        if (header.size() < kChunkHeaderSize)
            return;
        TLEByteReader reader(header);
        TChunk chunk;
        chunk.ID = *reader.Bytes(4);
        chunk.Offset = pos;
        chunk.Size = *reader.U32();
        // Next is clamped to AEnd. For example, a chunk at 100 that claims 1000 bytes, in a RIFF
        // chunk ending at 500, gets Next 500.
        chunk.Next = std::min(pos + kChunkHeaderSize + qint64(chunk.Size), AEnd);
        // An odd size is followed by a pad byte, which some writers leave out:
        // a chunk ID never begins with a zero byte.
        if (chunk.Size & 1 && chunk.Next < AEnd && AStream.seek(chunk.Next) && AStream.read(1) == QByteArray(1, '\0'))
            ++chunk.Next;
        if (!AVisit(chunk))
            return;
        pos = chunk.Next;
    }
}

// The end of the RIFF chunk as the stream holds it.
qint64 riffEnd(quint32 ARIFFSize, qint64 AStreamSize)
{
    // Streamed files leave the size at 0 or all bits set.
    if (ARIFFSize == 0 || ARIFFSize == 0xFFFFFFFFu)
        return AStreamSize;
    // A RIFF size of 1000 gives an end of 1008, because the 8-byte "RIFF" header lies outside the
    // counted size. The end is cut to the stream size when the stream is shorter.
    return std::min(qint64(ARIFFSize) + kChunkHeaderSize, AStreamSize);
}

bool isInfoList(QIODevice &AStream, const TChunk &AChunk)
{
    // The list type "INFO" is compared ignoring case, and the chunk needs at least 4 body bytes to
    // hold it.
    return AChunk.ID == "LIST" && AChunk.Size >= 4 && AStream.seek(AChunk.Offset + kChunkHeaderSize) &&
           AStream.read(4).toUpper() == "INFO";
}

} // namespace

QString TVexaWAVFile::CompressionText(quint16 ACode)
{
    // Only these codes get a name; any other gives "Unknown".
    switch (ACode) {
    case 1:
        return QStringLiteral("PCM/uncompressed");
    case 2:
        return QStringLiteral("Microsoft ADPCM");
    case 6:
        return QStringLiteral("ITU G.711 a-law");
    case 7:
        return QStringLiteral("ITU G.711 mu-law");
    case 17:
        return QStringLiteral("IMA ADPCM");
    case 20:
        return QStringLiteral("ITU G.723 ADPCM (Yamaha)");
    case 49:
        return QStringLiteral("GSM 6.10");
    case 64:
        return QStringLiteral("ITU G.721 ADPCM");
    case 80:
        return QStringLiteral("MPEG");
    case 0xFFFF:
        return QStringLiteral("Experimental");
    default:
        return QStringLiteral("Unknown");
    }
}

void TVexaWAVFile::Reset()
{
    ResetCommonProperties();
    FWaveFmtHeader = {};
    FRIFFSize = 0;
    FLISTPosition = 0;
    FLISTSize = 0;
    // -1 lets the walk's first-data test tell that no data chunk has been seen yet.
    FDataPosition = -1;
    FDataSize = 0;
}

void TVexaWAVFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    Reset();
    // On a failed seek or a head that is not RIFF WAVE, the properties stay reset and FExists is
    // not set here.
    if (!AStream.seek(0))
        return;
    const QByteArray head = AStream.read(kRIFFHeaderSize);
    if (head.size() < kRIFFHeaderSize || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return;
    FRIFFSize = *TLEByteReader(head, 4).U32();
    const qint64 end = riffEnd(FRIFFSize, AStream.size());
    bool format = false;
    walkChunks(AStream, end, [&](const TChunk &AChunk) {
        const qint64 body = AChunk.Offset + kChunkHeaderSize;
        // Only the first 16 bytes of the first fmt chunk with 16 or more bytes are read. The ID is
        // compared lower-cased, and later fmt chunks are ignored.
        if (AChunk.ID.toLower() == "fmt " && !format && AChunk.Size >= 16 && AStream.seek(body)) {
            const QByteArray bytes = AStream.read(16);
            TLEByteReader reader(bytes);
            if (bytes.size() == 16) {
                FWaveFmtHeader.CompressionCode = *reader.U16();
                FWaveFmtHeader.NumberOfChannels = *reader.U16();
                FWaveFmtHeader.SampleRate = *reader.U32();
                FWaveFmtHeader.AverageBytesPerSecond = *reader.U32();
                FWaveFmtHeader.BlockAlign = *reader.U16();
                FWaveFmtHeader.SignificantBytesperSample = *reader.U16();
                format = true;
            }
        } else if (FLISTPosition == 0 && isInfoList(AStream, AChunk)) {
            // The 4-byte "INFO" type is skipped, so the tag starts at its first item. FLISTSize is
            // still the chunk's size, which includes those 4 bytes.
            FLISTPosition = body + 4;
            FLISTSize = AChunk.Size;
        } else if (AChunk.ID == "data" && FDataPosition < 0) {
            FDataPosition = body;
            // A data chunk whose size runs past the end is cut to what the RIFF chunk holds, as in
            // streamed files whose size field is 0xFFFFFFFF.
            FDataSize = std::min(qint64(AChunk.Size), std::max<qint64>(0, end - body));
        }
        return true;
    });
    FVersion = QStringLiteral("WAVE format");
    // Channel counts above 255 are capped to fit the 8-bit field.
    FChannels = quint8(std::min<quint16>(FWaveFmtHeader.NumberOfChannels, 255));
    FBitsPerSample = FWaveFmtHeader.SignificantBytesperSample;
    FFileSize = AStream.size();
    // For example, 176400 bytes per second gives 1411.2 kbit/s before rounding.
    FBitrate = RoundedUnits(FWaveFmtHeader.AverageBytesPerSecond * 8.0 / 1000);
    // A zero byte rate leaves the duration as reset, which avoids a division by zero.
    if (FWaveFmtHeader.AverageBytesPerSecond > 0)
        FDuration = RoundedUnits(double(FDataSize) / FWaveFmtHeader.AverageBytesPerSecond);
    FSampleRate = FWaveFmtHeader.SampleRate;
    FProfileName = CompressionText(FWaveFmtHeader.CompressionCode);
    FExists = true;
}

void TVexaWAVFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    auto *tag = dynamic_cast<TVexaWavTag *>(&ATag);
    // Any other tag type goes to the base class loader.
    if (!tag)
        return TVexaAbstractFile::LoadOwnTag(ATag, AStream);
    tag->Clear();
    // Without an INFO list, the tag stays cleared.
    if (!FExists || FLISTPosition == 0)
        return;
    tag->SetLISTSize(FLISTSize);
    tag->LoadFromStream(AStream, FFileName, FLISTPosition, soBeginning);
}

void TVexaWAVFile::SaveTag(const QString &AFilename, const TVexaWavTag &AWAVTag, bool AModifyTime)
{
    const QByteArray items = AWAVTag.ItemBytes();
    // An empty item list removes the INFO list, exactly as DeleteTag does.
    Rewrite(AFilename, items.isEmpty() ? nullptr : &items, AModifyTime);
}

void TVexaWAVFile::DeleteTag(const QString &AFilename, bool AModifyTime)
{
    Rewrite(AFilename, nullptr, AModifyTime);
}

void TVexaWAVFile::Rewrite(const QString &AFilename, const QByteArray *AItems, bool AModifyTime)
{
    const TContainerRewrite rewrite = rewriteOf(AFilename);
    QFile source(AFilename);
    if (FileGuards::IsSpecialFile(AFilename))
        rewrite.FailRead(QStringLiteral("not a regular file"));
    if (!source.open(QIODevice::ReadOnly))
        rewrite.FailRead(source.errorString());
    const QByteArray head = source.read(kRIFFHeaderSize);
    if (head.size() < kRIFFHeaderSize || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        rewrite.FailWrite(QStringLiteral("the file is no RIFF WAVE file"));
    // The same end rule as in loading is used, so the walk sees the same chunks.
    const qint64 end = riffEnd(*TLEByteReader(head, 4).U32(), source.size());

    // The new RIFF chunk as pieces: bytes in memory or ranges of the old file.
    struct TPiece {
        QByteArray Bytes;
        qint64 From = 0;
        qint64 Count = 0;
    };
    QList<TPiece> pieces;
    // size counts the whole new RIFF chunk, including its 12-byte head; the RIFF size field is
    // this minus 8.
    qint64 size = kRIFFHeaderSize;
    const auto add = [&](const TPiece &APiece) {
        pieces << APiece;
        size += APiece.Bytes.size() + APiece.Count;
    };
    // The chunk size counts "INFO" plus the items. When deleting, the list is empty, so adding it
    // contributes no bytes.
    const QByteArray list =
        AItems ? QByteArray("LIST") + LE32(quint32(AItems->size() + 4)) + "INFO" + *AItems : QByteArray();
    bool placed = false;
    bool damaged = false;
    qint64 walked = kRIFFHeaderSize;
    walkChunks(source, end, [&](const TChunk &AChunk) {
        walked = AChunk.Next;
        const qint64 body = AChunk.Offset + kChunkHeaderSize;
        // The new list takes the place of the first INFO list. Any later INFO list is dropped,
        // because placed is already set.
        if (isInfoList(source, AChunk)) {
            if (!placed)
                add({list, 0, 0});
            placed = true;
        } else if (body + qint64(AChunk.Size) <= end) {
            // A chunk that fits inside the RIFF chunk is copied as found, including any pad byte
            // the walk accepted.
            add({{}, AChunk.Offset, AChunk.Next - AChunk.Offset});
        } else if (AChunk.ID == "data") {
            // A streamed data chunk runs to the end: it gets its true size.
            const qint64 bytes = AChunk.Next - body;
            // For example, a header claiming 0xFFFFFFFF with 5000 bytes left gets the size 5000.
            // The size is capped at the 32-bit maximum.
            add({QByteArray("data") + LE32(quint32(std::min(bytes, kMaxRIFFSize))), 0, 0});
            add({{}, body, bytes});
            // An odd body gets the pad byte that RIFF requires.
            if (bytes & 1)
                add({QByteArray(1, '\0'), 0, 0});
        } else {
            // Any other chunk that overruns stops the walk, and the rewrite fails before anything
            // has been written.
            damaged = true;
            return false;
        }
        return true;
    });
    if (damaged)
        rewrite.FailWrite(QStringLiteral("a chunk runs past the end of the file"));
    // Bytes too short for a chunk at the end of the RIFF chunk: its size
    // field does not match its chunks (it may end inside one).
    if (walked < end)
        rewrite.FailWrite(QStringLiteral("the RIFF size does not match the chunks of the file"));
    // When the file has no INFO list, the new list goes at the end of the RIFF chunk.
    if (!placed)
        add({list, 0, 0});
    // size - 8 is the value the RIFF size field would have to hold.
    if (size - kChunkHeaderSize > kMaxRIFFSize)
        rewrite.FailWrite(QStringLiteral("the file would pass the 4 GiB a RIFF file can hold"));

    // The old modification time is read before writing, so it can be restored afterwards.
    const QDateTime modified = QFileInfo(AFilename).lastModified();
    QSaveFile target(AFilename);
    // With the fallback off, a folder where no temporary file can be made makes open fail, instead
    // of overwriting the file in place.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        rewrite.FailWrite(target.errorString());
    rewrite.Write(target, QByteArray("RIFF") + LE32(quint32(size - kChunkHeaderSize)) + "WAVE");
    for (const TPiece &piece : std::as_const(pieces)) {
        rewrite.Write(target, piece.Bytes);
        rewrite.CopyRange(source, target, piece.From, piece.Count);
    }
    // What follows the RIFF chunk.
    rewrite.CopyRange(source, target, end, source.size() - end);
    source.close();
    // The file is replaced only now, after the source has been closed.
    if (!target.commit())
        rewrite.FailWrite(FileGuards::DeviceErrorText(target));
    if (!AModifyTime) {
        QFile written(AFilename);
        // Restoring the time is best effort: a failed open is ignored and the tag stays written.
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}
