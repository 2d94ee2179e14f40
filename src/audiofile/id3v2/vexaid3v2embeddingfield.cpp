#include "vexaid3v2embeddingfield.h"

#include "id3v2taghelper.h"
#include "vexaid3v2textfield.h"

#include <algorithm>

namespace {
const QByteArray kTitleID = QByteArrayLiteral("TIT2");
}

void TVexaID3v2EmbeddingField::Clear()
{
    FElementID.clear();
    FSubframes.clear();
}

QString TVexaID3v2EmbeddingField::Title() const
{
    for (const TSubframe &sub : FSubframes) {
        if (sub.ID != kTitleID)
            continue;
        TVexaID3v2TextField title(kTitleID, QString());
        title.LoadFromData(sub.Data, false);
        return title.Content();
    }
    return {};
}

void TVexaID3v2EmbeddingField::SetTitle(const QString &ATitle)
{
    FSubframes.removeIf([](const TSubframe &ASub) { return ASub.ID == kTitleID; });
    if (ATitle.isEmpty())
        return;
    // SubframeBytes writes it again in the text encoding of the tag it goes into.
    FSubframes.prepend({kTitleID, TVexaID3v2TextField(kTitleID, ATitle).SaveData(0)});
}

qsizetype TVexaID3v2EmbeddingField::ReadElementID(const QByteArray &AData, qsizetype AOffset)
{
    const qsizetype end = AData.indexOf('\0', AOffset);
    FElementID = end < 0 ? QByteArray() : AData.mid(AOffset, end - AOffset);
    if (end < 0 || FElementID.isEmpty())
        return -1;
    return end + 1;
}

void TVexaID3v2EmbeddingField::ReadSubframes(const QByteArray &AData, qsizetype AOffset)
{
    FSubframes.clear();
    qsizetype at = AOffset;
    while (at + 10 <= AData.size()) {
        const QByteArray id = AData.mid(at, 4);
        if (!TID3v2TagHelper::IsFrameIDSyntax(id))
            break; // padding or garbage
        const QByteArray sizeBytes = AData.mid(at + 4, 4);
        if (FSynchsafeSubframes && (sizeBytes.at(0) | sizeBytes.at(1) | sizeBytes.at(2) | sizeBytes.at(3)) & 0x80)
            break;
        const qint64 size =
            FSynchsafeSubframes ? TID3v2TagHelper::ReadSynchsafe(sizeBytes) : TID3v2TagHelper::ReadBigEndian(sizeBytes);
        const char formatFlags = AData.at(at + 9);
        at += 10;
        if (size > AData.size() - at)
            break;
        QByteArray data = AData.mid(at, size);
        at += size;
        // A 2.4 sub-frame may start with the length of its data.
        if (FSynchsafeSubframes && (formatFlags & 0x01))
            data.remove(0, qMin<qsizetype>(4, data.size()));
        FSubframes << TSubframe{id, data};
    }
}

QByteArray TVexaID3v2EmbeddingField::SubframeBytes(TID3v2TagModes ATagModes) const
{
    QByteArray bytes;
    for (const TSubframe &sub : FSubframes) {
        if (sub.ID == kTitleID) {
            // Players read 8-bit titles as Latin-1: any other character makes it UTF-16.
            const QString text = Title();
            const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
            });
            TVexaID3v2TextField title(kTitleID, text);
            bytes += title.ToBytes(latin1 ? ATagModes : ATagModes | tmSaveUnicode);
            continue;
        }
        const quint32 size = quint32(sub.Data.size());
        bytes += sub.ID;
        bytes += (ATagModes & tmSaveID3v24) ? TID3v2TagHelper::WriteSynchsafe(size)
                                            : TID3v2TagHelper::WriteBigEndian32(size);
        bytes += QByteArray(2, '\0');
        bytes += sub.Data;
    }
    return bytes;
}
