/*
 * Reads the header packets of the first Vorbis stream in an Ogg stream and writes a copy of that
 * stream with a new comment packet. Open walks the pages with TPageReader and takes the first
 * beginning-of-stream page whose first segment holds a whole identification packet. It feeds that
 * stream's pages to libogg until three packets come out, while TraceLayout records where the
 * comment bytes lie and which page ends the setup packet. Write needs a successful Open on the
 * same unchanged source. It copies everything outside the header pages as it stands, repages the
 * comment and setup packets and renumbers the stream's later pages to follow them.
 */
#include "oggvorbiscommenteditor.h"

#include "core/fileguards.h"
#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <memory>

namespace {
// Bytes asked of the device per read, both for libogg's sync buffer and for plain copying.
constexpr int kReadBlock = 64 * 1024;
// Each header packet starts with its type byte and the six letters "vorbis", so Open compares 7
// bytes.
const QByteArray kIdentificationSignature = QByteArrayLiteral("\x01vorbis");
const QByteArray kCommentSignature = QByteArrayLiteral("\x03vorbis");
const QByteArray kSetupSignature = QByteArrayLiteral("\x05vorbis");

// libogg's states, cleared however the function using them ends.
struct TSyncState {
    ogg_sync_state S;
    TSyncState() { ogg_sync_init(&S); }
    ~TSyncState() { ogg_sync_clear(&S); }
    // Copying is deleted because both copies would clear the same libogg state in their
    // destructors.
    TSyncState(const TSyncState &) = delete;
    TSyncState &operator=(const TSyncState &) = delete;
};

struct TStreamState {
    ogg_stream_state S;
    explicit TStreamState(int ASerial) { ogg_stream_init(&S, ASerial); }
    ~TStreamState() { ogg_stream_clear(&S); }
    TStreamState(const TStreamState &) = delete;
    TStreamState &operator=(const TStreamState &) = delete;
};

struct TVorbisState {
    vorbis_info Info;
    vorbis_comment Comment;
    TVorbisState()
    {
        vorbis_info_init(&Info);
        vorbis_comment_init(&Comment);
    }
    // Clears in the reverse order of init.
    ~TVorbisState()
    {
        vorbis_comment_clear(&Comment);
        vorbis_info_clear(&Info);
    }
    TVorbisState(const TVorbisState &) = delete;
    TVorbisState &operator=(const TVorbisState &) = delete;
};

// The pages of a stream from a position on, with the bytes between them that
// are no valid page (damaged pages, other data) handed out as they are.
class TPageReader
{
public:
    // iPage: a whole page is in APage. iOther: bytes that form no page. iEnd: the stream is used
    // up and any leftover bytes have been handed out. iError: a read failed or libogg refused its
    // buffer.
    enum TItem { iPage, iOther, iEnd, iError };

    TPageReader(QIODevice &AStream, qint64 AOffset) : FStream(AStream), FPosition(AOffset) {}

    // The next page, or the next run of bytes that is no page (AOther, ASize).
    TItem Next(ogg_page &APage, const unsigned char *&AOther, qint64 &ASize)
    {
        for (;;) {
            // Taken before pageseek because pageseek advances returned past the skipped bytes. The
            // pointer is into libogg's buffer, so AOther is only good until the next call.
            const unsigned char *start = FSync.S.data ? FSync.S.data + FSync.S.returned : nullptr;
            // Positive: the length of a page found. Negative: the count of bytes skipped. Zero:
            // more data is needed.
            const long found = ogg_sync_pageseek(&FSync.S, &APage);
            if (found != 0) {
                // With AOffset 100 and a 4200-byte page, ItemPosition is 100 and FPosition moves
                // to 4300.
                FItemPosition = FPosition;
                FPosition += found > 0 ? found : -found;
                if (found > 0)
                    return iPage;
                AOther = start;
                ASize = -found;
                return iOther;
            }
            if (FAtEnd) {
                // What is left never became a page: a truncated page, a trailing tag.
                const qint64 left = FSync.S.fill - FSync.S.returned;
                // returned never moves past these bytes, so without the flag every later call
                // would hand out the same run again.
                if (left > 0 && !FLeftHandedOut) {
                    FLeftHandedOut = true;
                    FItemPosition = FPosition;
                    FPosition += left;
                    AOther = start;
                    ASize = left;
                    return iOther;
                }
                return iEnd;
            }
            // A null buffer means libogg could not grow its storage or its state is in error.
            char *buffer = ogg_sync_buffer(&FSync.S, kReadBlock);
            if (!buffer)
                return iError;
            const qint64 read = FStream.read(buffer, kReadBlock);
            if (read < 0)
                return iError;
            // A zero read marks the end; the loop then gives pageseek one last try on what is
            // buffered.
            if (read == 0)
                FAtEnd = true;
            else if (ogg_sync_wrote(&FSync.S, static_cast<long>(read)) != 0)
                return iError;
        }
    }

