#include "vexaapev2tag.h"

#include "core/format.h"

#include <QIODevice>
#include <QtEndian>

TVexaAPEv2Tag::TVexaAPEv2Tag() : TVexaAbstractTagClass(tkAPEv2) {}

QString TVexaAPEv2Tag::GetVersion() const
{
    return Format(QStringLiteral("%d.%d"), {FMajVersion, FMinVersion});
}

void TVexaAPEv2Tag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                   TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Clear();
    const qint64 end = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    const qint64 footerStart = end - kFooterSize;
    if (footerStart < 0 || end > AStream.size() || !AStream.seek(footerStart))
        return;
    const QByteArray footer = AStream.read(kFooterSize);
    if (footer.size() != kFooterSize)
        return;
    FValidFooter = footer.startsWith("APETAGEX");
    if (!FValidFooter)
        return;
    const auto *f = reinterpret_cast<const uchar *>(footer.constData());
    FTagSize = qFromLittleEndian<quint32>(f + 12);
    FNumberOfItems = qFromLittleEndian<quint32>(f + 16);
    quint32 flags = qFromLittleEndian<quint32>(f + 20);
    FHasHeader = flags & 0x80000000u;

    // A size that reaches before the start of the file (or is smaller than the
    // footer itself) cannot be a tag.
    const qint64 start = end - qint64(FTagSize) - (FHasHeader ? kFooterSize : 0);
    if (FTagSize < quint32(kFooterSize) || start < 0 || !AStream.seek(start))
        return;
    if (FHasHeader) {
        const QByteArray header = AStream.read(kFooterSize);
        if (header.size() != kFooterSize || !header.startsWith("APETAGEX")) {
            FOffsetInStream = start + kFooterSize;
            FBadHeader = true;
            return;
        }
        const auto *h = reinterpret_cast<const uchar *>(header.constData());
        const quint32 version = qFromLittleEndian<quint32>(h + 8);
        if (version == 1000)
            FMajVersion = 1;
        else if (version == 2000)
            FMajVersion = 2;
        flags = qFromLittleEndian<quint32>(h + 20);
        FHasHeader = flags & 0x80000000u;
        FReadOnly = flags & 1u;
    }
    FOffsetInStream = start;
    if (!AStream.seek(start))
        return;
    FRawTag = AStream.read(end - start);
    FExists = FRawTag.size() == end - start;
    if (!FExists)
        FRawTag.clear();
}

void TVexaAPEv2Tag::SaveToStream(QIODevice &AStream)
{
    if (FRawTag.isEmpty())
        return;
    if (AStream.write(FRawTag) != FRawTag.size())
        throw EVexaAudioFile(Format(QStringLiteral("Error writing APEv2 tag: %s"), {AStream.errorString()}));
}

void TVexaAPEv2Tag::Clear()
{
    TVexaAbstractTagClass::Clear();
    FValidFooter = false;
    FReadOnly = false;
    FHasHeader = false;
    FNumberOfItems = 0;
    FTagSize = 0;
    FBadHeader = false;
    FRawTag.clear();
}
