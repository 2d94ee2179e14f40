/*
 * Reads and writes an ID3v2 text frame. LoadFromData takes the encoding byte, decodes the rest by
 * that encoding, with workarounds for bytes that do not match it, and then normalises "TBPM"
 * values. SaveData writes an encoding byte followed by the encoded content. GetExists and ToString
 * judge only the decoded content, and FTextEncoding keeps the encoding byte of the last load.
 */
#include "vexaid3v2textfield.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"
#include "id3v2bytereader.h"
#include "id3v2taghelper.h"

TVexaID3v2TextField::TVexaID3v2TextField(const QByteArray &AKey, const QString &AContent)
    : TVexaID3v2BaseTagField(AKey), FContent(AContent)
{
}

bool TVexaID3v2TextField::GetExists() const
{
    // "TBPM" counts as present only when its content parses to a positive integer, so "0" or "abc"
    // count as absent.
    if (FKey == "TBPM")
        return TVexaAudioFileHelper::StrToIntDef(FContent, 0) > 0;
    return !FContent.isEmpty();
}

QString TVexaID3v2TextField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Content: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), FContent, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

namespace {
// A broken writer's UTF-16 text behind an 8-bit encoding byte: 0, 0, x, 1, FF, 0, FE.
bool looksLikeHiddenUTF16(const QByteArray &ABytes)
{
    // The check reads up to index 6, so seven bytes are needed; byte 2 may hold any value.
    if (ABytes.size() < 7)
        return false;
    const auto b = [&](int i) { return static_cast<quint8>(ABytes.at(i)); };
    return b(0) == 0 && b(1) == 0 && b(3) == 1 && b(4) == 0xFF && b(5) == 0 && b(6) == 0xFE;
}
} // namespace

void TVexaID3v2TextField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    FContent.clear();
    TID3v2ByteReader reader(AData);
    FTextEncoding = reader.ReadTextEncoding();
    // FContent was already cleared, so empty data leaves an empty content.
    if (AData.isEmpty())
        return;
    const QByteArray rest = reader.ReadRest();
    QString text;
    switch (FTextEncoding) {
    case 0:
    case 3:
        if (looksLikeHiddenUTF16(rest)) {
            // Read again from 4 bytes after the encoding byte.
            text = TID3v2TagHelper::DecodeFixedUTF16(TID3v2TagHelper::DeUnsynchronise(rest.mid(4)));
        } else {
            text = FTextEncoding == 0 ? TID3v2TagHelper::Decode8(rest) : QString::fromUtf8(rest);
        }
        break;
    case 1:
        // A single leading FF byte counts as a mark without looking at the next byte.
        if (rest.isEmpty()) {
            text.clear();
        } else if (static_cast<quint8>(rest.at(0)) == 0xFF ||
                   (rest.size() >= 2 && static_cast<quint8>(rest.at(0)) == 0xFE &&
                    static_cast<quint8>(rest.at(1)) == 0xFF)) {
            // With a byte order mark; FE FF is read as big-endian units
            // (mended), and each further string by its own mark.
            text = TID3v2TagHelper::DecodeUTF16Strings(rest);
        } else {
            // Without a mark: the bytes as 8-bit text, keeping codes 1 to 249.
            for (const char c : rest) {
                const auto b = static_cast<quint8>(c);
                // Zero bytes and bytes 250 to 255 are dropped, so 41 00 42 gives "AB".
                if (b >= 1 && b <= 249)
                    text += TID3v2TagHelper::Decode8(QByteArray(1, c));
            }
        }
        break;
    case 2:
        // UTF-16 big-endian without a mark (ID3v2.4); read, not dropped (mended).
        text = TID3v2TagHelper::DecodeFixedUTF16(rest, true);
        break;
    default:
        // An unknown encoding returns here and leaves FContent empty.
        return;
    }
    // "TMCL" and "TIPL" keep their zero characters, which separate the strings of these lists.
    if (FKey != "TMCL" && FKey != "TIPL")
        text.remove(QChar(0));
    if (FKey == "TBPM") {
        const QString trimmed = TID3v2TagHelper::Trim(text);
        const qsizetype dot = trimmed.indexOf(QLatin1Char('.'));
        // Without a dot: text that is not a number becomes "000", and a number longer than three
        // digits loses its last two digits, so "12000" gives "120" and "1200" gives "12". With a
        // dot, a positive integer part is kept, so "128.5" gives "128".
        if (dot < 0) {
            const qint32 value = TVexaAudioFileHelper::StrToIntDef(trimmed, -1);
            if (value == -1 && trimmed != QLatin1String("-1"))
                text = QStringLiteral("000");
            else if (trimmed.size() > 3)
                text = trimmed.left(trimmed.size() - 2);
        } else if (TVexaAudioFileHelper::StrToIntDef(trimmed.left(dot), 0) > 0) {
            text = trimmed.left(dot);
        }
    }
    FContent = TID3v2TagHelper::Trim(text);
}

QByteArray TVexaID3v2TextField::SaveData(TID3v2TagModes ATagModes) const
{
    QString text = FContent;
    // This reverses the cut made on load: "120" is saved as "12000".
    if (FKey == "TBPM" && (ATagModes & tmSavePCDJBPM))
        text = TID3v2TagHelper::Trim(text) + QStringLiteral("00");
    const int encoding = TID3v2TagHelper::WriteEncoding(ATagModes, {text});
    return char(encoding) + TID3v2TagHelper::EncodeText(text, encoding, false);
}

QByteArray TVexaID3v2TextField::WriteKey(TID3v2TagModes ATagModes) const
{
    if (FKey == "TDRC" && !(ATagModes & tmSaveID3v24))
        return QByteArrayLiteral("TYER");
    return FKey;
}
