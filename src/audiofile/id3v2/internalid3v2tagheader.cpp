/*
 * Reads, writes and resets the 10-byte tag header, whose parts TInternalID3v2TagHeader keeps as
 * plain fields. LoadFromStream resets first, so a failed read leaves the defaults: no tag and size
 * -1. Update prepares the fields for a fresh save, and SaveToStream writes out whatever the fields
 * hold.
 */
#include "internalid3v2tagheader.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "id3v2taghelper.h"

#include <QIODevice>

void TInternalID3v2TagHeader::LoadFromStream(QIODevice &AStream)
{
    Reset();
    const qint64 start = AStream.pos();
    // Fewer than 10 bytes, or no "ID3" at the start, leaves FExists false, so ValidTag fails and
    // SizeOnDisc gives 0.
    const QByteArray bytes = AStream.read(kSize);
    if (bytes.size() < kSize || !bytes.startsWith("ID3"))
        return;
    FExists = true;
    FMajorVersion = static_cast<quint8>(bytes.at(3));
    FMinorVersion = static_cast<quint8>(bytes.at(4));
    const auto flags = static_cast<quint8>(bytes.at(5));
    FUnsynchronisation = flags & 0x80;
    FExtendedHeader = flags & 0x40;
    FExperimental = flags & 0x20;
    FFooterPresent = flags & (0x10 | 0x08 | 0x04 | 0x01);
    // The four size bytes carry 7 bits each, so the size is at most 0x0FFFFFFF. It counts only the
    // bytes after the 10-byte header.
    FTagSize = qint32(TID3v2TagHelper::ReadSynchsafe(bytes.mid(6, 4)));
    // Comparing the size with the stream's size alone is not enough; a tag that does
    // not fit behind its header would end past the file, so it is broken too.
    if (qint64(FTagSize) + kSize > AStream.size() - start) {
        FTagSize = 0;
        FBrokenHeader = true;
    }
}

void TInternalID3v2TagHeader::SaveToStream(QIODevice &AStream) const
{
    QByteArray bytes("ID3");
    bytes += char(FMajorVersion);
    bytes += char(FMinorVersion);
    bytes += char((FUnsynchronisation ? 0x80 : 0) | (FExtendedHeader ? 0x40 : 0) | (FExperimental ? 0x20 : 0) |
                  (FFooterPresent ? 0x10 : 0));
    // A negative size, such as the default -1, is written as 0.
    bytes += TID3v2TagHelper::WriteSynchsafe(quint32(qMax(0, FTagSize)));
    if (AStream.write(bytes) != bytes.size())
        throw EVexaAudioFile(QStringLiteral("Error writing ID3v2 tag: ") + AStream.errorString());
}

void TInternalID3v2TagHeader::Update(qint32 ANewTagSize, TID3v2TagModes ATagModes)
{
    FTagSize = ANewTagSize;
    FMajorVersion = (ATagModes & tmSaveID3v24) ? 4 : 3;
    FMinorVersion = 0;
    FUnsynchronisation = false;
    FExtendedHeader = false;
    FExperimental = false;
    FFooterPresent = false;
}
