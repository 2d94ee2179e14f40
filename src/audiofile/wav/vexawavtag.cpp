/*
 * Keeps the items of a WAV INFO list as TVexaWAVCommentField objects in FTagList and converts them
 * between file bytes and text. LoadFromStream parses the items from the list body and decodes each
 * one as UTF-8 or Windows-1252. Text and SetContentByKey work on the first item whose ID matches,
 * ignoring case. ItemBytes and SaveToStream write the items that exist, and GetSize counts the
 * same items plus 4 bytes for "INFO". The two ID tables decide which items count as unset when
 * they hold "0", and which items a rebuilding writer carries over.
 */
#include "vexawavtag.h"

#include "core/windows1252codec.h"
#include "vexawavpropertygetter.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

namespace {

// Items of numbers and dates: "0" counts as not set.
const QByteArrayList &numberIDs()
{
    static const QByteArrayList ids = {"ICRD", "TRKN", "IRTD", "DISC", "RELT", "IBPM", "OBSC", "RECY", "QUAL"};
    return ids;
}

// The items the values are written to; the others are carried over.
const QByteArrayList &knownIDs()
{
    static const QByteArrayList ids = {"INAM", "IPRD", "TRKN", "IART", "ICMS", "ICMT", "IGNR", "ICRD", "ISTD", "ICOP",
                                       "ISRC", "CATN", "IMED", "ITCH", "ISFT", "IMUS", "IWRI", "COND", "BAOR", "PAOS",
                                       "IRTD", "SUBT", "ALSU", "FTAR", "DISC", "IBPM", "MOOD", "SITU", "PREF", "TMPO",
                                       "RELT", "ALBS", "ARTS", "TITS", "BIOG", "OWNE", "IAAR", "SBTR", "LYRI", "ORFN",
                                       "ORTI", "ORAR", "WART", "WAFL", "ILNG", "OLYR", "TDTG", "QUAL", "ORGY", "ALBI",
                                       "WCOM", "CGDE", "IPRO", "WPUB", "WRST", "TIPL", "TMCL"};
    return ids;
}

bool sameID(const QByteArray &A, const QByteArray &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// UTF-8, or Windows-1252 when the bytes are no UTF-8.
QString decodeText(const QByteArray &ABytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(ABytes);
    // hasError is checked after the whole array has been decoded, so a single invalid sequence
    // anywhere sends the full text to Windows-1252.
    return utf8.hasError() ? TWindows1252Codec::Decode(ABytes) : text;
}

} // namespace

bool TVexaWAVCommentField::GetExists() const
{
    if (FContent.isEmpty())
        return false;
    // The first matching number ID decides. For those IDs a content of "0" counts as unset, so
    // GetSize does not count the item and ItemBytes does not write it.
    for (const QByteArray &id : numberIDs())
        if (sameID(FKey, id))
            return FContent != QLatin1String("0");
    return true;
}

bool TVexaWAVCommentField::IsCopyNeeded() const
{
    // SBTR is matched ignoring case, but the known list uses an exact comparison, so an ID such as
    // "inam" is carried over as unknown.
    return sameID(FKey, "SBTR") || !knownIDs().contains(FKey);
}

qint64 TVexaWAVCommentField::Size() const
{
    const qint64 size = FContent.toUtf8().size() + 1;
    // The text's UTF-8 bytes plus a NUL, then the 8-byte ID and size header, then a pad byte when
    // that count is odd. For "Rock": 4 + 1 = 5, so the size is 8 + 5 + 1 = 14.
    return 8 + size + (size & 1);
}

QByteArray TVexaWAVCommentField::ToBytes() const
{
    const QByteArray text = FContent.toUtf8();
    // The ID is cut or space-padded to four bytes. The stored size field leaves out the pad byte,
    // which matches Size.
    QByteArray bytes = FKey.left(4).leftJustified(4, ' ');
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(text.size() + 1), size.data());
    bytes += size + text + '\0';
    if ((text.size() + 1) & 1)
        bytes += '\0';
    return bytes;
}

TVexaWavTag::TVexaWavTag() : TVexaAbstractTagClass(tkWAV)
{
    FPropertyGetter = std::make_unique<TVexaWavPropertyGetter>(this);
}

qint64 TVexaWavTag::GetSize() const
{
    qint64 size = 4;
    for (const TVexaAbstractTagField *field : FTagList)
        if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(field); item && item->Exists())
            size += item->Size();
    return size;
}