    // The position of the item Next returned last.
    qint64 ItemPosition() const { return FItemPosition; }

private:
    QIODevice &FStream;
    TSyncState FSync;
    // Stream offset of the first byte not yet handed out.
    qint64 FPosition;
    qint64 FItemPosition = 0;
    bool FAtEnd = false;
    bool FLeftHandedOut = false;
};

// Copies the bytes, because the packet points into the stream state, which the next pagein or
// packetout reuses.
QByteArray packetBytes(const ogg_packet &APacket)
{
    return QByteArray(reinterpret_cast<const char *>(APacket.packet), static_cast<qsizetype>(APacket.bytes));
}

// No copy is made: the packet points into ABytes, which must outlive it unchanged. Header packets
// carry granule 0 and numbers 0, 1 and 2.
ogg_packet makePacket(const QByteArray &ABytes, bool AFirst, qint64 ANumber)
{
    ogg_packet packet{};
    packet.packet = reinterpret_cast<unsigned char *>(const_cast<char *>(ABytes.constData()));
    packet.bytes = static_cast<long>(ABytes.size());
    packet.b_o_s = AFirst ? 1 : 0;
    packet.e_o_s = 0;
    packet.granulepos = 0;
    packet.packetno = ANumber;
    return packet;
}

// libvorbis accepts the comment header only after the identification header, hence the fixed
// order.
bool parseHeaders(TVorbisState &AState, const QByteArray &AIdentification, const QByteArray &AComment)
{
    if (AIdentification.isEmpty() || AComment.isEmpty())
        return false;
    ogg_packet identification = makePacket(AIdentification, true, 0);
    ogg_packet comment = makePacket(AComment, false, 1);
    return vorbis_synthesis_headerin(&AState.Info, &AState.Comment, &identification) == 0 &&
           vorbis_synthesis_headerin(&AState.Info, &AState.Comment, &comment) == 0;
}

// A page of our own: header fields, lacing values for ABody's packets as
// ALacing gives them, the checksum set.
QByteArray buildPage(quint8 AFlags, qint64 AGranule, quint32 ASerial, quint32 ASequence, const QByteArray &ALacing,
                     const QByteArray &ABody)
{
    // The fixed header starts zeroed, so the stream version (byte 4) is 0 and the checksum field
    // (bytes 22 to 25) is 0 until ogg_page_checksum_set fills it.
    QByteArray page(TOggHeader::kFixedSize, '\0');
    auto *p = reinterpret_cast<uchar *>(page.data());
    std::memcpy(p, "OggS", 4);
    p[5] = AFlags;
    qToLittleEndian<qint64>(AGranule, p + 6);
    qToLittleEndian<quint32>(ASerial, p + 14);
    qToLittleEndian<quint32>(ASequence, p + 18);
    // The segment count is one byte, so ALacing may hold at most 255 values.
    p[26] = static_cast<uchar>(ALacing.size());
    page += ALacing;
    const qsizetype headerSize = page.size();
    page += ABody;
    // og points into page, and the checksum is written into page's own header bytes. This is done
    // after the last append so that the buffer no longer moves.
    ogg_page og{};
    og.header = reinterpret_cast<unsigned char *>(page.data());
    og.header_len = static_cast<long>(headerSize);
    og.body = og.header + headerSize;
    og.body_len = static_cast<long>(ABody.size());
    ogg_page_checksum_set(&og);
    return page;
}

// The lacing values of one packet that ends on its page (ASize < 255 * 255).
QByteArray lacingOf(qsizetype ASize)
{
    // 600 bytes give 255, 255, 90. 510 bytes give 255, 255, 0, where the trailing 0 tells the
    // reader the packet has ended.
    QByteArray lacing(ASize / 255, char(255));
    lacing += char(ASize % 255);
    return lacing;
}
} // namespace

