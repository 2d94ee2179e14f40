#pragma once
// The tag of a WAV file: the items of its RIFF "LIST" chunk of type "INFO",
// each a four-character ID and a text. Items are written as UTF-8 with a NUL
// and, when the size is odd, a pad byte; text that is no UTF-8 is read as
// Windows-1252, as Windows tools write it.
#include "audiofile/vexaabstracttagclass.h"
#include "audiofile/vexaabstracttextfield.h"

class TVexaWAVCommentField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;
    // The items of numbers and dates do not exist when they are "0".
    bool GetExists() const override;
    QString ClassName() const override { return QStringLiteral("TVexaWAVCommentField"); }
    // Kept when a writer rebuilds the tag: "SBTR" and every item the values
    // have no place for.
    bool IsCopyNeeded() const override;
    // ID, size, text, NUL and pad byte.
    qint64 Size() const;
    QByteArray ToBytes() const;

    qint32 TagLength = 0;
};

class TVexaWavTag : public TVexaAbstractTagClass
{
public:
    TVexaWavTag();

    QString GetVersion() const override { return QStringLiteral("N/A"); }
    // "INFO" and the items that exist.
    qint64 GetSize() const override;
    qint64 BytesInFile() const override { return 0; }
    bool GetIsEmpty() const override { return false; }
    QString GetContentByKey(const QByteArray &AKey) const override;
    qint32 GetContentByKeyAsInteger(const QByteArray &AKey) const override;
    // Reads the items from AOffset (just behind the list's "INFO") up to the
    // end of the list (LISTSize). Never throws.
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    // The items that exist, in list order (without "LIST", size and "INFO").
    void SaveToStream(QIODevice &AStream) override;
    QByteArray ItemBytes() const;

    // The text of the first item with the ID (ignoring case); empty when none.
    QString Text(const QByteArray &AID) const;
    // Sets the first item of the ID (ignoring case), or appends one.
    void SetContentByKey(const QByteArray &AKey, const QString &AValue);
    // Deletes the first item of each number and date ID.
    void ClearIntegerTags();
    // A copy of a WAV item.
    void PutCopyOf(const TVexaAbstractTagField &AField);

    // The size field of the LIST chunk; the items take 4 bytes less ("INFO").
    quint32 LISTSize() const { return FLISTSize + 4; }
    void SetLISTSize(quint32 AValue) { FLISTSize = AValue >= 4 ? AValue - 4 : 0; }
    qint64 EndPosition() const { return FEndPosition; }

private:
    quint32 FLISTSize = 0;
    qint64 FEndPosition = 0;
};
