#include "id3v2framewalker.h"

#include "id3v2framefactory.h"
#include "id3v2taghelper.h"

namespace {
// Frames of these sizes are not what their header says.
constexpr qint64 kMaxExperimentalFrame = 1048576;
constexpr qint64 kMaxUnknownFrame = 131072;
// Compressed frames are inflated only up to these sizes.
constexpr qsizetype kMaxCompressedFrame = 256 * 1024;
constexpr quint32 kMaxInflatedFrame = 16 * 1024 * 1024;

// The ID trimmed of blanks and control characters.
QByteArray trimmedID(const QByteArray &AID)
{
    qsizetype start = 0, end = AID.size();
    while (start < end && static_cast<quint8>(AID.at(start)) <= 32)
        ++start;
    while (end > start && static_cast<quint8>(AID.at(end - 1)) <= 32)
        --end;
    return AID.mid(start, end - start);
}

QByteArray inflate(const QByteArray &AData, quint32 AExpectedSize)
{
    if (AData.isEmpty() || AData.size() > kMaxCompressedFrame || AExpectedSize == 0 ||
        AExpectedSize > kMaxInflatedFrame)
        return {};
    QByteArray withSize = TID3v2TagHelper::WriteBigEndian32(AExpectedSize) + AData;
    QByteArray out = qUncompress(withSize);
    if (out.size() > qsizetype(kMaxInflatedFrame))
        return {};
    return out;
}
} // namespace

TID3v2FrameWalker::TID3v2FrameWalker(const QByteArray &ABody, int AMajorVersion, bool AExtendedHeader, bool ASynchsafe,
                                     bool AAllUnsynchronised, bool AFastDecoding)
    : FBody(ABody), FMajorVersion(AMajorVersion), FSynchsafe(ASynchsafe), FAllUnsynchronised(AAllUnsynchronised),
      FFastDecoding(AFastDecoding)
{
    FPos = SkipExtendedHeader(AExtendedHeader);
    FLastFrameEnd = FPos;
}

qsizetype TID3v2FrameWalker::SkipExtendedHeader(bool AExtendedHeader) const
{
    // Some taggers set the extended-header flag with no extended header
    // there: the frames start right behind the tag header, and what would be
    // the extended header's size is the first frame's ID.
    const QByteArray sizeBytes = FBody.left(4);
    if (!AExtendedHeader || TID3v2TagHelper::IsFrameIDSyntax(sizeBytes))
        return 0;
    // Version 2.3 counts the extended header without its size bytes, 2.4 with them.
    const qsizetype start = FMajorVersion == 3 ? 4 + qsizetype(TID3v2TagHelper::ReadBigEndian(sizeBytes))
                                               : qsizetype(TID3v2TagHelper::ReadSynchsafe(sizeBytes));
    return start < 4 || start > FBody.size() ? FBody.size() : start;
}

