#include "vexalyrics3v2tag.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"

#include <QIODevice>

TVexaLyrics3v2Tag::TVexaLyrics3v2Tag() : TVexaAbstractTagClass(tkLyrics3v2) {}

void TVexaLyrics3v2Tag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                       TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    TVexaAbstractTagClass::Clear();
    FRawTag.clear();
    const qint64 end = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    const qint64 trailerStart = end - kTrailerSize;
    if (trailerStart < 0 || end > AStream.size() || !AStream.seek(trailerStart))
        return;
    const QByteArray trailer = AStream.read(kTrailerSize);
    if (trailer.size() != kTrailerSize || !trailer.contains("LYRICS200"))
        return;
    const qint32 digits = TVexaAudioFileHelper::StrToIntDef(QString::fromLatin1(trailer.left(6)), 0);
    const qint64 size = digits > 0 ? qint64(digits) + kTrailerSize : 0;
    // A size that reaches before the start of the file is no tag.
    if (end - size < 0)
        return;
    FTagSize = static_cast<quint32>(size);
    FOffsetInStream = end - size;
    FExists = true;
    if (size > 0 && AStream.seek(FOffsetInStream))
        FRawTag = AStream.read(size);
}

void TVexaLyrics3v2Tag::SaveToStream(QIODevice &AStream)
{
    if (FRawTag.isEmpty())
        return;
    if (AStream.write(FRawTag) != FRawTag.size())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing Lyrics3v2 tag: %s"), {AStream.errorString()}));
}

void TVexaLyrics3v2Tag::Clear()
{
    TVexaAbstractTagClass::Clear();
    FRawTag.clear();
}