void TOggVorbisCommentEditor::Reset()
{
    FLastError.clear();
    FIsOgg = false;
    FOffset = 0;
    FSerial = 0;
    FIdentification.clear();
    FComment.clear();
    FSetup.clear();
    FIdentificationPage = TOggHeader();
    FIdentificationPageOffset = -1;
    FCommentPage = TOggHeader();
    FCommentPageOffset = -1;
    // Starts true; only TraceLayout and Open clear it. Offsets of -1 mean the page was not seen.
    FLayoutKnown = true;
    FTracePacket = 0;
    FTraceInPacket = false;
    FIdentificationAlone = false;
    FCommentRuns.clear();
    FSetupEndPageOffset = -1;
    FSetupEndPage = TOggHeader();
    FSetupEndSegment = -1;
    FSetupEndBodyOffset = 0;
}

bool TOggVorbisCommentEditor::Fail(const QString &AError)
{
    FLastError = AError;
    return false;
}

bool TOggVorbisCommentEditor::Open(QIODevice &AStream, qint64 AOffset)
{
    Reset();
    FOffset = AOffset;
    if (AOffset < 0 || !AStream.seek(AOffset))
        return Fail(QStringLiteral("Cannot read the stream"));

    // The libogg stream state is made only once the identification page is found, with that page's
    // serial.
    TPageReader reader(AStream, AOffset);
    std::unique_ptr<TStreamState> stream;
    qint64 headerBytes = 0;
    // The first three packets of the chosen stream, in order.
    QByteArray packets[3];
    int packetCount = 0;
    bool first = true;
    for (;;) {
        ogg_page page;
        const unsigned char *other = nullptr;
        qint64 otherSize = 0;
        const TPageReader::TItem item = reader.Next(page, other, otherSize);
        if (item == TPageReader::iError)
            return Fail(QStringLiteral("Cannot read the stream"));
        if (item == TPageReader::iEnd)
            break;
        // Damaged data after a whole page is tolerated, but a damaged start means the offset is no
        // Ogg stream.
        if (item == TPageReader::iOther) {
            // Damaged pages are passed over, but the stream has to begin with one that is whole.
            if (first)
                return Fail(Format(QStringLiteral("No Ogg page at offset %d"), {AOffset}));
            continue;
        }
        first = false;
        FIsOgg = true;
        const qint64 position = reader.ItemPosition();
        // Scanning stops beyond kMaxHeaderScan; packets still missing then make Open fail below.
        if (position - AOffset > kMaxHeaderScan)
            break;
        const quint32 serial = static_cast<quint32>(ogg_page_serialno(&page));
        // Before a stream is chosen, the first page without the beginning-of-stream flag ends the
        // search.
        if (!stream) {
            // The streams of a file begin with their first pages, all before any other page.
            if (!ogg_page_bos(&page))
                return Fail(QStringLiteral("The file holds no Vorbis stream"));
            // The first lacing value is below 255, so the identification packet ends in the first
            // segment. It must be at least kSize bytes and start with the signature. A beginning
            // page of another codec is passed over.
            const bool identification = page.header[26] > 0 && page.header[27] >= TVorbisHeader::kSize &&
                                        page.header[27] < 255 && page.body_len >= TVorbisHeader::kSize &&
                                        std::memcmp(page.body, kIdentificationSignature.constData(), 7) == 0;
            if (!identification)
                continue;
            stream = std::make_unique<TStreamState>(static_cast<int>(serial));
            FSerial = serial;
            FIdentificationPage = TOggHeader::FromBytes(reinterpret_cast<const char *>(page.header), page.header_len);
            FIdentificationPageOffset = position;
        } else if (serial != FSerial || ogg_page_bos(&page)) {
            continue;
        }

        // Traced before pagein, so the layout is recorded even for a page libogg then refuses.
        TraceLayout(page.header, position);
        headerBytes += page.body_len;
        if (headerBytes > kMaxHeaderBytes)
            break;
        if (ogg_stream_pagein(&stream->S, &page) != 0)
            break;
        ogg_packet packet;
        int result = 0;
        // packetout returns 1 for a packet, 0 when it needs more pages and a negative value for a
        // gap of lost pages, which ends the scan.
        while (packetCount < 3 && (result = ogg_stream_packetout(&stream->S, &packet)) == 1)
            packets[packetCount++] = packetBytes(packet);
        if (result < 0 || packetCount == 3)
            break;
    }

    // Packets are only kept when their type signature matches their place.
    if (packetCount > 0 && packets[0].size() >= TVorbisHeader::kSize && packets[0].startsWith(kIdentificationSignature))
        FIdentification = packets[0];
    if (packetCount > 1 && packets[1].startsWith(kCommentSignature))
        FComment = packets[1];
    if (packetCount > 2 && packets[2].startsWith(kSetupSignature))
        FSetup = packets[2];
    // The traced runs must add up to the packet libogg assembled; otherwise the byte positions
    // cannot be trusted.
    if (!FComment.isEmpty()) {
        qint64 traced = 0;
        for (const TRun &run : FCommentRuns)
            traced += run.Size;
        if (traced != FComment.size() || FCommentRuns.isEmpty())
            FLayoutKnown = false;
    }
    // Write needs the page where the setup packet ends.
    if (FSetup.isEmpty() || FSetupEndPageOffset < 0)
        FLayoutKnown = false;

    // Checked from the most basic failure to the most specific, so the message names the first
    // thing missing.
    if (!FIsOgg)
        return Fail(Format(QStringLiteral("No Ogg page at offset %d"), {AOffset}));
    if (!HasIdentification())
        return Fail(QStringLiteral("The file holds no Vorbis stream"));
    if (!HeadersComplete())
        return Fail(QStringLiteral("The header packets of the Vorbis stream are incomplete or damaged"));
    if (!FLayoutKnown)
        return Fail(QStringLiteral("The pages of the Vorbis headers cannot be followed"));
    return true;
}

