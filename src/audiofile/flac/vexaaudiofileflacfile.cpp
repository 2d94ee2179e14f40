/*
 * Reads a FLAC stream and rewrites its metadata. LoadFromStream checks the "fLaC" marker, decodes
 * STREAMINFO into sample rate, channels, bit depth, sample count, duration and bitrate, then
 * WalkBlocks records where the comment, picture, padding and other blocks lie and where the audio
 * frames begin. LoadOwnTag relies on those recorded positions, so it must follow a load. SaveTag
 * loads a fresh instance from the file itself. It then writes a new block list through QSaveFile,
 * copying STREAMINFO, the other blocks and the audio frames as byte ranges from the old file.
 */
#include "vexaaudiofileflacfile.h"

#include "audiofile/containerrewrite.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {

// The errors and block copies of this format's writer.
TContainerRewrite rewriteOf(const QString &AFilename)
{
    return TContainerRewrite(AFilename, QStringLiteral("FLAC"));
}

// Four marker bytes plus the array's terminating NUL; kMarkerSize leaves out the NUL, so the
// marker written by SaveTag is exactly 4 bytes.
constexpr char kMarker[] = "fLaC";
constexpr qint64 kMarkerSize = 4;
constexpr qint64 kBlockHeaderSize = 4;
// An ID3v1 tag occupies a fixed 128 bytes at the very end of a file.
constexpr qint64 kID3v1Size = 128;

struct TBlockHeader {
    bool Last = false;
    quint8 Type = 0;
    quint32 Length = 0;
};

quint8 byteAt(const QByteArray &AData, qsizetype AIndex)
{
    return static_cast<quint8>(AData.at(AIndex));
}

// The caller must supply 4 readable bytes at AIndex. Top bit of the first byte is the last-block
// flag, its low 7 bits are the type, and the next three bytes are a big-endian 24-bit length. For
// example, 0x84 0x00 0x01 0x2C gives Last true, Type 4 (VORBIS_COMMENT) and Length 300.
TBlockHeader decodeBlockHeader(const QByteArray &AData, qsizetype AIndex)
{
    TBlockHeader header;
    header.Last = (byteAt(AData, AIndex) & 0x80) != 0;
    header.Type = byteAt(AData, AIndex) & 0x7F;
    header.Length = (quint32(byteAt(AData, AIndex + 1)) << 16) | (quint32(byteAt(AData, AIndex + 2)) << 8) |
                    quint32(byteAt(AData, AIndex + 3));
    return header;
}

QByteArray encodeBlockHeader(quint8 AType, bool ALast, quint32 ALength)
{
    QByteArray header(4, '\0');
    // A length above 24 bits would lose its high bits here, which is why SaveTag checks in-memory
    // bodies against kMaxBlockLength before writing.
    header[0] = static_cast<char>((AType & 0x7F) | (ALast ? 0x80 : 0));
    header[1] = static_cast<char>((ALength >> 16) & 0xFF);
    header[2] = static_cast<char>((ALength >> 8) & 0xFF);
    header[3] = static_cast<char>(ALength & 0xFF);
    return header;
}

// Little-endian, the byte order of Vorbis comment length fields: bytes 0x0A 0x00 0x00 0x00 read as
// 10.
quint32 le32At(const QByteArray &AData, qsizetype AIndex)
{
    return quint32(byteAt(AData, AIndex)) | (quint32(byteAt(AData, AIndex + 1)) << 8) |
           (quint32(byteAt(AData, AIndex + 2)) << 16) | (quint32(byteAt(AData, AIndex + 3)) << 24);
}

QByteArray le32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
    return bytes;
}

// Where the comments of a VORBIS_COMMENT body begin (behind the vendor string);
// -1 unless the vendor and every comment length stay inside the body.
qsizetype commentListStart(const QByteArray &ABody)
{
    // The body needs at least the vendor length field and the comment count field, 4 bytes each.
    if (ABody.size() < 8)
        return -1;
    const quint32 vendorLength = le32At(ABody, 0);
    // Comparing against size - 8 also keeps the count field after the vendor inside the body, and
    // the 64-bit comparison cannot overflow. For example, with size 20 and vendor 12, start is 16
    // and the count occupies bytes 16 to 19.
    if (vendorLength > quint64(ABody.size() - 8))
        return -1;
    const qsizetype start = 4 + qsizetype(vendorLength);
    const quint32 count = le32At(ABody, start);
    qsizetype p = start + 4;
    // Each comment needs its 4-byte length field and its text inside the body, so a large count on
    // a short body fails within a few steps. Bytes after the last comment are not rejected.
    for (quint32 i = 0; i < count; ++i) {
        if (ABody.size() - p < 4)
            return -1;
        const quint32 length = le32At(ABody, p);
        p += 4;
        if (length > quint64(ABody.size() - p))
            return -1;
        p += length;
    }
    // The returned position is that of the count field, so SaveTag's mid(commentsStart) takes the
    // count together with all comments.
    return start;
}

