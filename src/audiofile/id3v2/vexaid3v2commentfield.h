#pragma once
// A comment frame ("COMM"): language, description and text.
#include "vexaid3v2languagetextfield.h"

class TVexaID3v2CommentField : public TVexaID3v2LanguageTextField
{
public:
    using TVexaID3v2LanguageTextField::TVexaID3v2LanguageTextField;
    TVexaID3v2CommentField(const QString &ADescription, const QString &AContent,
                           const QByteArray &ALanguage = QByteArrayLiteral("ENG"));

    QString ClassName() const override { return QStringLiteral("TVexaID3v2CommentField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    // An empty language is written as "ENG"; a language is always 3 bytes.
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    // The description contains "MusicMatch_".
    bool IsMusicMatchFrame() const;
    // Language "ENG" or "XXX" and the description contains "Songs-DB_".
    bool IsMediaMonkeyFrame() const;
    // Neither of the two, and the description is not "Catalog Number".
    bool IsNative() const;

    void SetTagSize(qint64 AValue) { FTagSize = AValue; }

private:
    qint64 FTagSize = 0;
};