// Walks the lacing values of each page of the chosen stream. FTracePacket counts the finished
// packets (0 identification, 1 comment, 2 setup). FTraceInPacket carries whether the previous page
// ended inside a packet.
void TOggVorbisCommentEditor::TraceLayout(const unsigned char *AHeader, qint64 APosition)
{
    if (FTracePacket >= 3)
        return;
    const int segments = AHeader[26];
    const unsigned char *lacing = AHeader + TOggHeader::kFixedSize;
    const bool continued = AHeader[5] & TOggHeader::kContinued;
    // File offset of the first body byte: the fixed header plus one lacing byte per segment.
    qint64 body = APosition + TOggHeader::kFixedSize + segments;
    const qint64 bodyStart = body;
    int segment = 0;
    // A continued page with no open packet: its leading segments up to the one below 255 are
    // skipped without counting a packet.
    if (continued && !FTraceInPacket) {
        // The rest of a packet whose start is lost: not part of any header.
        while (segment < segments) {
            body += lacing[segment];
            if (lacing[segment++] < 255)
                break;
        }
    } else if (!continued && FTraceInPacket) {
        // A packet that never ends: the layout cannot be followed.
        FLayoutKnown = false;
        FTraceInPacket = false;
    }
    for (; segment < segments; ++segment) {
        const int size = lacing[segment];
        // While the comment packet is traced, its first page is remembered and its bytes are kept
        // as file runs. A segment that starts where the last run ends extends that run. A page
        // break starts a new run, because the next page's header lies between.
        if (FTracePacket == 1) {
            if (FCommentPageOffset < 0) {
                FCommentPageOffset = APosition;
                FCommentPage =
                    TOggHeader::FromBytes(reinterpret_cast<const char *>(AHeader), TOggHeader::kFixedSize + segments);
            }
            if (size > 0) {
                if (!FCommentRuns.isEmpty() && FCommentRuns.last().Position + FCommentRuns.last().Size == body)
                    FCommentRuns.last().Size += size;
                else
                    FCommentRuns.append({body, size});
            }
        }
        body += size;
        // A lacing value of 255 means the packet goes on in the next segment.
        FTraceInPacket = size == 255;
        if (size == 255)
            continue;
        ++FTracePacket;
        // True only when the identification packet is the whole identification page, so Write can
        // copy that page unchanged.
        if (FTracePacket == 1)
            FIdentificationAlone = APosition == FIdentificationPageOffset && !continued && segment == segments - 1;
        // For the setup packet, the page, the index of its last segment and the body bytes up to
        // that segment's end are stored. Returning here ends all tracing, since FTracePacket is
        // now 3.
        if (FTracePacket == 3) {
            FSetupEndPageOffset = APosition;
            FSetupEndPage =
                TOggHeader::FromBytes(reinterpret_cast<const char *>(AHeader), TOggHeader::kFixedSize + segments);
            FSetupEndSegment = segment;
            FSetupEndBodyOffset = body - bodyStart;
            return;
        }
    }
}

