/*
 * Reads a comment frame leniently and classifies its description. LoadFromData takes the encoding
 * byte, then the language, or notices a writer that left it out, then description and text,
 * decoding the 8-bit encodings 0 and 3 differently from the UTF-16 encodings 1 and 2. SaveData
 * goes through SaveLanguageText of the base class. SetTagSize has to be called before LoadFromData
 * for the truncation of over-long text to apply.
 */
#include "vexaid3v2commentfield.h"

#include "id3v2bytereader.h"
#include "id3v2taghelper.h"

TVexaID3v2CommentField::TVexaID3v2CommentField(const QString &ADescription, const QString &AContent,
                                               const QByteArray &ALanguage)
    : TVexaID3v2LanguageTextField(QByteArrayLiteral("COMM"), ADescription, AContent, ALanguage)
{
}

bool TVexaID3v2CommentField::IsMusicMatchFrame() const
{
    return FDescription.contains(QLatin1String("MusicMatch_"));
}

bool TVexaID3v2CommentField::IsMediaMonkeyFrame() const
{
    // The comparison is case-sensitive, so "eng" does not match.
    return (FLanguage == "ENG" || FLanguage == "XXX") && FDescription.contains(QLatin1String("Songs-DB_"));
}

bool TVexaID3v2CommentField::IsNative() const
{
    return !IsMusicMatchFrame() && !IsMediaMonkeyFrame() && FDescription != QLatin1String("Catalog Number");
}

void TVexaID3v2CommentField::LoadFromData(const QByteArray &AData, bool AWasUnsynchronised)
{
    Q_UNUSED(AWasUnsynchronised);
    Clear();
    TID3v2ByteReader reader(AData);
    FTextEncoding = reader.ReadTextEncoding();
    // A result of 255 stops reading with the frame cleared, so its content is empty and GetExists
    // is false.
    if (FTextEncoding == 255)
        return;
    // Language: a first byte 0 means a writer that left the language out, unless
    // all three bytes are 0 (an empty language of the standard layout).
    bool hasLanguage = true;
    const int first = reader.PeekByte();
    // E.g. the bytes 00 'e' 'n' take the no-language path and only the first byte is skipped,
    // while 00 00 00 is read as an empty language.
    if (first == 0 && !(reader.PeekByte(1) == 0 && reader.PeekByte(2) == 0)) {
        reader.Skip(1);
        hasLanguage = false;
    } else {
        FLanguage = reader.ReadBytes(3);
        // A NUL-padded language such as "EN\0" is cut at the first NUL and becomes "EN".
        const qsizetype zero = FLanguage.indexOf('\0');
        if (zero >= 0)
            FLanguage.truncate(zero);
        FLanguage = FLanguage.trimmed();
    }
    qsizetype contentBytes = 0;
    switch (FTextEncoding) {
    case 0:
    case 3: {
        const QByteArray description = reader.ReadNullTerminated8();
        // Without a language, the one NUL-terminated string becomes the content, the description
        // stays empty and any later bytes are ignored.
        if (hasLanguage) {
            FDescription = TID3v2TagHelper::DecodeText(description, FTextEncoding);
            const QByteArray content = reader.ReadRest();
            contentBytes = content.size();
            FContent = TID3v2TagHelper::DecodeText(content, FTextEncoding);
        } else {
            FContent = TID3v2TagHelper::DecodeText(description, FTextEncoding);
            contentBytes = description.size();
        }
        break;
    }
    case 1:
    case 2: {
        const bool bigEndian = FTextEncoding == 2;
        // Two zero bytes are an empty UTF-16 description made only of its terminator.
        if (reader.PeekByte() == 0 && reader.PeekByte(1) == 0) {
            reader.Skip(2);
        } else {
            FDescription = TID3v2TagHelper::DecodeUTF16Units(reader.ReadNullTerminated16(), bigEndian);
            // A description containing any control character from 1 to 31 is dropped as a whole.
            for (const QChar c : std::as_const(FDescription))
                if (c.unicode() >= 1 && c.unicode() <= 31) {
                    FDescription.clear();
                    break;
                }
        }
        const QByteArray content = reader.ReadRest();
        contentBytes = content.size();
        FContent = TID3v2TagHelper::DecodeFixedUTF16(content, bigEndian);
        break;
    }
    default:
        break;
    }
    // This applies only when SetTagSize gave a positive size and the text's byte length reaches
    // it; e.g. with FTagSize 100 and 120 content bytes the content is cut at its first character
    // of code 255 or above.
    if (FTagSize > 0 && contentBytes >= FTagSize) {
        for (qsizetype i = 0; i < FContent.size(); ++i)
            if (FContent.at(i).unicode() >= 255) {
                FContent.truncate(i);
                break;
            }
    }
    // The description keeps its leading whitespace, while the content is trimmed on both sides.
    FDescription = TID3v2TagHelper::TrimRight(FDescription);
    FContent = TID3v2TagHelper::Trim(FContent);
}

QByteArray TVexaID3v2CommentField::SaveData(TID3v2TagModes ATagModes) const
{
    // A longer language is cut to three bytes, e.g. "ENGL" becomes "ENG"; SaveLanguageText pads a
    // shorter one with zero bytes.
    const QByteArray language = FLanguage.trimmed().left(3);
    return SaveLanguageText(ATagModes, language.isEmpty() ? QByteArrayLiteral("ENG") : language);
}
