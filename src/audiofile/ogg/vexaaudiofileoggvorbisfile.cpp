/*
 * Derives the audio properties of an Ogg Vorbis file from its first Vorbis stream and rewrites its
 * comment packet. LoadFromStream opens the stream with TOggVorbisCommentEditor, copies the
 * identification and comment data into FInfo, finds the last page for the sample count, and
 * computes bitrate and duration. LoadOwnTag parses the comment packet LoadFromStream kept, so it
 * needs LoadFromStream to have run first. SaveCommentPacket reopens the file with its own editor,
 * checks the new packet against the identification header and writes through a QSaveFile.
 */
#include "vexaaudiofileoggvorbisfile.h"

#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "oggvorbiscommenteditor.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace {
// Rounds half to even into 0..4294967295. NaN and values not above 0 give 0, since !(x > 0) holds
// for NaN.
quint32 clampToU32(double AValue)
{
    if (!(AValue > 0))
        return 0;
    if (AValue >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return static_cast<quint32>(RoundHalfEven(AValue));
}

// The offset in a comment packet just after its last comment; -1 when the
// lengths run past the packet.
qint64 endOfComments(const QByteArray &APacket)
{
    // Starts after the type byte and "vorbis". For a 3-byte vendor and one 5-byte comment the
    // result is 7 + 4 + 3 + 4 + 4 + 5 = 27, just before the framing byte. The 64-bit position
    // cannot wrap when a 32-bit length is added.
    qint64 at = 7;
    const auto u32 = [&](quint32 &AValue) {
        if (at + 4 > APacket.size())
            return false;
        AValue = qFromLittleEndian<quint32>(APacket.constData() + at);
        at += 4;
        return true;
    };
    quint32 length = 0;
    if (!u32(length) || (at += length) > APacket.size())
        return -1;
    quint32 count = 0;
    if (!u32(count))
        return -1;
    for (quint32 i = 0; i < count; ++i)
        if (!u32(length) || (at += length) > APacket.size())
            return -1;
    return at;
}
} // namespace

void TVexaAudioFileOGGVorbisFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    // Reset before reading, so an early return leaves empty values rather than those of a file
    // loaded before.
    FInfo = TOggFileInfo();
    FSamples = 0;
    FVorbisCommentsOffset = -1;
    FCommentPacket.clear();
    ResetCommonProperties(); // nothing of a file loaded before stays
    FFileSize = AStream.size();
    FInfo.FileSize = FFileSize;
    FInfo.ID3v2Size = AOffset;

    TOggVorbisCommentEditor editor;
    editor.Open(AStream, AOffset);
    // Without an identification header the object stays as reset and FExists is not set here.
    if (!editor.HasIdentification())
        return;
    FInfo.FPage = editor.IdentificationPage();
    FInfo.Parameters = TVorbisHeader::FromPacket(editor.IdentificationPacket());
    if (editor.HasComment()) {
        FCommentPacket = editor.CommentPacket();
        FInfo.Tag = FCommentPacket.left(7);
        FInfo.SPage = editor.CommentPage();
        FInfo.SPagePos = editor.CommentPageOffset();
        // Offset 7 skips the type byte and "vorbis", giving the file position of the vendor length
        // even when the packet spans pages.
        FVorbisCommentsOffset = editor.CommentBytePosition(7);
        const qint64 end = endOfComments(FCommentPacket);
        // The packet offset of the end is mapped through the pages the packet spans; -1 when the
        // lengths overrun the packet.
        FInfo.TagEndPos = end < 0 ? -1 : editor.CommentBytePosition(end);
    }

    TOggHeader last;
    qint64 lastPosition = -1;
    // The backward search stops at the identification page, so pages in front of the stream are
    // not taken. A negative granule position counts as 0 samples.
    if (TOggVorbisCommentEditor::FindLastPage(AStream, editor.Serial(), editor.IdentificationPageOffset(), last,
                                              lastPosition)) {
        FInfo.LPage = last;
        FSamples = qMax<qint64>(0, last.AbsolutePosition);
    }
    FInfo.Samples = FSamples;

    const TVorbisHeader &parameters = FInfo.Parameters;
    FExists = true;
    FVersion = QStringLiteral("Vorbis");
    FChannels = parameters.ChannelMode;
    FSampleRate = parameters.SampleRate;
    const qint32 nominal = parameters.BitRateNominal;
    // A nominal 128000 bit/s gives 128 kbit/s.
    FBitrate = nominal > 0 ? clampToU32(nominal / 1000.0) : 0;
    // 2646000 samples at 44100 Hz give 60 s. Without a sample count, 960000 stream bytes at 128000
    // bit/s give 960000 × 8 / 128000 = 60 s.
    if (FSamples > 0)
        FDuration = FSampleRate > 0 ? clampToU32(double(FSamples) / FSampleRate) : 0;
    else if (nominal > 0)
        // No sample count: the stream's bytes at the nominal bitrate.
        FDuration = clampToU32(double(FFileSize - AOffset) * 8 / nominal);
}

