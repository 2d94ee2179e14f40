#pragma once
// A text frame ("TIT2", "TPE1", ... the text frame set).
#include "vexaid3v2basetagfield.h"

class TVexaID3v2TextField : public TVexaID3v2BaseTagField
{
public:
    using TVexaID3v2BaseTagField::TVexaID3v2BaseTagField;
    TVexaID3v2TextField(const QByteArray &AKey, const QString &AContent);

    // "TBPM": the content is an integer greater than 0; others: content not empty.
    bool GetExists() const override;
    void Clear() override { FContent.clear(); }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaID3v2TextField"); }
    void LoadFromData(const QByteArray &AData, bool AWasUnsynchronised) override;
    QByteArray SaveData(TID3v2TagModes ATagModes) const override;
    // "TDRC" is written as "TYER" unless the modes contain tmSaveID3v24.
    QByteArray WriteKey(TID3v2TagModes ATagModes) const override;

    QString Content() const { return FContent; }
    void SetContent(const QString &AValue) { FContent = AValue; }
    // The encoding read: 0, 1, 2, 3, or 255 when the text could not be read.
    int TextEncoding() const { return FTextEncoding; }

private:
    QString FContent;
    int FTextEncoding = 0;
};
