#include "vexalyrics3v2tag.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "core/windows1252codec.h"
#include "vexalyrics3v2imagefield.h"
#include "vexalyrics3v2textfield.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>

namespace {
const QByteArray kBeginMarker = QByteArrayLiteral("LYRICSBEGIN");
const QByteArray kEndMarker = QByteArrayLiteral("LYRICS200");
constexpr qsizetype kIDSize = 3;
constexpr int kLengthDigits = 5;
constexpr int kSizeDigits = 6;
// What the six size digits of the trailer can say.
constexpr qsizetype kMaxBodySize = 999999;

bool isKnownID(const QByteArray &AID)
{
    static const QByteArray kIDs[] = {"IND", "LYR", "INF", "AUT", "EAL", "EAR", "ETT", "IMG"};
    return std::find(std::begin(kIDs), std::end(kIDs), AID) != std::end(kIDs);
}

// Field data is UTF-8. Other taggers write 8-bit text; bytes that are no valid
// UTF-8 are read as Windows-1252, so that the text survives the next save.
QString decodeData(const QByteArray &AData)
{
    // Stateless: a sequence cut short at the end is an error, not left for more input.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(AData);
    return utf8.hasError() ? TWindows1252Codec::Decode(AData) : text;
}

// Whether anything but blanks, line breaks and control characters is left.
bool hasVisibleText(const QString &AText)
{
    return std::any_of(AText.cbegin(), AText.cend(), [](QChar c) { return c.unicode() > u' '; });
}

// At most AMax bytes of UTF-8 text, cut before a character, not inside one.
QByteArray cutUtf8(const QByteArray &AData, qsizetype AMax)
{
    if (AData.size() <= AMax)
        return AData;
    qsizetype length = AMax;
    while (length > 0 && (static_cast<unsigned char>(AData.at(length)) & 0xC0) == 0x80)
        --length;
    return AData.left(length);
}

QByteArray digits(qint64 AValue, int AWidth)
{
    return QByteArray::number(AValue).rightJustified(AWidth, '0');
}

QByteArray fieldBytes(const QByteArray &AID, const QByteArray &AData)
{
    return AID + digits(AData.size(), kLengthDigits) + AData;
}

// The "IND" data: "1" when there are lyrics; then "1" when a line of them holds
// a time stamp in square brackets; the third flag is never set.
QByteArray indications(const QString &ALyrics)
{
    if (ALyrics.isEmpty())
        return "000";
    QString lines = ALyrics;
    lines.replace(u'\r', u'\n');
    for (const QStringView line : QStringView(lines).split(u'\n'))
        if (line.contains(u'[') && line.contains(u']'))
            return "110";
    return "100";
}

// The fields between the begin marker and the trailer. An unknown ID is not
// skipped by its length: the next three bytes are taken as an ID. Length digits
// that are no number are passed over; a length that runs past the trailer ends
// the list.
void readFields(const QByteArray &AData, TVexaTagFieldList &AList)
{
    qsizetype pos = 0;
    while (AData.size() - pos >= kIDSize) {
        const QByteArray id = AData.mid(pos, kIDSize);
        pos += kIDSize;
        if (!isKnownID(id))
            continue;
        if (AData.size() - pos < kLengthDigits)
            break;
        const qint32 length = TVexaAudioFileHelper::StrToIntDef(QString::fromLatin1(AData.mid(pos, kLengthDigits)), -1);
        pos += kLengthDigits;
        if (length < 0)
            continue;
        if (length > AData.size() - pos)
            break;
        const QString text = decodeData(AData.mid(pos, length));
        pos += length;
        if (id == "IMG") {
            // An image field without links is dropped.
            if (hasVisibleText(text)) {
                auto *image = new TVexaLyrics3v2ImageField;
                image->SetContent(text);
                AList.append(image);
            }
        } else {
            auto *field = new TVexaLyrics3v2TextField(id);
            field->SetValue(text);
            AList.append(field);
        }
    }
}
} // namespace

TVexaLyrics3v2Tag::TVexaLyrics3v2Tag() : TVexaAbstractTagClass(tkLyrics3v2) {}

void TVexaLyrics3v2Tag::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                       TVexaSeekOrigin ASeekOrigin)
{
    Q_UNUSED(AFilename);
    TVexaAbstractTagClass::Clear();
    const qint64 end = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    const qint64 trailerStart = end - kTrailerSize;
    if (trailerStart < 0 || end > AStream.size() || !AStream.seek(trailerStart))
        return;
    const QByteArray trailer = AStream.read(kTrailerSize);
    if (trailer.size() != kTrailerSize || !trailer.contains(kEndMarker))
        return;
    // Size digits that are no (positive) number give a tag of size 0 without fields.
    const qint32 bodySize = TVexaAudioFileHelper::StrToIntDef(QString::fromLatin1(trailer.left(kSizeDigits)), 0);
    const qint64 size = bodySize > 0 ? qint64(bodySize) + kTrailerSize : 0;
    // A size that reaches before the start of the file is no tag.
    if (end - size < 0)
        return;
    FTagSize = static_cast<quint32>(size);
    FOffsetInStream = end - size;
    FExists = true;
    const qint64 fieldsSize = size - kTrailerSize - kBeginMarker.size();
    if (fieldsSize > 0 && AStream.seek(FOffsetInStream + kBeginMarker.size()))
        readFields(AStream.read(fieldsSize), FTagList);
}

QByteArray TVexaLyrics3v2Tag::ToBytes() const
{
    // The loaded "IND" field is replaced by one that describes the lyrics as they are now.
    QByteArray body = kBeginMarker + fieldBytes("IND", indications(GetContentByKey("LYR")));
    for (const TVexaAbstractTagField *field : FTagList) {
        if (field->Key().compare("IND", Qt::CaseInsensitive) == 0)
            continue;
        QByteArray bytes;
        if (auto *image = dynamic_cast<const TVexaLyrics3v2ImageField *>(field))
            bytes = fieldBytes(image->Key(), image->EncodedData());
        else if (auto *text = dynamic_cast<const TVexaAbstractTextField *>(field))
            bytes = fieldBytes(text->Key(), cutUtf8(text->Content().toUtf8(), kMaxFieldSize));
        else
            continue;
        // A field the size digits could no longer count is left out.
        if (body.size() + bytes.size() > kMaxBodySize)
            continue;
        body += bytes;
    }
    return body + digits(body.size(), kSizeDigits) + kEndMarker;
}

void TVexaLyrics3v2Tag::SaveToStream(QIODevice &AStream)
{
    QString reason;
    if (!FileGuards::WriteAll(AStream, ToBytes(), &reason))
        throw EVexaAudioFile(Format(QStringLiteral("Error writing Lyrics3v2 tag: %s"), {reason}));
}

void TVexaLyrics3v2Tag::SetContentByKey(const QByteArray &AKey, const QString &AValue)
{
    TVexaAbstractTagField *field = GetFieldByKey(AKey);
    if (!field) {
        auto *text = new TVexaLyrics3v2TextField(AKey);
        text->SetValue(AValue);
        FTagList.append(text);
    } else if (auto *text = dynamic_cast<TVexaAbstractTextField *>(field)) {
        text->SetValue(AValue);
    }
}

TVexaLyrics3v2ImageField *TVexaLyrics3v2Tag::ImageField() const
{
    for (TVexaAbstractTagField *field : FTagList)
        if (auto *image = dynamic_cast<TVexaLyrics3v2ImageField *>(field))
            return image;
    return nullptr;
}

