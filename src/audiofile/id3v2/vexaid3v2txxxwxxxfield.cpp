/*
 * Reads and writes user text ("TXXX") and user URL ("WXXX") frames as a description followed by a
 * content. LoadFromData chooses how to read the terminated description from the encoding byte. The
 * content is then read by readContent, which for "WXXX" always decodes 8-bit text up to the first
 * zero. SaveData picks one encoding and writes the encoding byte, the description and the content,
 * with the URL always written as encoding 0.
 */
#include "vexaid3v2txxxwxxxfield.h"

#include "audiofile/vexatagpropertytable.h"
#include "core/format.h"
#include "id3v2bytereader.h"
#include "id3v2taghelper.h"

TVexaID3v2TXXXWXXXField::TVexaID3v2TXXXWXXXField(const QByteArray &AKey, const QString &ADescription,
                                                 const QString &AContent)
    : TVexaID3v2BaseTagField(AKey), FDescription(ADescription), FContent(AContent)
{
}

bool TVexaID3v2TXXXWXXXField::GetExists() const
{
    if (IsURL())
        return !FContent.isEmpty();
    if (FDescription.isEmpty() || FContent.isEmpty())
        return false;
    if (FDescription == QLatin1String("#Nimbal2 AlbumID"))
        return false;
    if ((FDescription == QLatin1String("#Nimbal Rating") ||
         FDescription == TVexaTagPropertyTable::ID3v2Name(tpReleaseType)) &&
        FContent == QLatin1String("0"))
        return false;
    return true;
}

void TVexaID3v2TXXXWXXXField::Clear()
{
    FDescription.clear();
    FContent.clear();
}

QString TVexaID3v2TXXXWXXXField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Description: %s, Content: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), FDescription, FContent, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

void TVexaID3v2TXXXWXXXField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    TID3v2ByteReader reader(AData);
    FTextEncoding = reader.ReadTextEncoding();
    // This size includes the encoding byte.
    const qsizetype size = AData.size();
    // The URL of a user URL frame is always 8-bit text, whatever the encoding byte says.
    const auto readContent = [&](int AEncoding) {
        const QByteArray rest = reader.ReadRest();
        if (IsURL())
            return TID3v2TagHelper::Decode8(rest.left(rest.indexOf('\0') < 0 ? rest.size() : rest.indexOf('\0')));
        if (AEncoding == 1 || AEncoding == 2)
            return TID3v2TagHelper::DecodeFixedUTF16(rest, AEncoding == 2);
        return AEncoding == 3 ? QString::fromUtf8(rest) : TID3v2TagHelper::Decode8(rest);
    };
    switch (FTextEncoding) {
    case 0:
    case 3:
        // Data holding only the encoding byte leaves both fields empty, because Clear ran first.
        if (size < 2)
            return;
        // For encodings 0 and 3 the description ends at a single zero byte.
        FDescription = TID3v2TagHelper::DecodeText(reader.ReadNullTerminated8(), FTextEncoding);
        FContent = readContent(FTextEncoding);
        break;
    case 1:
        // Data of four bytes or fewer leaves both fields empty.
        if (size <= 4)
            return;
        // Without a byte order mark, encoding 1 is read as 8-bit text for both parts.
        if (reader.PeekByte() == 0xFF || (reader.PeekByte() == 0xFE && reader.PeekByte(1) == 0xFF)) {
            FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16());
            FContent = readContent(1);
        } else {
            FDescription = TID3v2TagHelper::Decode8(reader.ReadNullTerminated8());
            FContent = readContent(0);
        }
        break;
    case 2:
        if (size <= 4)
            return;
        FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16(), true);
        FContent = readContent(2);
        break;
    default:
        return;
    }
    // Trailing blanks are trimmed from the description, and blanks at both ends are trimmed from
    // the content.
    FDescription = TID3v2TagHelper::TrimRight(FDescription);
    FContent = TID3v2TagHelper::Trim(FContent);
}

QByteArray TVexaID3v2TXXXWXXXField::SaveData(TID3v2TagModes ATagModes) const
{
    // For a URL only the description decides the encoding, since the URL itself is always written
    // as encoding 0.
    const int encoding = IsURL() ? TID3v2TagHelper::WriteEncoding(ATagModes, {FDescription})
                                 : TID3v2TagHelper::WriteEncoding(ATagModes, {FDescription, FContent});
    QByteArray out(1, char(encoding));
    out += TID3v2TagHelper::EncodeText(FDescription, encoding, true);
    out += IsURL() ? TID3v2TagHelper::EncodeText(FContent, 0, false)
                   : TID3v2TagHelper::EncodeText(FContent, encoding, false);
    return out;
}
