#pragma once
// A user text ("TXXX") or user URL ("WXXX") frame: a description and a text
// (for "WXXX" the URL, kept as text).
#include "vexaid3v2basetagfield.h"

class TVexaID3v2TXXXWXXXField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2TXXXWXXXField(const QByteArray &AKey, const QString &ADescription, const QString &AContent);

    // WXXX: content not empty. TXXX: description and content not empty, never
    // "#Nimbal2 AlbumID", nor "#Nimbal Rating" / "#Nimbal2 ReleaseType" with "0".
    bool GetExists() const override;
    void Clear() override;
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2TXXXWXXXField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;

    QString Description() const { return FDescription; }
    void SetDescription(const QString &AValue) { FDescription = AValue; }
    QString Content() const { return FContent; }
    void SetContent(const QString &AValue) { FContent = AValue; }
    int TextEncoding() const { return FTextEncoding; }
    bool IsURL() const { return FKey == "WXXX"; }

private:
    QString FDescription;
    QString FContent;
    int FTextEncoding = 0;
};