qint64 TVexaAudioFileOGGVorbisFile::OggStreamStart(QIODevice &AStream)
{
    qint64 size = 0;
    // A failed seek, no ID3v2 tag, or a tag size outside the file all give 0, so the first Ogg
    // page is then expected at the start.
    if (!AStream.seek(0) || !TVexaAudioFileID3v2TagClass::ID3v2TagExists(AStream, size) || size < 0 ||
        size > AStream.size())
        return 0;
    return size;
}

void TVexaAudioFileOGGVorbisFile::SaveCommentPacket(const QString &AFilename, const QByteArray &ACommentPacket)
{
    QFile source(AFilename);
    if (!QFileInfo(AFilename).isFile() || !source.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, source.errorString()}));
    TOggVorbisCommentEditor editor;
    // Open must find the whole header layout, not only the comment, because Write relies on it.
    if (!editor.Open(source, OggStreamStart(source)))
        throw EVexaAudioFile(Format(QStringLiteral("File %s is no Ogg Vorbis file that can be written: %s"),
                                    {AFilename, editor.LastError()}));
    TOggVorbisComments comments;
    // The new packet is checked with the file's own identification header before anything is
    // written.
    if (!TOggVorbisCommentEditor::ParseComments(editor.IdentificationPacket(), ACommentPacket, comments))
        throw EVexaAudioFile(
            Format(QStringLiteral("The comments for %s are no valid Vorbis comment header"), {AFilename}));

    // Written beside the original and renamed over it: a failure leaves the original as it was.
    QSaveFile target(AFilename);
    // With the fallback off, a save that cannot use a temporary file fails instead of writing over
    // the original in place.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot create file %s: %s"), {AFilename, target.errorString()}));
    if (!editor.Write(source, target, ACommentPacket)) {
        // Drops the temporary file, so the original keeps its bytes.
        target.cancelWriting();
        throw EVexaAudioFile(Format(QStringLiteral("Error writing file %s: %s"), {AFilename, editor.LastError()}));
    }
    // The source is closed before commit renames the new file over it.
    source.close();
    if (!target.commit())
        throw EVexaAudioFile(
            Format(QStringLiteral("Error writing file %s: %s"), {AFilename, FileGuards::DeviceErrorText(target)}));
}

void TVexaAudioFileOGGVorbisFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    // Tags of any other kind are left to the base class.
    auto *tag = dynamic_cast<TVexaAudioFileVorbisCommentTag *>(&ATag);
    if (!tag)
        return TVexaAbstractFile::LoadOwnTag(ATag, AStream);
    tag->Clear();
    tag->SetIsFLAC(false);
    const QByteArray packet = CommentPacket();
    // Nothing is parsed unless loading succeeded and the packet holds at least the type byte and
    // "vorbis".
    if (!FExists || packet.size() < 7)
        return;
    // The tag gets the packet without its 7-byte prefix; a packet it cannot parse marks the file
    // as not existing.
    if (!tag->LoadFromPacket(packet.mid(7))) {
        FExists = false;
        return;
    }
    // This file position matches the packet start handed to LoadFromPacket, just after the prefix.
    tag->SetOffsetInStream(VorbisCommentsOffset());
    FProfileName = tag->VendorName();
}