quint32 clampToU32(qint64 AValue)
{
    // Negative values become 0, and values above 4294967295 become that maximum.
    return static_cast<quint32>(std::clamp<qint64>(AValue, 0, std::numeric_limits<quint32>::max()));
}

// One block of the new metadata: its bytes in memory, or a block of the old
// file copied as it stands.
struct TNewBlock {
    quint8 Type = 0;
    QByteArray Body;
    // -1 means Body holds the bytes to write. Otherwise this is a body position in the old file,
    // and SourceLength bytes are copied from it.
    qint64 SourceOffset = -1;
    quint32 SourceLength = 0;
    quint32 Length() const { return SourceOffset >= 0 ? SourceLength : quint32(Body.size()); }
};
} // namespace

// Called first by LoadFromStream, so a reused object keeps no block positions from an earlier
// stream.
void TVexaAudioFileFLACFile::ResetProperties()
{
    ResetCommonProperties();
    FHeaderFound = false;
    FMetadataDamaged = false;
    FSamples = 0;
    FVorbisCommentsOffset = -1;
    FVorbisCommentsLength = 0;
    FPictureOffsets.clear();
    FPictureLengths.clear();
    FPaddingOffset = -1;
    FNumberOfUnknownBlocks = 0;
    FRawDataStart = 0;
    FUnknownBlocks.clear();
    FStreamInfoLength = 0;
}

bool TVexaAudioFileFLACFile::PicturesAfterComments() const
{
    // With no comment block the offset is -1, which is below any picture offset, so any file with
    // pictures and no comments gives true.
    return HasPictures() && FVorbisCommentsOffset < FPictureOffsets.first();
}

void TVexaAudioFileFLACFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    ResetProperties();
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    // The whole stream size, not the size from AOffset, bounds the block walk and feeds the
    // bitrate.
    FFileSize = AStream.size();
    if (AOffset < 0 || AOffset >= FFileSize || !AStream.seek(AOffset))
        return;
    // The marker, the first block's header and the STREAMINFO body.
    const QByteArray head = AStream.read(kMarkerSize + kBlockHeaderSize + kStreamInfoLength);
    // The marker alone sets HeaderFound, even when the read is too short for STREAMINFO.
    FHeaderFound = head.startsWith(kMarker);
    if (!FHeaderFound || head.size() < kMarkerSize + kBlockHeaderSize + kStreamInfoLength)
        return;
    const TBlockHeader first = decodeBlockHeader(head, kMarkerSize);
    // The first block must be STREAMINFO of at least 34 bytes. A longer one is accepted, and
    // SaveTag later copies its full length.
    if (first.Type != btStreamInfo || first.Length < kStreamInfoLength)
        return;
    ReadStreamInfo(head);
    FVersion = QStringLiteral("FLAC");
    FProfileName = FVersion;
    FExists = true;
    // The walk starts at the first block header, which follows the marker directly.
    WalkBlocks(AStream, AOffset + kMarkerSize);
}

void TVexaAudioFileFLACFile::ReadStreamInfo(const QByteArray &AHeader)
{
    // Byte positions count from the marker: the body starts at 8.
    const quint32 b18 = byteAt(AHeader, 18), b19 = byteAt(AHeader, 19);
    const quint32 b20 = byteAt(AHeader, 20), b21 = byteAt(AHeader, 21);
    FSampleRate = (b18 << 12) | (b19 << 4) | (b20 >> 4);
    FChannels = static_cast<quint8>(((b20 >> 1) & 7) + 1);
    FBitsPerSample = (((b20 & 1) << 4) | (b21 >> 4)) + 1;
    FSamples = (qint64(b21 & 0x0F) << 32) | (qint64(byteAt(AHeader, 22)) << 24) | (qint64(byteAt(AHeader, 23)) << 16) |
               (qint64(byteAt(AHeader, 24)) << 8) | qint64(byteAt(AHeader, 25));
    // Whole seconds: a file shorter than one second lasts 0.
    FDuration = FSampleRate > 0 ? clampToU32(FSamples / FSampleRate) : 0;
    // The bitrate is in kbit/s over the whole stream size, metadata included: 1,250,000 bytes over
    // 10 seconds give 10,000,000/10/1000 = 1000.
    FBitrate = FDuration > 0 ? clampToU32(FFileSize * 8 / FDuration / 1000) : 0;
}

