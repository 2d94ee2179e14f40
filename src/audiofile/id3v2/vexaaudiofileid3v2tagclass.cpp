#include "vexaaudiofileid3v2tagclass.h"

#include "core/format.h"

#include <QIODevice>

TVexaAudioFileID3v2TagClass::TVexaAudioFileID3v2TagClass()
    : TVexaAbstractTagClass(QStringLiteral("ID3v2"))
{
}

QString TVexaAudioFileID3v2TagClass::GetVersion() const
{
    return Format(QStringLiteral("%d.%d"), {FMajorVersion, FMinorVersion});
}

TVexaAudioFileID3v2TagClass::Header TVexaAudioFileID3v2TagClass::ReadHeader(QIODevice &AStream)
{
    Header h;
    const QByteArray bytes = AStream.read(kHeaderSize);
    if (bytes.size() < kHeaderSize || !bytes.startsWith("ID3"))
        return h;
    const auto *b = reinterpret_cast<const quint8 *>(bytes.constData());
    h.major = b[3];
    h.minor = b[4];
    h.tagSize = (qint64(b[6] & 0x7F) << 21) | (qint64(b[7] & 0x7F) << 14) | (qint64(b[8] & 0x7F) << 7) |
                qint64(b[9] & 0x7F);
    if (h.tagSize > AStream.size()) {
        h.tagSize = 0;
        h.broken = true;
    }
    h.valid = h.major >= 2 && h.major <= 4 && h.tagSize > 0 && !h.broken;
    return h;
}

bool TVexaAudioFileID3v2TagClass::ID3v2TagExists(QIODevice &AStream, qint64 &ASize)
{
    const Header h = ReadHeader(AStream);
    ASize = h.valid ? h.tagSize + kHeaderSize : 0;
    return h.valid;
}

void TVexaAudioFileID3v2TagClass::LoadHeader(QIODevice &AStream)
{
    Clear();
    if (!AStream.seek(0))
        return;
    const Header h = ReadHeader(AStream);
    FMajorVersion = h.major;
    FMinorVersion = h.minor;
    FBrokenHeader = h.broken;
    FTagSize = h.tagSize;
    FExists = h.valid;
    FOffsetInStream = h.valid ? 0 : -1;
}

void TVexaAudioFileID3v2TagClass::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                                 TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Clear();
    const qint64 start = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    if (start < 0 || !AStream.seek(start))
        return;
    const Header h = ReadHeader(AStream);
    FMajorVersion = h.major;
    FMinorVersion = h.minor;
    FBrokenHeader = h.broken;
    FTagSize = h.tagSize;
    if (!h.valid)
        return;
    FExists = true;
    FOffsetInStream = start;
    // The size was checked against the stream, so this read is bounded by the file.
    if (AStream.seek(start))
        FRawTag = AStream.read(h.tagSize + kHeaderSize);
}

void TVexaAudioFileID3v2TagClass::SaveToStream(QIODevice &AStream)
{
    FEmptyTagWritten = false;
    if (FRawTag.isEmpty())
        return;
    if (AStream.write(FRawTag) != FRawTag.size())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing ID3v2 tag: %s"), {AStream.errorString()}));
}

void TVexaAudioFileID3v2TagClass::Clear()
{
    TVexaAbstractTagClass::Clear();
    FRawTag.clear();
    FTagSize = -1;
    FBrokenHeader = false;
    FEmptyTagWritten = false;
}
