/*
 * Reads and writes the popularimeter data: a NUL-terminated e-mail, one rating byte, and a counter
 * kept as raw bytes of any length, so a counter read is written back byte for byte.
 */
#include "vexaid3v2popmfield.h"

#include "core/format.h"
#include "id3v2bytereader.h"

TVexaID3v2POPMField::TVexaID3v2POPMField(const QByteArray &AEmail, quint8 ARating)
    : TVexaID3v2BaseTagField(QByteArrayLiteral("POPM")), FEmail(AEmail), FRating(ARating)
{
}

void TVexaID3v2POPMField::Clear()
{
    FEmail.clear();
    FRating = 0;
    FCounter.clear();
}

QString TVexaID3v2POPMField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Email: %s, Rating: %d, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FEmail), int(FRating), ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2POPMField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    TID3v2ByteReader reader(AData);
    FEmail = reader.ReadNullTerminated8();
    // A leading UTF-16 byte-order mark is removed, since the e-mail is kept as 8-bit bytes.
    if (FEmail.startsWith("\xFF\xFE") || FEmail.startsWith("\xFE\xFF"))
        FEmail.remove(0, 2);
    const int rating = reader.ReadByte();
    // A missing rating byte, which ReadByte reports as a negative value, becomes 0.
    FRating = rating < 0 ? 0 : quint8(rating);
    FCounter = reader.ReadRest();
    // This one writer name is replaced by "Default"; the comparison ignores case.
    if (FEmail.compare("Nimbal Music Manager", Qt::CaseInsensitive) == 0)
        FEmail = "Default";
}

QByteArray TVexaID3v2POPMField::SaveData(TID3v2TagModes ATagModes) const
{
    Q_UNUSED(ATagModes);
    // The e-mail is trimmed of whitespace and always gets its NUL, even when it is empty.
    QByteArray out = FEmail.trimmed();
    out += '\0';
    out += char(FRating);
    out += FCounter;
    return out;
}
