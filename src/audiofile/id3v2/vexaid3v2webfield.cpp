/*
 * Reads and writes URL frames whose whole data is the URL, kept as bytes and never decoded.
 * LoadFromData cuts the data at the first zero byte, and SaveData returns the stored URL
 * unchanged.
 */
#include "vexaid3v2webfield.h"

#include "core/format.h"

TVexaID3v2WebField::TVexaID3v2WebField(const QByteArray &AKey, const QByteArray &AURL)
    : TVexaID3v2BaseTagField(AKey), FURL(AURL)
{
}

QString TVexaID3v2WebField::ToString() const
{
    return Format(QStringLiteral("Key: %s, URL: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FURL), ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2WebField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    // A terminator some writers add is no part of the URL.
    const qsizetype zero = AData.indexOf('\0');
    FURL = zero < 0 ? AData : AData.left(zero);
}

QByteArray TVexaID3v2WebField::SaveData(TID3v2TagModes ATagModes) const
{
    Q_UNUSED(ATagModes);
    return FURL;
}