void TVexaAudioFileFLACFile::WalkBlocks(QIODevice &AStream, qint64 AFirstHeader)
{
    // Every step moves at least one block header on, and every length is
    // checked against what the stream holds, so the walk ends on any input.
    qint64 pos = AFirstHeader;
    // The first block is STREAMINFO, already checked by LoadFromStream, so only its length is
    // taken from it.
    for (bool first = true;; first = false) {
        QByteArray raw;
        // A failed seek or a short read leaves raw short, and the walk stops as damaged.
        if (FFileSize - pos >= kBlockHeaderSize && AStream.seek(pos))
            raw = AStream.read(kBlockHeaderSize);
        if (raw.size() != kBlockHeaderSize) {
            FMetadataDamaged = true;
            break;
        }
        const TBlockHeader header = decodeBlockHeader(raw, 0);
        const qint64 body = pos + kBlockHeaderSize;
        // A block running past the stream end stops the walk; whatever was recorded before it
        // stays.
        if (header.Length > FFileSize - body) {
            FMetadataDamaged = true;
            break;
        }
        if (first) {
            FStreamInfoLength = header.Length;
        } else {
            switch (header.Type) {
            case btPicture:
                FPictureOffsets.append(body);
                FPictureLengths.append(header.Length);
                break;
            case btVorbisComment:
                // A later comment or padding block overwrites the earlier one, so the last one
                // wins.
                FVorbisCommentsOffset = body;
                FVorbisCommentsLength = header.Length;
                break;
            case btPadding:
                FPaddingOffset = body;
                break;
            default:
                ++FNumberOfUnknownBlocks;
                // Position of the block header, not its body; SaveTag adds the header size back.
                FUnknownBlocks.append({pos, header.Type, header.Length});
                break;
            }
        }
        pos = body + header.Length;
        if (header.Last)
            break;
    }
    // On damage this is only where the walk stopped, which is why SaveTag refuses damaged files.
    FRawDataStart = pos;
}

QByteArray TVexaAudioFileFLACFile::ReadBlockBody(QIODevice &AStream, qint64 AOffset, quint32 ALength)
{
    // A zero length, a negative offset (such as the -1 of a missing block) or a range past the end
    // yields an empty result, and so does a short read.
    if (AOffset < 0 || AOffset > AStream.size() || ALength == 0 || ALength > AStream.size() - AOffset ||
        !AStream.seek(AOffset))
        return {};
    QByteArray body = AStream.read(ALength);
    if (body.size() != qsizetype(ALength))
        return {};
    return body;
}