bool TID3v2FrameWalker::Next(TFrame &AFrame)
{
    while (!FEnded && FPos + TID3v2FrameHeader::kSize <= FBody.size()) {
        switch (Step(AFrame)) {
        case TStep::Frame:
            return true;
        case TStep::End:
            FEnded = true;
            break;
        case TStep::Skipped:
            break;
        }
    }
    return false;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::Step(TFrame &AFrame)
{
    static constexpr TRepair kHeaderRepairs[] = {
        &TID3v2FrameWalker::DropMusicMatchNCON,   &TID3v2FrameWalker::SkipOneByteWOAR,
        &TID3v2FrameWalker::ReadFrameBehindNORM,  &TID3v2FrameWalker::EndAtNonFrame,
        &TID3v2FrameWalker::DropTwoByteComment,   &TID3v2FrameWalker::SkipFrameWithoutSize,
        &TID3v2FrameWalker::SkipFrameWithoutData,
    };
    TID3v2FrameHeader &header = AFrame.Header;
    FHeaderStart = FPos;
    header.Read(FBody, FPos, FSynchsafe, FMajorVersion);
    FPos += TID3v2FrameHeader::kSize;
    for (const TRepair repair : kHeaderRepairs)
        if (const TStep step = (this->*repair)(header); step != TStep::Frame)
            return step;

    quint32 inflatedSize = 0;
    const qint64 size = TakeFormatBytes(header, inflatedSize);
    const qsizetype dataStart = FPos;
    if (const TStep step = SkipImplausibleSize(header.FKey, size); step != TStep::Frame)
        return step;
    FPos = dataStart + qsizetype(qMin<qint64>(size, FBody.size() - dataStart));
    FLastFrameEnd = FPos;
    if (!IsReadable(header) || !ReadData(AFrame, dataStart, inflatedSize))
        return TStep::Skipped;
    if (header.FKey == "MCDI")
        return DropMCDI(dataStart, size);
    return TStep::Frame;
}

// --- repairs of the frame header ------------------------------------------------

TID3v2FrameWalker::TStep TID3v2FrameWalker::DropMusicMatchNCON(TID3v2FrameHeader &AHeader)
{
    // MusicMatch's "NCON" is dropped; garbage behind it ends the tag.
    if (AHeader.FKey != "NCON")
        return TStep::Frame;
    FPos = qsizetype(qMin<qint64>(FBody.size(), FPos + AHeader.FSize));
    return FrameIDAt(FPos) ? TStep::Skipped : TStep::End;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::SkipOneByteWOAR(TID3v2FrameHeader &AHeader)
{
    // An artist's web page of one byte holds no address.
    if (AHeader.FKey != "WOAR" || AHeader.FSize != 1)
        return TStep::Frame;
    FPos += 1;
    return TStep::Skipped;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::ReadFrameBehindNORM(TID3v2FrameHeader &AHeader)
{
    // MusicMatch's "NORM": 86 bytes whatever its size says, then the header of
    // the frame read in its place (its "COM " is a comment).
    if (AHeader.FKey != "NORM")
        return TStep::Frame;
    FNormMet = true;
    FPos += 86;
    if (!AHeader.Read(FBody, FPos, FSynchsafe, FMajorVersion))
        return TStep::End;
    FPos += TID3v2FrameHeader::kSize;
    if (AHeader.FKey == "COM ")
        AHeader.FKey = "COMM";
    return TStep::Frame;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::EndAtNonFrame(TID3v2FrameHeader &AHeader)
{
    // Padding, an ID with blanks or control characters, or the text "MP3ext"
    // that an encoder writes behind the frames: the tag ends here.
    const QByteArray &id = AHeader.FKey;
    return id == "MP3e" || trimmedID(id).size() < 4 ? TStep::End : TStep::Frame;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::DropTwoByteComment(TID3v2FrameHeader &AHeader)
{
    // A comment of two bytes followed by a frame holds nothing.
    if (AHeader.FKey != "COMM" || AHeader.FSize != 2)
        return TStep::Frame;
    TID3v2FrameHeader next;
    if (next.Read(FBody, FPos + 2, FSynchsafe, FMajorVersion) &&
        (TID3v2TagHelper::IsValidFrameID(next.FKey) || next.FKey == "TCMP" || next.FKey == "IPLS" ||
         next.FKey == "TORY" || next.FKey == "TYER")) {
        FPos += 2;
        return TStep::Skipped;
    }
    return TStep::Frame;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::SkipFrameWithoutSize(TID3v2FrameHeader &AHeader)
{
    // A frame that has only an ID: what was read as its size is the next frame's ID.
    if (!TID3v2TagHelper::IsValidFrameID(AHeader.FFirstFourBytesAsString))
        return TStep::Frame;
    FPos = FHeaderStart + 4;
    return TStep::Skipped;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::SkipFrameWithoutData(TID3v2FrameHeader &AHeader)
{
    // The next frame follows the header at once, whatever the size says.
    Q_UNUSED(AHeader);
    return FrameIDAt(FPos) ? TStep::Skipped : TStep::Frame;
}

// --- the frame's data -------------------------------------------------------------

qint64 TID3v2FrameWalker::TakeFormatBytes(TID3v2FrameHeader &AHeader, quint32 &AInflatedSize)
{
    // The grouping byte, the encryption method and the size of the data before
    // compression (a 2.4 frame's data length indicator) lie inside the declared
    // size. When they cannot, the flags are wrong and the frame is read as plain data.
    qint64 size = AHeader.FSize;
    qint64 extra = 0;
    qint64 sizeAt = -1;
    if (FMajorVersion == 3) {
        if (AHeader.FCompression) {
            sizeAt = 0;
            extra += 4;
        }
        extra += (AHeader.FEncryption ? 1 : 0) + (AHeader.FGroupingIdentity ? 1 : 0);
    } else {
        extra += (AHeader.FGroupingIdentity ? 1 : 0) + (AHeader.FEncryption ? 1 : 0);
        if (AHeader.FDataLengthIndicator) {
            sizeAt = extra;
            extra += 4;
        }
    }
    if (extra > size) {
        AHeader.FCompression = false;
        AHeader.FEncryption = false;
        AHeader.FDataLengthIndicator = false;
    } else {
        if (sizeAt >= 0) {
            const QByteArray sizeBytes = FBody.mid(FPos + sizeAt, 4);
            AInflatedSize = FMajorVersion == 3 ? TID3v2TagHelper::ReadBigEndian(sizeBytes)
                                               : TID3v2TagHelper::ReadSynchsafe(sizeBytes);
        }
        FPos += qsizetype(extra);
        size -= extra;
    }
    FPos = qMin(FPos, FBody.size());
    return qMax<qint64>(0, size);
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::SkipImplausibleSize(const QByteArray &AID, qint64 ASize)
{
    // Frames that are not what their header says: their data is not passed
    // over but searched for frames.
    if (TID3v2TagHelper::IsExperimentalFrame(AID) && ASize >= kMaxExperimentalFrame)
        return TStep::Skipped;
    const bool known = TID3v2FrameFactory::IsKnownID(AID) || AID == "MCDI";
    if (!known && ASize > kMaxUnknownFrame) {
        FPos = FHeaderStart + 1;
        return TStep::Skipped;
    }
    return TStep::Frame;
}

bool TID3v2FrameWalker::IsReadable(const TID3v2FrameHeader &AHeader) const
{
    // Encrypted frames cannot be read; fast decoding passes over what no list shows.
    return !AHeader.FEncryption && !(FFastDecoding && TID3v2TagHelper::IsFastSkipFrame(AHeader.FKey));
}

bool TID3v2FrameWalker::ReadData(TFrame &AFrame, qsizetype ADataStart, quint32 AInflatedSize) const
{
    AFrame.DataStart = ADataStart;
    AFrame.Data = FBody.mid(ADataStart, FPos - ADataStart);
    AFrame.Unsynchronised = AFrame.Header.FUnsynchronization || FAllUnsynchronised;
    if (AFrame.Unsynchronised)
        AFrame.Data = TID3v2TagHelper::DeUnsynchronise(AFrame.Data);
    if (AFrame.Header.FCompression) {
        // Inflated instead of skipped, within limits.
        AFrame.Data = inflate(AFrame.Data, AInflatedSize);
        return !AFrame.Data.isEmpty();
    }
    return true;
}

TID3v2FrameWalker::TStep TID3v2FrameWalker::DropMCDI(qsizetype ADataStart, qint64 ASize)
{
    // The music CD identifier is dropped; some writers declare it 4 bytes
    // longer than it is.
    if (ASize >= 4 && !FrameIDAt(ADataStart + ASize))
        FPos = qMin(FBody.size(), qsizetype(ADataStart + ASize - 4));
    FLastFrameEnd = FPos;
    return TStep::Skipped;
}

bool TID3v2FrameWalker::FrameIDAt(qsizetype AAt) const
{
    return TID3v2TagHelper::IsValidFrameID(FBody.mid(AAt, 4));
}