// Maps an offset within the comment packet to a file offset through the runs; an offset equal to
// the packet size maps to just past the last run. With runs {1000, 300} and {5000, 200}, offset
// 299 gives 1299, 300 gives 5000 and 500 gives 5200. Gives -1 when the layout is unknown or the
// offset is out of range.
qint64 TOggVorbisCommentEditor::CommentBytePosition(qint64 APacketOffset) const
{
    if (FComment.isEmpty() || !FLayoutKnown || APacketOffset < 0 || APacketOffset > FComment.size())
        return -1;
    qint64 left = APacketOffset;
    for (const TRun &run : FCommentRuns) {
        if (left < run.Size || (left == run.Size && &run == &FCommentRuns.last()))
            return run.Position + left;
        left -= run.Size;
    }
    return -1;
}

// The caller initialises and clears AComments; only the local vorbis_info is cleared here.
bool TOggVorbisCommentEditor::ReadComments(vorbis_comment &AComments) const
{
    if (!HasIdentification() || !HasComment())
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    ogg_packet identification = makePacket(FIdentification, true, 0);
    ogg_packet comment = makePacket(FComment, false, 1);
    const bool parsed = vorbis_synthesis_headerin(&info, &AComments, &identification) == 0 &&
                        vorbis_synthesis_headerin(&info, &AComments, &comment) == 0;
    vorbis_info_clear(&info);
    return parsed;
}

bool TOggVorbisCommentEditor::ReadComments(TOggVorbisComments &AComments) const
{
    return ParseComments(FIdentification, FComment, AComments);
}

// AComments is emptied first, so on failure it holds nothing from an earlier call.
bool TOggVorbisCommentEditor::ParseComments(const QByteArray &AIdentification, const QByteArray &AComment,
                                            TOggVorbisComments &AComments)
{
    AComments = TOggVorbisComments();
    TVorbisState state;
    if (!parseHeaders(state, AIdentification, AComment))
        return false;
    // The vendor as the packet holds it (libvorbis's copy ends at a NUL byte);
    // libvorbis has checked that its length fits the packet.
    const quint32 vendorLength = qFromLittleEndian<quint32>(AComment.constData() + 7);
    // The length is at bytes 7 to 10, right after the signature, and the vendor string starts at
    // byte 11.
    AComments.Vendor = AComment.mid(11, vendorLength);
    for (int i = 0; i < state.Comment.comments; ++i)
        AComments.Comments.append(QByteArray(state.Comment.user_comments[i], state.Comment.comment_lengths[i]));
    return true;
}

