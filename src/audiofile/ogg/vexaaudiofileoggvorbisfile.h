#pragma once
// Audio properties of Ogg Vorbis files, their comment packet, and the writer
// of a new comment packet.
#include "audiofile/vexaabstractfile.h"
#include "oggvorbisheaders.h"

#include <QByteArray>

class TVexaAudioFileOGGVorbisFile : public TVexaAbstractFile
{
public:
    // AOffset is the position of the first Ogg page (behind an ID3v2 tag in
    // front). The first Vorbis stream of the file is read: channels, sample
    // rate and nominal bitrate from its identification header, the sample
    // count from its last page, the comment packet put together from its pages.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset) override;
    // The Vorbis comment tag from the comment packet; its vendor becomes the
    // profile. A packet that is no comment packet makes the file unreadable.
    void LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream) override;
    bool GetIsVBR() const override { return true; }
    QString GetFileType() const override { return QStringLiteral("OGG"); }

    const TOggFileInfo &Info() const { return FInfo; }
    // Samples per channel: the granule position of the stream's last page (0 when unknown).
    qint64 Samples() const { return FSamples; }
    // The file position just after 0x03 "vorbis" of the comment packet; -1 when there is none.
    qint64 VorbisCommentsOffset() const { return FVorbisCommentsOffset; }
    // The whole comment packet as the stream holds it (0x03 "vorbis", the
    // comments, the framing byte), whatever pages it spans; empty when none.
    QByteArray CommentPacket() const { return FCommentPacket; }

    // Where the Ogg stream begins: the size of an ID3v2 tag in front, else 0.
    static qint64 OggStreamStart(QIODevice &AStream);
    // Writes ACommentPacket (a whole comment packet: 0x03 "vorbis", the
    // comments, framing byte 1) into the file in place of its comment packet.
    // The file is written anew beside the original and renamed over it; bytes
    // in front of the Ogg stream, the identification page, the audio packets
    // and their granule positions and every page of other streams stay as they
    // are. Throws EVexaAudioFile, the file being unchanged, when the file is no
    // Ogg Vorbis file with complete headers, the packet is no valid comment
    // header, or reading or writing fails.
    static void SaveCommentPacket(const QString &AFilename, const QByteArray &ACommentPacket);

private:
    TOggFileInfo FInfo;
    qint64 FSamples = 0;
    qint64 FVorbisCommentsOffset = -1;
    QByteArray FCommentPacket;
};
