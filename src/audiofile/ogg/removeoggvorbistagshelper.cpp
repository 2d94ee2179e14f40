/*
 * Reads the common fields of an Ogg Vorbis comment packet into strings and writes a comment packet
 * that keeps only the vendor. ReadFromFile finds the Ogg stream behind any ID3v2 tag and lets
 * TOggVorbisCommentEditor gather the comment packet from its pages. It takes the vendor bytes
 * straight from the packet and the entries through ReadComments. ClearTag and DeleteOggVorbisTags
 * then hand EmptyCommentPacket of that vendor to TVexaAudioFileOGGVorbisFile::SaveCommentPacket.
 */
#include "removeoggvorbistagshelper.h"

#include "audiofile/id3v2/id3v2taghelper.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"
#include "oggvorbiscommenteditor.h"
#include "vexaaudiofileoggvorbisfile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
// Four bytes, least significant first, as the comment header stores its lengths and counts.
QByteArray le32(quint32 AValue)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(AValue, bytes.data());
    return bytes;
}
} // namespace

void TRemoveOggVorbisTagsHelper::Clear()
{
    FLastError.clear();
    FFileSize = 0;
    FTitle.clear();
    FArtist.clear();
    FAlbum.clear();
    FTrack = 0;
    FDate.clear();
    FGenre.clear();
    FComment.clear();
    FVendor.clear();
    FVendorBytes.clear();
}

QByteArray TRemoveOggVorbisTagsHelper::EmptyCommentPacket(const QByteArray &AVendor)
{
    // Type byte 0x03 and "vorbis", vendor length, vendor, comment count 0, framing byte 1; a
    // 5-byte vendor gives 7 + 4 + 5 + 4 + 1 = 21 bytes.
    return QByteArrayLiteral("\x03vorbis") + le32(static_cast<quint32>(AVendor.size())) + AVendor + le32(0) + '\x01';
}

bool TRemoveOggVorbisTagsHelper::ReadFromFile(const QString &AFilename)
{
    // Emptied first, so a failed read leaves no values of a file read before.
    Clear();
    QFile file(AFilename);
    if (!QFileInfo(AFilename).isFile() || !file.open(QIODevice::ReadOnly)) {
        FLastError = Format(QStringLiteral("Cannot read file %s: %s"), {AFilename, file.errorString()});
        return false;
    }
    FFileSize = file.size();
    TOggVorbisCommentEditor editor;
    editor.Open(file, TVexaAudioFileOGGVorbisFile::OggStreamStart(file));
    if (!editor.HasComment()) {
        FLastError =
            Format(QStringLiteral("File %s has no Vorbis comment packet: %s"), {AFilename, editor.LastError()});
        return false;
    }
    const QByteArray &packet = editor.CommentPacket();
    // Eleven bytes are the type byte, "vorbis" and the vendor length. The vendor is kept only when
    // its stated length fits in the bytes after them, so it is taken even when ReadComments later
    // rejects the packet.
    if (packet.size() >= 11) {
        const quint32 length = qFromLittleEndian<quint32>(packet.constData() + 7);
        if (length <= quint32(packet.size() - 11))
            FVendorBytes = packet.mid(11, length);
    }
    FVendor = QString::fromUtf8(FVendorBytes);

    TOggVorbisComments comments;
    if (!editor.ReadComments(comments)) {
        FLastError = Format(QStringLiteral("The comment packet of %s cannot be read"), {AFilename});
        return false;
    }
    QString artist, performer, comment, description, track;
    const std::pair<const char *, QString *> keys[] = {
        {"TITLE", &FTitle},      {"ARTIST", &artist},       {"ALBUM", &FAlbum},
        {"TRACKNUMBER", &track}, {"DATE", &FDate},          {"GENRE", &FGenre},
        {"COMMENT", &comment},   {"PERFORMER", &performer}, {"DESCRIPTION", &description}};
    // Keys are compared after uppercasing, so "title=" matches TITLE. A repeated key overwrites
    // the earlier one, so the last entry wins, and entries without '=' are skipped.
    for (const QByteArray &entry : comments.Comments) {
        const qsizetype equals = entry.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = entry.left(equals).toUpper();
        for (const auto &[name, field] : keys)
            if (key == name)
                *field = TID3v2TagHelper::Trim(QString::fromUtf8(entry.mid(equals + 1)));
    }
    FArtist = artist.isEmpty() ? performer : artist;
    FComment = comment.isEmpty() ? description : comment;
    // "7/12" gives 7; text that is no number gives the default 0, and 0, negatives or values above
    // 65535 leave the track 0.
    const qint32 number = TVexaAudioFileHelper::StrToIntDef(track.section(QLatin1Char('/'), 0, 0), 0);
    FTrack = number > 0 && number <= 0xFFFF ? static_cast<quint16>(number) : 0;
    return true;
}

bool TRemoveOggVorbisTagsHelper::ClearTag(const QString &AFilename)
{
    // The result is not checked; only the vendor bytes are used, and they stay empty when the file
    // has no comment packet, giving a packet with an empty vendor.
    ReadFromFile(AFilename);
    const QByteArray vendor = FVendorBytes;
    // Clear empties the vendor too, so it is saved before and put back after.
    Clear();
    FVendorBytes = vendor;
    FVendor = QString::fromUtf8(vendor);
    try {
        TVexaAudioFileOGGVorbisFile::SaveCommentPacket(AFilename, EmptyCommentPacket(vendor));
    } catch (const EVexaAudioFile &error) {
        FLastError = error.Message();
        return false;
    }
    return true;
}

void TRemoveOggVorbisTagsHelper::DeleteOggVorbisTags(const QString &AFilename)
{
    TRemoveOggVorbisTagsHelper helper;
    helper.ReadFromFile(AFilename);
    // Exceptions from SaveCommentPacket reach the caller here, whereas ClearTag turns them into
    // LastError.
    TVexaAudioFileOGGVorbisFile::SaveCommentPacket(AFilename, EmptyCommentPacket(helper.VendorBytes()));
}