// Searches backwards from the end of AStream, within kLastPageSearch bytes but not before AStart.
// It looks for the last page of ASerial on which a packet ends (granule not -1) and whose checksum
// holds. Returns false on a failed seek or read, or when no such page is found.
bool TOggVorbisCommentEditor::FindLastPage(QIODevice &AStream, quint32 ASerial, qint64 AStart, TOggHeader &APage,
                                           qint64 &APosition)
{
    const qint64 size = AStream.size();
    const qint64 floor = qMax(AStart, size - kLastPageSearch);
    // Blocks overlap by three bytes so that no "OggS" is cut in two.
    qint64 blockEnd = size;
    while (blockEnd > floor) {
        const qint64 blockStart = qMax(floor, blockEnd - kReadBlock);
        if (!AStream.seek(blockStart))
            return false;
        const QByteArray block = AStream.read(blockEnd - blockStart);
        if (block.size() != blockEnd - blockStart)
            return false;
        // Each hit searches again from one byte before it; a hit at 0 ends the block.
        for (qsizetype at = block.lastIndexOf("OggS"); at >= 0; at = at > 0 ? block.lastIndexOf("OggS", at - 1) : -1) {
            const qint64 position = blockStart + at;
            if (!AStream.seek(position))
                return false;
            // The fixed header plus the largest possible lacing table; near the end fewer bytes
            // come back, which the HeaderSize test below catches.
            const QByteArray header = AStream.read(TOggHeader::kFixedSize + 255);
            const TOggHeader page = TOggHeader::FromBytes(header.constData(), header.size());
            if (!page.IsValid() || page.StreamVersion != 0 || page.Serial != ASerial || page.AbsolutePosition == -1 ||
                header.size() < page.HeaderSize() || position + page.HeaderSize() + page.BodySize() > size)
                continue;
            // Only a page whose checksum holds counts.
            if (!AStream.seek(position + page.HeaderSize()))
                return false;
            // The checksum is recomputed into this copy of the header and compared with the stored
            // value in page.Checksum.
            QByteArray head = header.left(page.HeaderSize());
            QByteArray body = AStream.read(page.BodySize());
            if (body.size() != page.BodySize())
                continue;
            ogg_page og{};
            og.header = reinterpret_cast<unsigned char *>(head.data());
            og.header_len = static_cast<long>(head.size());
            og.body = reinterpret_cast<unsigned char *>(body.data());
            og.body_len = static_cast<long>(body.size());
            ogg_page_checksum_set(&og);
            if (qFromLittleEndian<quint32>(head.constData() + 22) != page.Checksum)
                continue;
            APage = page;
            APosition = position;
            return true;
        }
        if (blockStart == floor)
            break;
        // The next block ends three bytes into this one.
        blockEnd = blockStart + 3;
    }
    return false;
}