QString TVexaWavTag::GetContentByKey(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    return {};
}

qint32 TVexaWavTag::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    return -1;
}

QString TVexaWavTag::Text(const QByteArray &AID) const
{
    for (const TVexaAbstractTagField *field : FTagList)
        if (sameID(field->Key(), AID))
            if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(field))
                return item->Content();
    return {};
}

void TVexaWavTag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                 TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    Q_UNUSED(ASeekOrigin);
    ClearTagList();
    FExists = false;
    FOffsetInStream = AOffset;
    // FLISTSize holds the items' size without "INFO", so reading stops at the end of the list or
    // the end of the stream, whichever comes first.
    const qint64 end = std::min(AOffset + qint64(FLISTSize), AStream.size());
    FEndPosition = AOffset;
    // When the offset is bad, the tag stays cleared, FExists stays false and FEndPosition stays at
    // AOffset.
    if (AOffset < 0 || !AStream.seek(AOffset))
        return;
    const QByteArray list = AStream.read(end - AOffset);
    qsizetype pos = 0;
    // Each item: ID, size, text; a pad byte behind an odd size when it is 0.
    while (list.size() - pos >= 8) {
        const QByteArray id = list.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(list.constData() + pos + 4);
        // Another chunk means the list ended early.
        if (id == "cue " || id == "LIST")
            break;
        // An ID containing "smp", in any case, ends the walk and counts the rest of the bytes read
        // as consumed, so FEndPosition lands where the read ended.
        if (id.toLower().contains("smp")) {
            pos = list.size();
            break;
        }
        // An item whose size runs past the bytes read ends the walk before that item. The
        // comparison is done in 64 bits, so a huge size cannot wrap around.
        if (size > quint64(list.size() - pos - 8))
            break;
        auto *item = new TVexaWAVCommentField(id);
        item->SetValue(decodeText(list.mid(pos + 8, size)).remove(QChar(0)).trimmed());
        item->TagLength = qint32(size);
        // Items with a blank ID, or with a NUL in the ID, are dropped, but the position still
        // moves past them.
        if (id.trimmed().isEmpty() || id.contains('\0'))
            delete item;
        else
            FTagList << item;
        pos += 8 + qsizetype(size);
        // Only a zero byte is taken as padding; any other byte starts the next item.
        if (pos < list.size() && list.at(pos) == '\0')
            ++pos;
    }
    // FExists is set whenever the offset could be sought, even when no item was read.
    FEndPosition = AOffset + pos;
    FExists = true;
}

QByteArray TVexaWavTag::ItemBytes() const
{
    QByteArray bytes;
    for (const TVexaAbstractTagField *field : FTagList)
        if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(field); item && item->Exists())
            bytes += item->ToBytes();
    return bytes;
}

void TVexaWavTag::SaveToStream(QIODevice &AStream)
{
    const QByteArray bytes = ItemBytes();
    if (AStream.write(bytes) != bytes.size())
        throw EVexaAudioFile(QStringLiteral("Error writing WAV file"));
}

void TVexaWavTag::SetContentByKey(const QByteArray &AKey, const QString &AValue)
{
    for (TVexaAbstractTagField *field : FTagList)
        if (sameID(field->Key(), AKey))
            if (auto *item = dynamic_cast<TVexaWAVCommentField *>(field)) {
                item->SetValue(AValue);
                return;
            }
    // No item matched, so a new item is appended with AKey spelled as given.
    auto *item = new TVexaWAVCommentField(AKey);
    item->SetValue(AValue);
    FTagList << item;
}

void TVexaWavTag::ClearIntegerTags()
{
    for (const char *id : {"ICRD", "IRTD", "RELT", "QUAL", "RECY", "TRKN", "DISC", "OBSC"}) {
        // Only the first item of each ID is removed.
        const qsizetype at = GetFieldIndexByKey(id);
        if (at >= 0)
            delete FTagList.takeAt(at);
    }
}

void TVexaWavTag::PutCopyOf(const TVexaAbstractTagField &AField)
{
    // Fields that are not TVexaWAVCommentField are ignored.
    if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(&AField)) {
        auto *copy = new TVexaWAVCommentField(item->Key());
        copy->SetValue(item->Content());
        copy->TagLength = item->TagLength;
        FTagList << copy;
    }
}
