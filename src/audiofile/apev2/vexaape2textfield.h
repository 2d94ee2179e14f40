#pragma once
// One APEv2 item that is not a picture. Text items hold UTF-8 text (several
// values stay NUL-separated inside the content). Binary and external-link
// items keep their value bytes and type flags and are written back as read.
#include "audiofile/vexaabstracttextfield.h"

class TVexaAPE2TextField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;

    // Text items: the content is not empty; for "Dunmo_ReleaseType",
    // "Dunmo_Quality" and "Dunmo_Rating" it is not "0" (empty counts as
    // present). Binary and external-link items: the value is not empty.
    bool GetExists() const override;
    void Clear() override;
    QString ClassName() const override { return QStringLiteral("TVexaAPE2TextField"); }
    // Reads one whole item (header, key, value); AUnsynchronization is not used.
    // False when the stream ends inside it.
    bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization) override;
    void SaveToStream(QIODevice &AStream) const override;
    // A new value makes the item a text item.
    void SetValue(const QString &AValue) override;

    // The item as written: header, key, value.
    QByteArray ToBytes() const;
    // A copy of the item, raw value and flags included.
    TVexaAPE2TextField *Clone() const;
    // Whether a tag written from the ID3v2 model must carry the item over: the
    // model has no place for it (replay gain, unknown keys, a few special ones).
    bool IsCopyNeeded() const override;
    bool IsImage() const { return FIsImage; }
    void SetIsImage(bool AValue) { FIsImage = AValue; }
    qint32 TagLength() const { return FTagLength; }
    qint32 Flags() const { return FFlags; }
    // A binary or external-link item, whose bytes are kept.
    bool IsRaw() const { return FRaw; }
    QByteArray RawValue() const { return FRawValue; }

    // Whether the key is one of the keys the library itself knows.
    static bool IsKnownKey(const QByteArray &AKey);

private:
    qint32 FTagLength = 0;
    qint32 FFlags = 0;
    bool FIsImage = false;
    bool FRaw = false;
    QByteArray FRawValue;
};