void TVexaAudioFileFLACFile::SaveTag(const QString &AFilename, const QByteArray &ACommentBody,
                                     const QList<QByteArray> &APictureBodies, bool AHasID3v1) const
{
    // The comment body is validated before the file is opened.
    const qsizetype commentsStart = commentListStart(ACommentBody);
    if (commentsStart < 0)
        rewriteOf(AFilename).FailWrite(QStringLiteral("the comment block is not a valid list of comments"));

    if (!QFileInfo(AFilename).isFile())
        rewriteOf(AFilename).FailRead(QStringLiteral("not a regular file"));
    QFile source(AFilename);
    if (!source.open(QIODevice::ReadOnly))
        rewriteOf(AFilename).FailRead(source.errorString());

    // The blocks as the file holds them now, behind a leading ID3v2 tag, which
    // the new file leaves out.
    qint64 id3v2Size = 0;
    // The file is loaded at offset id3v2Size and the new file starts with the marker, so a leading
    // ID3v2 tag is not carried over.
    if (!source.seek(0) || !TVexaAudioFileID3v2TagClass::ID3v2TagExists(source, id3v2Size))
        id3v2Size = 0;
    // A fresh object, so block positions come from the file as it is now rather than from this
    // const object's state.
    TVexaAudioFileFLACFile old;
    old.LoadFromStream(source, AFilename, id3v2Size);
    if (!old.Exists())
        throw EVexaAudioFile(Format(QStringLiteral("File %s does not contain a valid FLAC header"), {AFilename}));
    // Blocks that run past the end leave no telling where the audio starts.
    if (old.MetadataDamaged())
        throw EVexaAudioFile(Format(QStringLiteral("File %s does not contain a valid FLAC meta-block"), {AFilename}));

    // The end of the frames: an ID3v1 tag behind them is dropped only when it
    // is there, so that no audio byte is lost to a stale flag.
    qint64 end = source.size();
    // The ID3v1 tag is dropped only if "TAG" stands 128 bytes before the end and not before the
    // audio start. For example, with a 10,000-byte file and audio at 4,000, bytes 9,872 to 9,874
    // are checked.
    if (AHasID3v1 && end - kID3v1Size >= old.RawDataStart() &&
        ReadBlockBody(source, end - kID3v1Size, 3) == QByteArrayLiteral("TAG"))
        end -= kID3v1Size;

    // The vendor of the present comment block stays when it has one.
    QByteArray comment = ACommentBody;
    const QByteArray oldVendorLength = ReadBlockBody(source, old.VorbisCommentsOffset(), 4);
    // The old vendor length must fit inside the old comment body. An empty old vendor, or no
    // comment block at all, leaves ACommentBody with its own vendor.
    if (old.VorbisCommentsLength() >= 4 && oldVendorLength.size() == 4 &&
        le32At(oldVendorLength, 0) <= old.VorbisCommentsLength() - 4) {
        const QByteArray vendor = ReadBlockBody(source, old.VorbisCommentsOffset() + 4, le32At(oldVendorLength, 0));
        if (!vendor.isEmpty())
            comment = le32(quint32(vendor.size())) + vendor + ACommentBody.mid(commentsStart);
    }

    QList<TNewBlock> blocks;
    // Block order: comment, pictures, optional padding, then the old unknown blocks in file order.
    blocks.append({btVorbisComment, comment});
    for (const QByteArray &picture : APictureBodies)
        blocks.append({btPicture, picture});
    if (old.HasPadding() || !APictureBodies.isEmpty())
        blocks.append({btPadding, QByteArray(kPaddingLength, '\0')});
    for (const TBlockPlace &place : old.FUnknownBlocks)
        blocks.append({place.Type, {}, place.Header + kBlockHeaderSize, place.Length});

    // Only in-memory bodies can exceed 24 bits; copied blocks came from 24-bit length fields.
    // Index 0 is the comment block, so "picture 1" names the first picture.
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i).SourceOffset < 0 && blocks.at(i).Body.size() > qsizetype(kMaxBlockLength)) {
            const QString what = blocks.at(i).Type == btVorbisComment ? QStringLiteral("the comment block")
                                                                      : Format(QStringLiteral("picture %d"), {int(i)});
            rewriteOf(AFilename).FailWrite(
                Format(QStringLiteral("%s is larger than %d bytes"), {what, kMaxBlockLength}));
        }
    }

    QSaveFile target(AFilename);
    // Without the direct-write fallback, a temporary file that cannot be created fails the save
    // instead of writing into the original.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        rewriteOf(AFilename).FailWrite(target.errorString());
    rewriteOf(AFilename).Write(target, QByteArray(kMarker, kMarkerSize));
    // Further blocks always follow STREAMINFO: its last-block flag is cleared.
    rewriteOf(AFilename).Write(target, encodeBlockHeader(btStreamInfo, false, old.FStreamInfoLength));
    // The STREAMINFO body sits 8 bytes past the marker, which itself is at id3v2Size.
    rewriteOf(AFilename).CopyRange(source, target, id3v2Size + kMarkerSize + kBlockHeaderSize, old.FStreamInfoLength);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const TNewBlock &block = blocks.at(i);
        // Only the final block in the list carries the last flag.
        rewriteOf(AFilename).Write(target, encodeBlockHeader(block.Type, i == blocks.size() - 1, block.Length()));
        if (block.SourceOffset >= 0)
            rewriteOf(AFilename).CopyRange(source, target, block.SourceOffset, block.SourceLength);
        else
            rewriteOf(AFilename).Write(target, block.Body);
    }
    // Frames run from RawDataStart to end, so anything behind them stays unless it was the dropped
    // ID3v1 tag.
    rewriteOf(AFilename).CopyRange(source, target, old.RawDataStart(), end - old.RawDataStart());
    source.close();
    // commit renames the temporary file over AFilename; if it fails, the temporary file is
    // discarded and the original stays as it was.
    if (!target.commit())
        rewriteOf(AFilename).FailWrite(FileGuards::DeviceErrorText(target));
}

void TVexaAudioFileFLACFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    auto *tag = dynamic_cast<TVexaAudioFileVorbisCommentTag *>(&ATag);
    // Tags other than Vorbis comments go to the base class.
    if (!tag)
        return TVexaAbstractFile::LoadOwnTag(ATag, AStream);
    // The tag is cleared and marked FLAC even when no comment block is found.
    tag->Clear();
    tag->SetIsFLAC(true);
    if (!FExists || FVorbisCommentsOffset < 0)
        return;
    // If the comment body does not parse, pictures are not loaded and the profile stays "FLAC".
    if (!tag->LoadFromPacket(ReadBlockBody(AStream, FVorbisCommentsOffset, FVorbisCommentsLength)))
        return;
    tag->SetOffsetInStream(FVorbisCommentsOffset);
    for (qsizetype i = 0; i < FPictureOffsets.size(); ++i)
        tag->LoadPicture(ReadBlockBody(AStream, FPictureOffsets.at(i), FPictureLengths.at(i)));
    // The profile name, set to "FLAC" at load, is replaced by the comment vendor.
    FProfileName = tag->VendorName();
}