bool TOggVorbisCommentEditor::Write(QIODevice &ASource, QIODevice &ATarget, const QByteArray &ACommentPacket)
{
    FLastError.clear();
    if (!HeadersComplete() || !FLayoutKnown)
        return Fail(QStringLiteral("The header packets of the Vorbis stream are incomplete or damaged"));
    // A packet the reader would give up on is not written.
    if (FIdentification.size() + ACommentPacket.size() + FSetup.size() > kMaxHeaderBytes)
        return Fail(QStringLiteral("The new comment packet is too large"));
    // The new packet is checked against the identification header before any byte is written.
    TOggVorbisComments check;
    if (!ParseComments(FIdentification, ACommentPacket, check))
        return Fail(QStringLiteral("The new comment packet is not a valid Vorbis comment header"));

    QString reason;
    const auto write = [&](const void *AData, qint64 ASize) {
        return FileGuards::WriteAll(ATarget, static_cast<const char *>(AData), ASize, &reason);
    };
    const auto writeFailed = [&] { return Fail(Format(QStringLiteral("Cannot write: %s"), {reason})); };
    const auto readFailed = [&] {
        return Fail(Format(QStringLiteral("Cannot read: %s"), {FileGuards::DeviceErrorText(ASource)}));
    };

    // The bytes in front of the first page, as they are.
    if (!ASource.seek(0))
        return readFailed();
    // The bytes before FOffset are copied in blocks; an empty read before the count is reached
    // counts as a read failure.
    for (qint64 left = FOffset; left > 0;) {
        const QByteArray block = ASource.read(qMin<qint64>(left, kReadBlock));
        if (block.isEmpty())
            return readFailed();
        if (!write(block.constData(), block.size()))
            return writeFailed();
        left -= block.size();
    }

    // sHeaders runs until the setup end page. sAudio renumbers the stream's later pages. sDone
    // copies everything unchanged and is entered after an end-of-stream page, a new link with the
    // same serial, or when the setup page was the stream's last.
    enum { sHeaders, sAudio, sDone } state = sHeaders;
    bool headersWritten = false;
    // Unsigned, so a drop in page count is held as wraparound. If the old headers ran over pages 1
    // to 3 and the new ones take pages 1 and 2, shift is 0xFFFFFFFF, and page 4 becomes 3.
    quint32 shift = 0; // added to the page numbers of the pages behind the headers
    const quint32 identificationNumber = FIdentificationPage.PageNumber;

    // The comment and setup packets on pages of their own, numbered on from the identification page.
    const auto writeHeaderPages = [&]() -> bool {
        TStreamState stream(static_cast<int>(FSerial));
        // Set so libogg puts no beginning-of-stream flag on the first new page, and numbering goes
        // on after the identification page.
        stream.S.b_o_s = 1; // the identification page is written apart
        stream.S.pageno = static_cast<long>(identificationNumber) + 1;
        // Other packets after the setup packet on its last page; if any, they keep the
        // end-of-stream flag instead of the setup packet.
        const bool remainder = FSetupEndSegment + 1 < FSetupEndPage.Segments;
        ogg_packet comment = makePacket(ACommentPacket, false, 1);
        ogg_packet setup = makePacket(FSetup, false, 2);
        setup.e_o_s = (FSetupEndPage.TypeFlag & TOggHeader::kLastPage) && !remainder ? 1 : 0;
        if (ogg_stream_packetin(&stream.S, &comment) != 0 || ogg_stream_packetin(&stream.S, &setup) != 0)
            return Fail(QStringLiteral("Cannot page the header packets"));
        ogg_page page;
        // Flushing until empty ends the new pages exactly at the setup packet's end, so the
        // remainder and audio start on fresh pages.
        while (ogg_stream_flush(&stream.S, &page) != 0)
            if (!write(page.header, page.header_len) || !write(page.body, page.body_len))
                return writeFailed();
        // stream.S.pageno is now the number after the last new page; shift turns the old following
        // number into it.
        shift = static_cast<quint32>(stream.S.pageno) - FSetupEndPage.PageNumber - 1;
        return true;
    };

    // The reader positions itself from FOffset on, but does not seek, hence the seek below.
    TPageReader reader(ASource, FOffset);
    if (!ASource.seek(FOffset))
        return readFailed();
    for (;;) {
        ogg_page page;
        const unsigned char *other = nullptr;
        qint64 otherSize = 0;
        const TPageReader::TItem item = reader.Next(page, other, otherSize);
        if (item == TPageReader::iError)
            return readFailed();
        if (item == TPageReader::iEnd)
            break;
        if (item == TPageReader::iOther) {
            if (!write(other, otherSize))
                return writeFailed();
            continue;
        }
        const qint64 position = reader.ItemPosition();
        // Only pages of the chosen stream at or after its identification page are handled; all
        // others, and damaged runs, are copied as they are.
        const bool ours = state != sDone && static_cast<quint32>(ogg_page_serialno(&page)) == FSerial &&
                          position >= FIdentificationPageOffset;
        if (!ours) {
            if (!write(page.header, page.header_len) || !write(page.body, page.body_len))
                return writeFailed();
            continue;
        }
        if (state == sAudio) {
            if (ogg_page_bos(&page)) {
                // A new stream with the same serial number: another link of a chained file.
                state = sDone;
            } else if (shift != 0) {
                // The page number is rewritten at bytes 18 to 21 of a copy, and the checksum is
                // redone over the new header and the old body.
                QByteArray header(reinterpret_cast<const char *>(page.header), page.header_len);
                qToLittleEndian<quint32>(static_cast<quint32>(ogg_page_pageno(&page)) + shift, header.data() + 18);
                page.header = reinterpret_cast<unsigned char *>(header.data());
                ogg_page_checksum_set(&page);
                if (!write(header.constData(), header.size()) || !write(page.body, page.body_len))
                    return writeFailed();
                if (ogg_page_eos(&page))
                    state = sDone;
                continue;
            }
            if (ogg_page_eos(&page))
                state = sDone;
            if (!write(page.header, page.header_len) || !write(page.body, page.body_len))
                return writeFailed();
            continue;
        }

        // A header page of the Vorbis stream.
        if (position > FSetupEndPageOffset)
            return Fail(QStringLiteral("The file changed while it was written"));
        // Kept as it is when the identification packet fills the page alone. Otherwise it is
        // rebuilt with just that packet, keeping its number, first-page flag and granule 0; the
        // packets that shared it are written anew below.
        if (position == FIdentificationPageOffset) {
            if (FIdentificationAlone) {
                if (!write(page.header, page.header_len) || !write(page.body, page.body_len))
                    return writeFailed();
            } else {
                // Other packets share the identification page: it gets a page of its own.
                const QByteArray rebuilt = buildPage(TOggHeader::kFirstPage, 0, FSerial, identificationNumber,
                                                     lacingOf(FIdentification.size()), FIdentification);
                if (!write(rebuilt.constData(), rebuilt.size()))
                    return writeFailed();
            }
        }
        // The new comment and setup pages go out at the page where the comment starts. Old header
        // pages between it and the setup end page are never written.
        if (!headersWritten && position >= FCommentPageOffset) {
            if (!writeHeaderPages())
                return false;
            headersWritten = true;
        }
        if (position == FSetupEndPageOffset) {
            if (!headersWritten)
                return Fail(QStringLiteral("The file changed while it was written"));
            // Packets behind the setup packet on its last page go on a page of their own.
            const int first = FSetupEndSegment + 1;
            const int segments = page.header[26];
            if (first < segments) {
                const QByteArray lacing(reinterpret_cast<const char *>(page.header) + TOggHeader::kFixedSize + first,
                                        segments - first);
                // Keeps the old granule only if a packet ends on the new page; otherwise it is -1,
                // as for a page on which no packet ends.
                bool packetEnds = false;
                for (const char value : lacing)
                    packetEnds |= static_cast<uchar>(value) < 255;
                const QByteArray body(reinterpret_cast<const char *>(page.body) + FSetupEndBodyOffset,
                                      page.body_len - FSetupEndBodyOffset);
                // Follows the new header pages; the increment below moves the later pages one
                // further.
                const quint32 number = FSetupEndPage.PageNumber + 1 + shift;
                const QByteArray rest =
                    buildPage(FSetupEndPage.TypeFlag & TOggHeader::kLastPage,
                              packetEnds ? FSetupEndPage.AbsolutePosition : -1, FSerial, number, lacing, body);
                if (!write(rest.constData(), rest.size()))
                    return writeFailed();
                ++shift;
            }
            state = (FSetupEndPage.TypeFlag & TOggHeader::kLastPage) ? sDone : sAudio;
        }
    }
    // The setup end page never came, so the source is no longer what Open read.
    if (state == sHeaders)
        return Fail(QStringLiteral("The file changed while it was written"));
    return true;
}
