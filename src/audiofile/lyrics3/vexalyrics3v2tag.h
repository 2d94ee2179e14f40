#pragma once
// The Lyrics3 v2.00 tag behind the audio data (before an ID3v1 tag). This first
// form locates the tag from its trailer, keeps its bytes as they are and writes
// them back unchanged. The field model builds on it.
#include "audiofile/vexaabstracttagclass.h"

#include <QByteArray>

class TVexaLyrics3v2Tag : public TVexaAbstractTagClass
{
public:
    static constexpr int kTrailerSize = 15;

    TVexaLyrics3v2Tag();

    QString GetVersion() const override { return QStringLiteral("2.0"); }
    // The whole tag with its trailer.
    qint64 GetSize() const override { return FExists ? FTagSize : 0; }
    // AOffset and ASeekOrigin give where the tag ends (0, or -128 before an ID3v1 tag).
    void LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                        TVexaSeekOrigin ASeekOrigin) override;
    void SaveToStream(QIODevice &AStream) override;
    void Clear() override;

private:
    quint32 FTagSize = 0;
    QByteArray FRawTag;
};
