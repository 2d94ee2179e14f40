/*
 * Holds what chapter and table-of-contents frames share: the element ID and a list of embedded
 * sub-frames. ReadSubframes walks 10-byte frame headers after the subclass's fixed part, keeping
 * each sub-frame's decoded data and raw bytes; SubframeBytes writes them back, reusing the raw
 * bytes when the tag version is unchanged, rebuilding the header otherwise, and re-encoding the
 * title. SetSynchsafeSubframes must be called before LoadFromData so sizes are read in the right
 * form. Title and SetTitle read and write the TIT2 sub-frame through a temporary
 * TVexaID3v2TextField.
 */
#include "vexaid3v2embeddingfield.h"

#include "id3v2frameheader.h"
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

namespace {
QString titleOf(const TVexaID3v2EmbeddingField::TSubframe &ASub)
{
    // A throwaway text frame parses the data, so the title is decoded like an ordinary TIT2 frame;
    // false is passed because Data is already de-unsynchronised.
    TVexaID3v2TextField title(kTitleID, QString());
    title.LoadFromData(ASub.Data, false);
    return title.Content();
}
} // namespace

QString TVexaID3v2EmbeddingField::Title() const
{
    // Only the first plain TIT2 counts; a compressed, encrypted or grouped one is passed over
    // because its Data is not text.
    for (const TSubframe &sub : FSubframes)
        if (sub.ID == kTitleID && sub.Plain)
            return titleOf(sub);
    return {};
}

void TVexaID3v2EmbeddingField::SetTitle(const QString &ATitle)
{
    // Every TIT2 is removed, plain or not, so at most one remains; the new one goes first and has
    // no Raw, so SubframeBytes always rebuilds it.
    FSubframes.removeIf([](const TSubframe &ASub) { return ASub.ID == kTitleID; });
    if (ATitle.isEmpty())
        return;
    // SubframeBytes writes it again in the text encoding of the tag it goes into.
    FSubframes.prepend({kTitleID, TVexaID3v2TextField(kTitleID, ATitle).SaveData(0), QByteArray(), 0, true});
}

qsizetype TVexaID3v2EmbeddingField::ReadElementID(const QByteArray &AData, qsizetype AOffset)
{
    const qsizetype end = AData.indexOf('\0', AOffset);
    FElementID = end < 0 ? QByteArray() : AData.mid(AOffset, end - AOffset);
    // An element ID that is empty also counts as unreadable, e.g. data starting with "\0" returns
    // -1.
    if (end < 0 || FElementID.isEmpty())
        return -1;
    return end + 1;
}

void TVexaID3v2EmbeddingField::ReadSubframes(const QByteArray &AData, qsizetype AOffset)
{
    FSubframes.clear();
    // Version 4 goes with synchsafe sizes and 3 with plain ones; each sub-frame stores this number
    // so SubframeBytes can tell whether Raw still fits.
    const int major = FSynchsafeSubframes ? 4 : 3;
    qsizetype at = AOffset;
    TID3v2FrameHeader header;
    // The tag's own frame header reader: both flag layouts, and plain sizes in 2.4 tags.
    while (header.Read(AData, at, FSynchsafeSubframes, major)) {
        if (!TID3v2TagHelper::IsFrameIDSyntax(header.FKey))
            break; // padding or garbage
        const qsizetype dataAt = at + TID3v2FrameHeader::kSize;
        // A size that runs past the data ends the list instead of reading a partial frame.
        if (header.FSize < 0 || header.FSize > AData.size() - dataAt)
            break;
        // Raw is cut before unsynchronisation and the data length indicator are undone, so it
        // keeps the bytes exactly as read.
        TSubframe sub{header.FKey, AData.mid(dataAt, header.FSize),
                      AData.mid(at, TID3v2FrameHeader::kSize + header.FSize), major,
                      !(header.FCompression || header.FEncryption || header.FGroupingIdentity)};
        at = dataAt + header.FSize;
        if (header.FUnsynchronization)
            sub.Data = TID3v2TagHelper::DeUnsynchronise(sub.Data);
        // The 4-byte data length indicator leads the data and is dropped; when fewer than 4 bytes
        // are there, all of them are dropped.
        if (header.FDataLengthIndicator)
            sub.Data.remove(0, qMin<qsizetype>(4, sub.Data.size()));
        FSubframes << sub;
    }
}

QByteArray TVexaID3v2EmbeddingField::SubframeBytes(TID3v2TagModes ATagModes) const
{
    QByteArray bytes;
    const int major = (ATagModes & tmSaveID3v24) ? 4 : 3;
    for (const TSubframe &sub : FSubframes) {
        // E.g. a sub-frame read from a 2.3 tag and saved into a 2.4 tag does not reuse Raw and
        // gets a new header with a synchsafe size.
        if (!sub.Raw.isEmpty() && sub.Major == major) {
            bytes += sub.Raw; // as it was, flags and all
            continue;
        }
        if (!sub.Plain)
            continue; // compressed, encrypted or grouped: no header of another version can carry it
        if (sub.ID == kTitleID) {
            // Players read 8-bit titles as Latin-1: any other character makes it UTF-16.
            const QString text = titleOf(sub);
            // E.g. "Café" stays 8-bit, while a title containing "€" (U+20AC) is written with
            // tmSaveUnicode.
            const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF);
            });
            TVexaID3v2TextField title(kTitleID, text);
            bytes += title.ToBytes(latin1 ? ATagModes : ATagModes | tmSaveUnicode);
            continue;
        }
        // The rebuilt header has zero flags, which fits Data, since its unsynchronisation and data
        // length indicator were already undone.
        const quint32 size = quint32(sub.Data.size());
        bytes += sub.ID;
        bytes += (ATagModes & tmSaveID3v24) ? TID3v2TagHelper::WriteSynchsafe(size)
                                            : TID3v2TagHelper::WriteBigEndian32(size);
        bytes += QByteArray(2, '\0');
        bytes += sub.Data;
    }
    return bytes;
}
