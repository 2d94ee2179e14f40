#pragma once
// The comment editor of Ogg Vorbis files. It finds the first Vorbis stream of
// an Ogg file (streams of other codecs multiplexed with it are passed over),
// puts its three header packets together from their pages whatever the page
// layout, and writes the file again with another comment packet: the
// identification page as it was, the comment and setup packets on pages of
// their own, every later page with its packets and granule positions as they
// were.
#include "oggvorbisheaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;
struct vorbis_comment;

// The contents of a comment packet: the vendor and every "KEY=value" entry, as bytes.
struct TOggVorbisComments {
    QByteArray Vendor;
    QList<QByteArray> Comments;
};

class TOggVorbisCommentEditor
{
public:
    // Limits against damaged files: the bytes of the three header packets
    // together, how far behind the first page the headers are looked for, and
    // how far from the end the last page is looked for.
    static constexpr qint64 kMaxHeaderBytes = qint64(64) << 20;
    static constexpr qint64 kMaxHeaderScan = qint64(128) << 20;
    static constexpr qint64 kLastPageSearch = qint64(4) << 20;

    // Reads the headers of the first Vorbis stream of AStream. An Ogg page must
    // begin at AOffset; the bytes in front of it are not looked at. False, with
    // LastError set, unless all three header packets were found on pages whose
    // layout can be followed (which Write needs); what was found is kept (an
    // identification header without the rest, for example).
    bool Open(QIODevice &AStream, qint64 AOffset);
    const QString &LastError() const { return FLastError; }

    // A valid Ogg page begins at the offset given to Open.
    bool IsOgg() const { return FIsOgg; }
    // The identification header of a Vorbis stream was found (30 bytes or more).
    bool HasIdentification() const { return !FIdentification.isEmpty(); }
    // The second packet is complete and begins with 0x03 "vorbis".
    bool HasComment() const { return !FComment.isEmpty(); }
    // The third packet is complete and begins with 0x05 "vorbis".
    bool HasSetup() const { return !FSetup.isEmpty(); }
    bool HeadersComplete() const { return HasIdentification() && HasComment() && HasSetup(); }

    quint32 Serial() const { return FSerial; }
    qint64 StreamOffset() const { return FOffset; }
    // The three header packets, whole (type byte, "vorbis", body, framing byte).
    const QByteArray &IdentificationPacket() const { return FIdentification; }
    const QByteArray &CommentPacket() const { return FComment; }
    const QByteArray &SetupPacket() const { return FSetup; }
    // The first page of the Vorbis stream and its position.
    const TOggHeader &IdentificationPage() const { return FIdentificationPage; }
    qint64 IdentificationPageOffset() const { return FIdentificationPageOffset; }
    // The page on which the comment packet begins and its position (-1 when none).
    const TOggHeader &CommentPage() const { return FCommentPage; }
    qint64 CommentPageOffset() const { return FCommentPageOffset; }
    // The file position of byte APacketOffset of the comment packet; the
    // packet's size gives the position just after its last byte. -1 when the
    // packet is missing or the offset lies outside it.
    qint64 CommentBytePosition(qint64 APacketOffset) const;

    // The comments of the comment packet as libvorbis reads them. AComments
    // must be initialised by the caller (vorbis_comment_init), who also clears
    // it; false when the identification or the comment header does not parse.
    bool ReadComments(vorbis_comment &AComments) const;
    bool ReadComments(TOggVorbisComments &AComments) const;
    // The same for two packets from elsewhere, and the check of a comment
    // packet before it is written.
    static bool ParseComments(const QByteArray &AIdentification, const QByteArray &AComment,
                              TOggVorbisComments &AComments);

    // The last page of stream ASerial on which a packet ends, searched for
    // backwards from the end of AStream (at most kLastPageSearch bytes, not in
    // front of AStart). Only pages with a valid checksum count.
    static bool FindLastPage(QIODevice &AStream, quint32 ASerial, qint64 AStart, TOggHeader &APage, qint64 &APosition);

    // Writes ASource, which Open read, into ATarget with ACommentPacket (a
    // whole comment packet) in place of the comment header: the bytes in front
    // of the first page and the identification page as they are, the comment
    // and setup packets on as many pages as they need (the setup packet ends
    // its page), later pages of the Vorbis stream with their page numbers
    // moved on by the change in the number of header pages and their
    // checksums set, every other byte as it is. False, with LastError set,
    // when the headers are incomplete, the packet is not a valid comment
    // header, or reading or writing fails.
    bool Write(QIODevice &ASource, QIODevice &ATarget, const QByteArray &ACommentPacket);

private:
    struct TRun {
        qint64 Position = 0;
        qint64 Size = 0;
    };

    void Reset();
    // Follows the lacing of a page of the Vorbis stream at APosition: where
    // the comment packet lies and where the setup packet ends.
    void TraceLayout(const unsigned char *AHeader, qint64 APosition);
    bool Fail(const QString &AError);

    QString FLastError;
    bool FIsOgg = false;
    qint64 FOffset = 0;
    quint32 FSerial = 0;
    QByteArray FIdentification;
    QByteArray FComment;
    QByteArray FSetup;
    TOggHeader FIdentificationPage;
    qint64 FIdentificationPageOffset = -1;
    TOggHeader FCommentPage;
    qint64 FCommentPageOffset = -1;

    // The page layout of the headers, as the lacing values tell it.
    bool FLayoutKnown = true;
    int FTracePacket = 0;        // packets ended so far
    bool FTraceInPacket = false; // a packet continues onto the next page
    bool FIdentificationAlone = false;
    QList<TRun> FCommentRuns;
    qint64 FSetupEndPageOffset = -1;
    TOggHeader FSetupEndPage;
    int FSetupEndSegment = -1;      // the lacing value that ends the setup packet
    qint64 FSetupEndBodyOffset = 0; // its end in the page body
};
