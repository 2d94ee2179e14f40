/*
 * Reads and writes the chapter frame's fixed part, which sits between the element ID and the
 * sub-frames handled by TVexaID3v2EmbeddingField: four big-endian 32-bit values in the order start
 * time, end time, start offset, end offset. SaveData writes them in the same order LoadFromData
 * reads them.
 */
#include "vexaid3v2chapfield.h"

#include "audiofile/vexachapterlist.h"
#include "core/format.h"
#include "id3v2taghelper.h"

// A chapter made here keeps kNoOffset for both byte offsets, and its title becomes a TIT2
// sub-frame through SetTitle.
TVexaID3v2CHAPField::TVexaID3v2CHAPField(const QByteArray &AElementID, quint32 AStart, quint32 AEnd,
                                         const QString &ATitle)
    : TVexaID3v2EmbeddingField(QByteArrayLiteral("CHAP"))
{
    FElementID = AElementID;
    FStartTime = AStart;
    FEndTime = AEnd;
    SetTitle(ATitle);
}

QString TVexaID3v2CHAPField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Element: %s, Start: %u, End: %u, Title: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FElementID), FStartTime, FEndTime, Title(),
                   ClassName(), GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

QString TVexaID3v2CHAPField::Summary() const
{
    // trimmed() drops the trailing space left by an empty title, e.g. "ch0:
    // 00:00:00.000-00:01:00.000 ".
    return Format(QStringLiteral("%s: %s-%s %s"),
                  {QString::fromLatin1(FElementID), TVexaChapterListHelper::TimeText(FStartTime),
                   TVexaChapterListHelper::TimeText(FEndTime), Title()})
        .trimmed();
}

void TVexaID3v2CHAPField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    const qsizetype times = ReadElementID(AData, 0);
    // The four times need 16 bytes after the element ID's NUL; e.g. "ch0\0" followed by 12 bytes
    // fails, the element ID is cleared and GetExists becomes false.
    if (times < 0 || AData.size() - times < 16) {
        FElementID.clear();
        return;
    }
    FStartTime = TID3v2TagHelper::ReadBigEndian(AData.mid(times, 4));
    FEndTime = TID3v2TagHelper::ReadBigEndian(AData.mid(times + 4, 4));
    FStartOffset = TID3v2TagHelper::ReadBigEndian(AData.mid(times + 8, 4));
    FEndOffset = TID3v2TagHelper::ReadBigEndian(AData.mid(times + 12, 4));
    // Whatever follows the 16 bytes is parsed as sub-frames.
    ReadSubframes(AData, times + 16);
}

QByteArray TVexaID3v2CHAPField::SaveData(TID3v2TagModes ATagModes) const
{
    return ElementIDBytes() + TID3v2TagHelper::WriteBigEndian32(FStartTime) +
           TID3v2TagHelper::WriteBigEndian32(FEndTime) + TID3v2TagHelper::WriteBigEndian32(FStartOffset) +
           TID3v2TagHelper::WriteBigEndian32(FEndOffset) + SubframeBytes(ATagModes);
}
