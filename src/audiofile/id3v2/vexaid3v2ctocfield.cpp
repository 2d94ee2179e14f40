/*
 * Reads and writes the table-of-contents frame's fixed part after the element ID: one flags byte,
 * one entry-count byte, then that many NUL-terminated child element IDs, with sub-frames following
 * through TVexaID3v2EmbeddingField. Bit 0x02 marks the top-level table and bit 0x01 ordered
 * entries; other flag bits are dropped on reading, so they are never written back.
 */
#include "vexaid3v2ctocfield.h"

#include "core/format.h"

namespace {
constexpr char kTopLevelFlag = 0x02;
constexpr char kOrderedFlag = 0x01;
} // namespace

TVexaID3v2CTOCField::TVexaID3v2CTOCField(const QByteArray &AElementID, bool ATopLevel, bool AOrdered,
                                         const QList<QByteArray> &AChildren)
    : TVexaID3v2EmbeddingField(QByteArrayLiteral("CTOC")), FTopLevel(ATopLevel), FOrdered(AOrdered),
      FChildren(AChildren)
{
    FElementID = AElementID;
}

QString TVexaID3v2CTOCField::ToString() const
{
    QStringList children;
    for (const QByteArray &child : FChildren)
        children << QString::fromLatin1(child);
    return Format(QStringLiteral("Key: %s, Element: %s, Top level: %s, Ordered: %s, Entries: %s, Class: %s, "
                                 "Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FElementID),
                   FTopLevel ? QStringLiteral("True") : QStringLiteral("False"),
                   FOrdered ? QStringLiteral("True") : QStringLiteral("False"), children.join(QLatin1Char(' ')),
                   ClassName(), GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

QString TVexaID3v2CTOCField::Summary() const
{
    // The entries are joined with single spaces and the whole line trimmed, so the trailing space
    // disappears when there is no title.
    return QString(QString::fromLatin1(FElementID + ": " + FChildren.join(' ')) + QLatin1Char(' ') + Title()).trimmed();
}

void TVexaID3v2CTOCField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    FChildren.clear();
    qsizetype at = ReadElementID(AData, 0);
    // At least the flags byte and the count byte must follow the element ID; otherwise the element
    // ID is cleared and the frame does not exist.
    if (at < 0 || AData.size() - at < 2) {
        FElementID.clear();
        return;
    }
    const char flags = AData.at(at);
    FTopLevel = flags & kTopLevelFlag;
    FOrdered = flags & kOrderedFlag;
    const int count = quint8(AData.at(at + 1));
    at += 2;
    // The loop stops at the promised count or at the data's end, whichever comes first; e.g. count
    // 3 with only "ch0\0ch1\0" left reads two entries and leaves no bytes for sub-frames.
    for (int i = 0; i < count && at < AData.size(); ++i) {
        const qsizetype end = AData.indexOf('\0', at);
        const QByteArray child = AData.mid(at, end < 0 ? -1 : end - at);
        // An empty entry, made by two adjacent NULs, still uses up one of the count but is not
        // kept.
        if (!child.isEmpty())
            FChildren << child;
        // An entry without a NUL takes the rest of the data, so no sub-frames are read after it.
        at = end < 0 ? AData.size() : end + 1;
    }
    ReadSubframes(AData, at);
}

QByteArray TVexaID3v2CTOCField::SaveData(TID3v2TagModes ATagModes) const
{
    QByteArray bytes = ElementIDBytes();
    bytes += char((FTopLevel ? kTopLevelFlag : 0) | (FOrdered ? kOrderedFlag : 0));
    // The count is one byte: a table holds at most 255 entries.
    const qsizetype count = qMin<qsizetype>(FChildren.size(), 255);
    bytes += char(count);
    // Entries beyond the 255th are not written, so the count byte matches the entries that follow.
    for (qsizetype i = 0; i < count; ++i)
        bytes += FChildren.at(i) + '\0';
    return bytes + SubframeBytes(ATagModes);
}
