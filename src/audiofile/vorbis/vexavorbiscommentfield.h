#pragma once
// One comment of a Vorbis comment packet: "KEY=value", the key in 8-bit
// characters, the value UTF-8. A comment exists when its value is not empty;
// empty comments are neither counted nor written.
#include "audiofile/vexaabstracttextfield.h"

class TVexaVorbisCommentField : public TVexaAbstractTextField
{
public:
    using TVexaAbstractTextField::TVexaAbstractTextField;

    QString ClassName() const override { return QStringLiteral("TVexaVorbisCommentField"); }
    void Clear() override { SetValue({}); }
    // Reads one comment: its 32-bit little-endian length, then "KEY=value".
    // False, with nothing read beyond the length, when the length is negative
    // or more than the stream still holds; the key stays empty then, as it does
    // for a comment without "=" (whose whole text becomes the content).
    // AUnsynchronization is not used.
    bool LoadFromStream(QIODevice &AStream, bool AUnsynchronization) override;
    // Reads one comment from its bytes (the length prefix already taken off).
    void LoadFromBytes(const QByteArray &ABytes);
    // Writes ToBytes(); throws EVexaAudioFile.
    void SaveToStream(QIODevice &AStream) const override;
    // Length prefix, key, "=", value.
    QByteArray ToBytes() const;
    // The bytes written: 4 + key + "=" + value.
    qint64 Size() const;
    qint64 GetFrameSize() const override { return Size(); }
    void SetValue(const QString &AValue) override;
    void SetData(const QByteArray &AKey, const QString &AContent);
    TVexaVorbisCommentField *Clone() const;

    // The library knows the key (any case).
    bool KnowField() const { return IsKnownKey(FKey); }
    bool IsReplayGainField() const { return IsReplayGainKey(FKey); }
    // Whether a tag rewritten from the ID3v2 model must carry the comment over:
    // the model has no place for it.
    bool IsCopyNeeded() const override;
    bool ContainsOggS() const { return FContainsOggS; }
    qint32 TagLength() const { return FTagLength; }
    qint32 Flags() const { return FFlags; }

    static bool IsKnownKey(const QByteArray &AKey);
    static bool IsReplayGainKey(const QByteArray &AKey);
    // The key under which a comment read from a file is kept: the older keys
    // of the library and of other programs become their present ones.
    static QByteArray NormalizeKey(const QByteArray &AKey);
    // The key as printable ASCII ("?" for any other character).
    static QByteArray KeyFromText(const QString &AText);

private:
    qint32 FTagLength = 0;
    qint32 FFlags = 0;
    bool FContainsOggS = false;
    // The value's bytes as read, written back while the content is unchanged,
    // so that a value that is not valid UTF-8 is not altered by a rewrite.
    QByteArray FRawValue;
    bool FHasRawValue = false;
};
