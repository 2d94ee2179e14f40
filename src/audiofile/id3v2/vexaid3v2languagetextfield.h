#pragma once
// The common part of comment ("COMM") and lyrics ("USLT") frames: a text
// encoding, a 3-byte language, a description and the text itself.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2LanguageTextField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2LanguageTextField(const QByteArray &AKey, const QString &ADescription, const QString &AContent,
                                const QByteArray &ALanguage);

    bool GetExists() const override { return !FContent.isEmpty(); }
    void Clear() override;
    QString ToString() const override;

    QByteArray Language() const { return FLanguage; }
    void SetLanguage(const QByteArray &AValue) { FLanguage = AValue; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    QString Content() const { return FContent; }
    void SetContent(const QString &AValue) { FContent = AValue; }
    int TextEncoding() const { return FTextEncoding; }

protected:
    // The encoding byte, ALanguage padded to 3 bytes with zero bytes, the
    // terminated description and the text.
    QByteArray SaveLanguageText(TID3v2TagModes ATagModes, const QByteArray &ALanguage) const;

    int FTextEncoding = 0;
    QByteArray FLanguage;
    QString FDescription;
    QString FContent;
};
