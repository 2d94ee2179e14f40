/*
 * Keeps a frame's bytes without decoding them: LoadFromData stores them, and SaveData returns them
 * as they are. The unsynchronisation flag and the tag modes are ignored.
 */
#include "vexaid3v2undefinedfield.h"

#include "core/format.h"

TVexaID3v2UndefinedField::TVexaID3v2UndefinedField(const QByteArray &AKey, const QByteArray &AData)
    : TVexaID3v2BaseTagField(AKey), FData(AData)
{
}

QString TVexaID3v2UndefinedField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Size: %d, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), qint64(FData.size()), ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2UndefinedField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    FData = AData;
}

QByteArray TVexaID3v2UndefinedField::SaveData(TID3v2TagModes ATagModes) const
{
    Q_UNUSED(ATagModes);
    return FData;
}
