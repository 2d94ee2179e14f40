/*
 * Holds the language, description and text of frames that carry all three, and builds their data.
 * SaveLanguageText writes the frame's fields in order: an encoding byte that WriteEncoding chooses
 * from both strings, three language bytes, the terminated description and the unterminated text.
 * Each subclass passes the language it wants written.
 */
#include "vexaid3v2languagetextfield.h"

#include "core/format.h"
#include "id3v2taghelper.h"

TVexaID3v2LanguageTextField::TVexaID3v2LanguageTextField(const QByteArray &AKey, const QString &ADescription,
                                                         const QString &AContent, const QByteArray &ALanguage)
    : TVexaID3v2BaseTagField(AKey), FLanguage(ALanguage), FDescription(ADescription), FContent(AContent)
{
}

void TVexaID3v2LanguageTextField::Clear()
{
    // FTextEncoding is left as it is; with FContent empty, GetExists is false.
    FLanguage.clear();
    FDescription.clear();
    FContent.clear();
}

QString TVexaID3v2LanguageTextField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Language: %s, Description: %s, Content: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), QString::fromLatin1(FLanguage), FDescription, FContent, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

QByteArray TVexaID3v2LanguageTextField::SaveLanguageText(TID3v2TagModes ATagModes, const QByteArray &ALanguage) const
{
    const int encoding = TID3v2TagHelper::WriteEncoding(ATagModes, {FDescription, FContent});
    QByteArray language = ALanguage.left(3);
    // E.g. "EN" becomes "EN\0" and an empty language becomes three zero bytes.
    language += QByteArray(3 - language.size(), '\0');
    QByteArray out(1, char(encoding));
    out += language;
    // Only the description gets a terminator (true), because the text runs to the frame's end.
    out += TID3v2TagHelper::EncodeText(FDescription, encoding, true);
    out += TID3v2TagHelper::EncodeText(FContent, encoding, false);
    return out;
}
