/*
 * Gives every ID3v2 frame its stream handling: the constructors take the frame ID and data size
 * from a parsed 2.2 or 2.3/2.4 header, LoadFromStream reads that many bytes, may de-unsynchronise
 * them and passes them to the subclass's LoadFromData, and ToBytes and SaveToStream put a 10-byte
 * header in front of what the subclass's SaveData returns. FFrameSize is state shared by all of
 * these: it comes from the header, is replaced by the decoded length after reading, and by the
 * written data length on each save.
 */
#include "vexaid3v2basetagfield.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"
#include "id3v2frameheader.h"
#include "id3v2taghelper.h"

#include <QIODevice>

TVexaID3v2BaseTagField::TVexaID3v2BaseTagField(const QByteArray &AKey) : TVexaAbstractTagField(AKey, true) {}

// A negative header size is clamped to 0, so LoadFromStream never asks for a negative read; only
// the 2.3/2.4 header supplies the data length indicator flag.
TVexaID3v2BaseTagField::TVexaID3v2BaseTagField(const TID3v2FrameHeader &AFrameHeader, const QByteArray &AKey)
    : TVexaAbstractTagField(AKey.isEmpty() ? AFrameHeader.FKey : AKey, true),
      FFrameSize(qMax<qint64>(0, AFrameHeader.FSize)), FDataLengthIndicator(AFrameHeader.FDataLengthIndicator)
{
}

// The 2.2 ID passes through ConvertV22ID before it becomes the key; this header gives no data
// length indicator, so that flag stays false.
TVexaID3v2BaseTagField::TVexaID3v2BaseTagField(const TID3v22FrameHeader &AFrameHeader, const QByteArray &AKey)
    : TVexaAbstractTagField(AKey.isEmpty() ? TID3v2TagHelper::ConvertV22ID(AFrameHeader.FKey) : AKey, true),
      FFrameSize(qMax<qint64>(0, AFrameHeader.FSize))
{
}

QString TVexaID3v2BaseTagField::ToString() const
{
    return Format(
        QStringLiteral("Key: %s, Class: %s, Exists: %s"),
        {QString::fromLatin1(FKey), ClassName(), GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}

bool TVexaID3v2BaseTagField::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    // The offset is taken before the read, so it is where the frame's data starts.
    FOffsetInStream = AStream.pos();
    QByteArray data = AStream.read(qMax<qint64>(0, FFrameSize));
    const bool unsync = AUnsynchronization && HonoursUnsynchronisation();
    if (unsync)
        data = TID3v2TagHelper::DeUnsynchronise(data);
    // De-unsynchronisation shortens the data, and a read cut off at the stream's end also returns
    // fewer bytes, so FFrameSize takes the real length.
    FFrameSize = data.size();
    LoadFromData(data, unsync);
    return true;
}

void TVexaID3v2BaseTagField::UpdateFrameSize(TID3v2TagModes ATagModes)
{
    FFrameSize = SaveData(ATagModes).size();
}

QByteArray TVexaID3v2BaseTagField::ToBytes(TID3v2TagModes ATagModes)
{
    UpdateFrameSize(ATagModes);
    const QByteArray data = SaveData(ATagModes);
    FFrameSize = data.size();
    // The ID is cut or space-padded to exactly 4 bytes, e.g. "TT2" becomes "TT2 ", so the header
    // is always 10 bytes.
    QByteArray key = WriteKey(ATagModes).left(4);
    key += QByteArray(4 - key.size(), ' ');
    QByteArray out = key;
    if (ATagModes & tmSaveID3v24) {
        // A synchsafe size has 7 usable bits per byte, 28 in all, so 0x0FFFFFFF (268435455) is the
        // largest size a 2.4 header can hold.
        if (data.size() > 0x0FFFFFFF)
            throw EVexaAudioFile(Format(QStringLiteral("The ID3v2 frame %s is too large"), {QString::fromLatin1(key)}));
        out += TID3v2TagHelper::WriteSynchsafe(quint32(data.size()));
    } else {
        out += TID3v2TagHelper::WriteBigEndian32(quint32(data.size()));
    }
    // Both flag bytes are written as zero, so no flags read from the frame header are written
    // back.
    out += QByteArray(2, '\0');
    out += data;
    return out;
}

void TVexaID3v2BaseTagField::SaveToStream(QIODevice &AStream, TID3v2TagModes ATagModes)
{
    const QByteArray bytes = ToBytes(ATagModes);
    // A partial write is treated as a failure, not only an error result.
    if (AStream.write(bytes) != bytes.size())
        throw EVexaAudioFile(QStringLiteral("Error writing ID3v2 tag: ") + AStream.errorString());
}
