#pragma once
// A comment frame ("COMM"): language, description and text.
#include "vexaid3v2basetagfield.h"

class TVexaID3v2CommentField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2CommentField(const QString &ADescription, const QString &AContent,
                           const QByteArray &ALanguage = QByteArrayLiteral("ENG"));

    bool GetExists() const override { return !FContent.isEmpty(); }
    void Clear() override;
    QString ToString() const override;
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

    QByteArray Language() const { return FLanguage; }
    void SetLanguage(const QByteArray &AValue) { FLanguage = AValue; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    QString Content() const { return FContent; }
    void SetContent(const QString &AValue) { FContent = AValue; }
    int TextEncoding() const { return FTextEncoding; }
    void SetTagSize(qint64 AValue) { FTagSize = AValue; }

private:
    int FTextEncoding = 0;
    QByteArray FLanguage;
    QString FDescription;
    QString FContent;
    qint64 FTagSize = 0;
};
