/*
 * Converts the play counter to and from four big-endian bytes; a counter of 0 makes GetExists
 * report the frame as absent.
 */
#include "vexaid3v2pcntfield.h"

#include "core/format.h"
#include "id3v2taghelper.h"

TVexaID3v2PCNTField::TVexaID3v2PCNTField(quint32 ACounter)
    : TVexaID3v2BaseTagField(QByteArrayLiteral("PCNT")), FCounter(ACounter)
{
}

QString TVexaID3v2PCNTField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Counter: %u, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), FCounter, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2PCNTField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    // No Clear runs first; the counter is simply replaced by the value read.
    FCounter = TID3v2TagHelper::ReadBigEndian(AData.left(4));
}

QByteArray TVexaID3v2PCNTField::SaveData(TID3v2TagModes ATagModes) const
{
    Q_UNUSED(ATagModes);
    return TID3v2TagHelper::WriteBigEndian32(FCounter);
}
