#include "vexaaudiofileid3v2tagclass.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "core/format.h"
#include "id3v2frameheader.h"
#include "id3v2tagiterator.h"
#include "id3v2taghelper.h"
#include "vexaaudiofileid3v2propertygetter.h"
#include "vexaid3v2attachedpicturefield.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2pcntfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2textfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2undefinedfield.h"
#include "vexaid3v2usltfield.h"
#include "vexaid3v2webfield.h"

#include <QBuffer>
#include <QIODevice>

#include <exception>
#include <memory>

namespace {
// Frames of these sizes are not what their header says.
constexpr qint64 kMaxExperimentalFrame = 1048576;
constexpr qint64 kMaxUnknownFrame = 131072;
// Compressed frames are inflated only up to these sizes.
constexpr qsizetype kMaxCompressedFrame = 256 * 1024;
constexpr quint32 kMaxInflatedFrame = 16 * 1024 * 1024;

// The ID trimmed of blanks and control characters.
QByteArray trimmedID(const QByteArray &AID)
{
    qsizetype start = 0, end = AID.size();
    while (start < end && static_cast<quint8>(AID.at(start)) <= 32)
        ++start;
    while (end > start && static_cast<quint8>(AID.at(end - 1)) <= 32)
        --end;
    return AID.mid(start, end - start);
}

QByteArray inflate(const QByteArray &AData, quint32 AExpectedSize)
{
    if (AData.isEmpty() || AData.size() > kMaxCompressedFrame || AExpectedSize == 0 ||
        AExpectedSize > kMaxInflatedFrame)
        return {};
    QByteArray withSize = TID3v2TagHelper::WriteBigEndian32(AExpectedSize) + AData;
    QByteArray out = qUncompress(withSize);
    if (out.size() > qsizetype(kMaxInflatedFrame))
        return {};
    return out;
}

QString ratingToPreference(int ARating)
{
    switch (ARating) {
    case 25:
    case 51:
        return QStringLiteral("BAD TASTE");
    case 76:
    case 102:
        return QStringLiteral("POOR");
    case 127:
        return QStringLiteral("FAIR");
    case 153:
    case 178:
        return QStringLiteral("GOOD");
    case 204:
    case 229:
        return QStringLiteral("VERY GOOD");
    case 255:
        return QStringLiteral("EXCELLENT");
    default:
        return {};
    }
}

int preferenceToRating(const QString &AText)
{
    const QString upper = AText.toUpper();
    if (upper == QLatin1String("EXCELLENT"))
        return 255;
    if (upper == QLatin1String("VERY GOOD"))
        return 204;
    if (upper == QLatin1String("GOOD"))
        return 153;
    if (upper == QLatin1String("FAIR"))
        return 102;
    if (upper == QLatin1String("POOR"))
        return 51;
    if (upper == QLatin1String("BAD TASTE"))
        return 25;
    return -1;
}
} // namespace

TVexaAudioFileID3v2TagClass::TVexaAudioFileID3v2TagClass() : TVexaAbstractTagClass(QStringLiteral("ID3v2"))
{
    auto iterator = std::make_unique<TID3v2TagIterator>(&FTagList);
    FID3v2Iterator = iterator.get();
    auto getter = std::make_unique<TVexaAudioFileID3v2PropertyGetter>(FID3v2Iterator);
    FID3v2PropertyGetter = getter.get();
    FPropertyGetter = std::move(getter);
    FTagIterator = std::move(iterator);
    for (const QByteArray &id : TID3v2TagHelper::ValidFrameIDs())
        FValidFrameIDList << QString::fromLatin1(id);
}

TVexaAudioFileID3v2TagClass::~TVexaAudioFileID3v2TagClass()
{
    FID3v2Iterator->ClearAll();
}

QString TVexaAudioFileID3v2TagClass::GetVersion() const
{
    return Format(QStringLiteral("%d.%d"), {FMajorVersion, FMinorVersion});
}

qint64 TVexaAudioFileID3v2TagClass::GetSize() const
{
    return FExists ? FID3v2Header.SizeOnDisc() : 0;
}

QString TVexaAudioFileID3v2TagClass::GetContentByKey(const QByteArray &AKey) const
{
    if (auto *text = dynamic_cast<TVexaID3v2TextField *>(GetFieldByKey(AKey)))
        return text->Content();
    return {};
}

qint32 TVexaAudioFileID3v2TagClass::GetContentByKeyAsInteger(const QByteArray &AKey) const
{
    Q_UNUSED(AKey);
    return -1;
}

void TVexaAudioFileID3v2TagClass::Clear()
{
    FID3v2Iterator->ClearAll();
    TVexaAbstractTagClass::Clear();
    FID3v2Header.Reset();
    FMajorVersion = 0;
    FMinorVersion = 0;
    FEmptyTagWritten = false;
    FFeatConverted = false;
    FLastError.clear();
}

void TVexaAudioFileID3v2TagClass::SetTagMode(TID3v2TagMode AMode, bool AOn)
{
    if (AOn)
        FID3v2TagModes |= AMode;
    else
        FID3v2TagModes &= ~TID3v2TagModes(AMode);
}

bool TVexaAudioFileID3v2TagClass::ID3v2TagExists(QIODevice &AStream, qint64 &ASize)
{
    TInternalID3v2TagHeader header;
    header.LoadFromStream(AStream);
    ASize = header.ValidTag() ? header.SizeOnDisc() : 0;
    return header.ValidTag();
}

void TVexaAudioFileID3v2TagClass::LoadHeader(QIODevice &AStream)
{
    Clear();
    if (!AStream.seek(0))
        return;
    FID3v2Header.LoadFromStream(AStream);
    if (FID3v2Header.Exists()) {
        FMajorVersion = FID3v2Header.MajorVersion();
        FMinorVersion = FID3v2Header.MinorVersion();
    }
    FExists = FID3v2Header.ValidTag();
    FOffsetInStream = FExists ? 0 : -1;
}

// --- loading -----------------------------------------------------------------

void TVexaAudioFileID3v2TagClass::Append(TVexaID3v2BaseTagField *AFrame)
{
    FTagList.append(AFrame);
    const int kind = TID3v2TagIterator::KindOf(AFrame->Key());
    if (kind >= 0)
        FID3v2Iterator->AddFrame(TID3v2FrameKind(kind), AFrame);
}

void TVexaAudioFileID3v2TagClass::AddTagItem(TVexaID3v2BaseTagField *AItem)
{
    if (AItem)
        Append(AItem);
}

void TVexaAudioFileID3v2TagClass::RelinkKinds()
{
    const bool converted = FID3v2Iterator->ContainsConvertedID3v23Tags();
    FID3v2Iterator->UpdateFieldLinks();
    FID3v2Iterator->SetContainsConvertedID3v23Tags(converted);
}

void TVexaAudioFileID3v2TagClass::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                                 TVexaSeekOrigin ASeekOrigin)
{
    Clear();
    const qint64 start = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    if (start < 0 || !AStream.seek(start))
        return;
    FID3v2Header.LoadFromStream(AStream);
    if (FID3v2Header.Exists()) {
        FMajorVersion = FID3v2Header.MajorVersion();
        FMinorVersion = FID3v2Header.MinorVersion();
    }
    SetTagMode(tmTrueID3v24, FMajorVersion == 4);
    if (!FID3v2Header.ValidTag())
        return;
    FExists = true;
    FOffsetInStream = start;

    try {
        // The size was checked against the stream, so this read is bounded by the file.
        QByteArray body = AStream.read(FID3v2Header.TagSize());
        // Versions 2.2 and 2.3 unsynchronise the whole tag after the header.
        if (FID3v2Header.Unsynchronisation() && FMajorVersion < 4)
            body = TID3v2TagHelper::DeUnsynchronise(body);
        if (FMajorVersion == 2) {
            // Bit 6 of a 2.2 header means a compressed tag, which no one defined.
            if (!FID3v2Header.ExtendedHeader())
                ReadFramesV22(body);
        } else {
            qsizetype at = 0;
            // Some taggers set the extended-header flag with no extended header
            // there: the frames start right behind the tag header, and what
            // would be the extended header's size is the first frame's ID.
            if (FID3v2Header.ExtendedHeader() && !TID3v2TagHelper::IsFrameIDSyntax(body.left(4))) {
                if (FMajorVersion == 3)
                    at = 4 + qsizetype(TID3v2TagHelper::ReadBigEndian(body.left(4)));
                else
                    at = qsizetype(TID3v2TagHelper::ReadSynchsafe(body.left(4)));
                if (at < 4 || at > body.size())
                    at = body.size();
            }
            bool normMet = false;
            const qsizetype lastFrameEnd = ReadFramesV23(body, at, normMet);
            if (normMet) {
                // The tag's size is found again behind the last frame.
                qint64 pos = start + kHeaderSize + lastFrameEnd;
                while (AStream.seek(pos)) {
                    TID3v2FrameHeader header;
                    if (!header.Read(AStream.read(TID3v2FrameHeader::kSize), 0, false, FMajorVersion))
                        break;
                    pos += TID3v2FrameHeader::kSize;
                    if (!header.IsPadding()) {
                        const qint64 size = pos - start - 17;
                        if (size > 0 && size + kHeaderSize <= AStream.size() - start)
                            FID3v2Header.AdjustTagSize(qint32(size));
                        break;
                    }
                }
            }
        }
    } catch (const std::exception &e) {
        // Readers never throw: what was read stays, the reason is kept.
        FLastError = Format(QStringLiteral("Unable to decode tags for the file: \r%s\r\rOriginal error message: %s"),
                            {AFilename, QString::fromUtf8(e.what())});
    }
    RelinkKinds();
    if (!(FID3v2TagModes & tmNoFrameConversion))
        ConvertAfterLoading();
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::ReadFramesV22(const QByteArray &ABody)
{
    qsizetype p = 0;
    const qsizetype end = ABody.size();
    while (p + TID3v22FrameHeader::kSize <= end) {
        TID3v22FrameHeader header;
        header.Read(ABody, p);
        p += TID3v22FrameHeader::kSize;
        if (header.FKey.isEmpty() || header.FKey.at(0) == 0)
            break; // padding
        const qsizetype available = qsizetype(qMin<qint64>(header.FSize, end - p));
        const QByteArray data = ABody.mid(p, available);
        p += available;
        const QByteArray &id = header.FKey;
        if (id == "TCP") {
            if (!FindUserText(QStringLiteral("#Nimbal2 ReleaseType")))
                Append(new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"), QStringLiteral("#Nimbal2 ReleaseType"),
                                                   QStringLiteral("8")));
        } else if (TID3v2TagHelper::IsV22TextFrame(id)) {
            auto *frame = new TVexaID3v2TextField(header, QByteArray());
            frame->SetFrameSize(data.size());
            frame->LoadFromData(data, false);
            Append(frame);
        } else if (id == "COM") {
            auto *frame = new TVexaID3v2CommentField(header, QByteArrayLiteral("COMM"));
            frame->SetTagSize(FID3v2Header.SizeOnDisc());
            frame->SetFrameSize(data.size());
            frame->LoadFromData(data, false);
            Append(frame);
        } else if (id == "PIC" && header.FSize > 64) {
            auto *frame = new TVexaID3v2AttachedPictureField(header, QByteArrayLiteral("APIC"));
            frame->SetFrameSize(data.size());
            frame->LoadFromDataID3v22(data);
            Append(frame);
        }
    }
}

qsizetype TVexaAudioFileID3v2TagClass::ReadFramesV23(const QByteArray &ABody, qsizetype AStart, bool &ANormMet)
{
    const bool synchsafe = FID3v2TagModes & tmTrueID3v24;
    const bool tagUnsynchronised = FMajorVersion == 4 && FID3v2Header.Unsynchronisation();
    const qsizetype end = ABody.size();
    const auto validAt = [&](qsizetype AAt) { return TID3v2TagHelper::IsValidFrameID(ABody.mid(AAt, 4)); };
    qsizetype p = AStart;
    qsizetype lastFrameEnd = p;
    ANormMet = false;

    while (p + TID3v2FrameHeader::kSize <= end) {
        TID3v2FrameHeader header;
        header.Read(ABody, p, synchsafe, FMajorVersion);
        const qsizetype headerStart = p;
        p += TID3v2FrameHeader::kSize;

        // 2. "NCON" (MusicMatch): dropped; garbage after it ends the tag.
        if (header.FKey == "NCON") {
            p = qsizetype(qMin<qint64>(end, p + header.FSize));
            if (!validAt(p))
                break;
            continue;
        }
        // 3. "WOAR" of size 1.
        if (header.FKey == "WOAR" && header.FSize == 1) {
            p += 1;
            continue;
        }
        // 4. "NORM": 86 bytes, then a frame header in its place.
        if (header.FKey == "NORM") {
            ANormMet = true;
            p += 86;
            if (!header.Read(ABody, p, synchsafe, FMajorVersion))
                break;
            p += TID3v2FrameHeader::kSize;
            if (header.FKey == "COM ")
                header.FKey = "COMM";
        }
        const QByteArray id = header.FKey;
        // 5. Not a frame: the tag ends here.
        if ((id == QByteArray("\0\0MP", 4) && header.FFirstFourBytesAsString == "3ext") ||
            id == QByteArray("\0MP3", 4) || id == "MP3e" || trimmedID(id).size() < 4)
            break;
        // 6. A 2-byte comment that is followed by a frame is dropped.
        if (id == "COMM" && header.FSize == 2) {
            TID3v2FrameHeader trial;
            if (trial.Read(ABody, p + 2, synchsafe, FMajorVersion) &&
                (TID3v2TagHelper::IsValidFrameID(trial.FKey) || trial.FKey == "TCMP" || trial.FKey == "IPLS" ||
                 trial.FKey == "TORY" || trial.FKey == "TYER")) {
                p += 2;
                continue;
            }
        }
        // 7. An ID starting with NUL: padding.
        if (id.at(0) == 0)
            break;
        // 8. A frame that has only an ID: its "size" is the next frame's ID.
        if (TID3v2TagHelper::IsValidFrameID(header.FFirstFourBytesAsString)) {
            p = headerStart + 4;
            continue;
        }
        // 9. The next frame follows at once: this one is empty.
        if (validAt(p))
            continue;

        // The extra bytes of the frame format before the data (1. the data length
        // indicator among them). They lie inside the declared size; when they
        // cannot, the flags are wrong and the frame is read as plain data.
        qint64 size = header.FSize;
        quint32 inflatedSize = 0;
        qint64 extra = 0;
        qint64 sizeAt = -1;
        if (FMajorVersion == 3) {
            if (header.FCompression) {
                sizeAt = 0;
                extra += 4;
            }
            extra += (header.FEncryption ? 1 : 0) + (header.FGroupingIdentity ? 1 : 0);
        } else {
            extra += (header.FGroupingIdentity ? 1 : 0) + (header.FEncryption ? 1 : 0);
            if (header.FDataLengthIndicator) {
                sizeAt = extra;
                extra += 4;
            }
        }
        if (extra > size) {
            header.FCompression = false;
            header.FEncryption = false;
            header.FDataLengthIndicator = false;
        } else {
            if (sizeAt >= 0) {
                const QByteArray sizeBytes = ABody.mid(p + sizeAt, 4);
                inflatedSize = FMajorVersion == 3 ? TID3v2TagHelper::ReadBigEndian(sizeBytes)
                                                  : TID3v2TagHelper::ReadSynchsafe(sizeBytes);
            }
            p += qsizetype(extra);
            size -= extra;
        }
        p = qMin(p, end);
        size = qMax<qint64>(0, size);
        const qsizetype dataStart = p;
        const qsizetype available = qsizetype(qMin<qint64>(size, end - p));

        // Frames not what their header says: not consumed.
        if (TID3v2TagHelper::IsExperimentalFrame(id) && size >= kMaxExperimentalFrame)
            continue;
        const bool known = TID3v2TagHelper::IsTextFrame(id) || TID3v2TagHelper::IsURLFrame(id) ||
                           TID3v2TagHelper::IsRawKindFrame(id) || TID3v2TagHelper::IsExperimentalFrame(id) ||
                           id == "APIC" || id == "COMM" || id == "TXXX" || id == "WXXX" || id == "USLT" ||
                           id == "POPM" || id == "PCNT" || id == "MCDI" || id == "TCMP" || id == "TFEA" ||
                           id == "TYER" || id == "TORY" || id == "IPLS";
        if (!known && size > kMaxUnknownFrame) {
            p = headerStart + 1;
            continue;
        }
        p = dataStart + available;
        lastFrameEnd = p;

        // 10. Encrypted frames cannot be read; fast mode skips what lists do not show.
        if (header.FEncryption || (FFastDecoding && TID3v2TagHelper::IsFastSkipFrame(id)))
            continue;
        QByteArray data = ABody.mid(dataStart, available);
        const bool unsync = header.FUnsynchronization || tagUnsynchronised;
        if (unsync)
            data = TID3v2TagHelper::DeUnsynchronise(data);
        if (header.FCompression) {
            // Inflated instead of skipped, within limits.
            data = inflate(data, inflatedSize);
            if (data.isEmpty())
                continue;
        }

        // 11. Dispatch on the ID.
        const auto load = [&](TVexaID3v2BaseTagField *AFrame) {
            AFrame->SetFrameSize(data.size());
            AFrame->SetOffsetInStream(FOffsetInStream + kHeaderSize + dataStart);
            AFrame->LoadFromData(data, unsync);
        };
        if (id == "APIC") {
            if (header.FSize < 33)
                continue;
            auto *frame = new TVexaID3v2AttachedPictureField(header, QByteArray());
            load(frame);
            if (frame->Data().isEmpty())
                delete frame;
            else
                Append(frame);
        } else if (id == "COMM") {
            auto *frame = new TVexaID3v2CommentField(header, QByteArray());
            frame->SetTagSize(FID3v2Header.SizeOnDisc());
            load(frame);
            if (frame->GetExists())
                Append(frame);
            else
                delete frame;
        } else if (id == "TXXX") {
            auto *frame = new TVexaID3v2TXXXWXXXField(header, QByteArray());
            load(frame);
            const QString description = frame->Description();
            if (description == QLatin1String("#Nimbal2 Rating")) {
                frame->SetDescription(QStringLiteral("#Nimbal Rating"));
                const int stars = TVexaAudioFileHelper::StrToIntDef(frame->Content(), 0);
                frame->SetContent(QString::number(stars >= 1 && stars <= 5 ? stars * 51 : 0));
            } else if (description == QLatin1String("SITUATION") || description == QLatin1String("MOOD") ||
                       description == QLatin1String("TEMPO")) {
                const QString comment = QStringLiteral("MusicMatch_") + description.at(0) +
                                        description.mid(1).toLower();
                if (!FID3v2Iterator->FindCOMMFrame(comment)) {
                    Append(new TVexaID3v2CommentField(comment, frame->Content()));
                    delete frame;
                    frame = nullptr;
                }
            }
            if (frame)
                Append(frame);
        } else if (id == "WXXX") {
            auto *frame = new TVexaID3v2TXXXWXXXField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (id == "USLT") {
            auto *frame = new TVexaID3v2USLTField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (id == "POPM") {
            auto *frame = new TVexaID3v2POPMField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (id == "PCNT") {
            auto *frame = new TVexaID3v2PCNTField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (TID3v2TagHelper::IsRawKindFrame(id)) {
            auto *frame = new TVexaID3v2UndefinedField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (id == "MCDI") {
            // Dropped; some writers declare it 4 bytes longer than it is.
            if (size >= 4 && !validAt(dataStart + size))
                p = qMin(end, qsizetype(dataStart + size - 4));
            lastFrameEnd = p;
        } else if (id == "TCMP") {
            TVexaID3v2TextField text(header, QByteArray());
            load(&text);
            if (text.Content() == QLatin1String("1") && !FindUserText(QStringLiteral("#Nimbal2 ReleaseType")))
                Append(new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"), QStringLiteral("#Nimbal2 ReleaseType"),
                                                   QStringLiteral("8")));
        } else if (TID3v2TagHelper::IsTextFrame(id)) {
            auto *frame = new TVexaID3v2TextField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (TID3v2TagHelper::IsURLFrame(id)) {
            auto *frame = new TVexaID3v2WebField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (TID3v2TagHelper::IsExperimentalFrame(id)) {
            auto *frame = new TVexaID3v2UndefinedField(header, QByteArray());
            load(frame);
            Append(frame);
        } else if (id == "TFEA") {
            if (!FindUserText(QStringLiteral("#Nimbal Featured Artist"))) {
                TVexaID3v2TextField text(header, QByteArray());
                load(&text);
                Append(new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"),
                                                   QStringLiteral("#Nimbal Featured Artist"), text.Content()));
            }
        } else if (id == "TYER" || id == "TORY" || id == "IPLS") {
            FID3v2Iterator->SetContainsConvertedID3v23Tags(true);
            const QByteArray newID = id == "TYER" ? QByteArrayLiteral("TDRC")
                                     : id == "TORY" ? QByteArrayLiteral("TDOR")
                                                    : QByteArrayLiteral("TIPL");
            if (!FindTextFrame(newID)) {
                auto *frame = new TVexaID3v2TextField(header, newID);
                load(frame);
                Append(frame);
            }
        } else {
            auto *frame = new TVexaID3v2UndefinedField(header, QByteArray());
            load(frame);
            Append(frame);
        }
    }

    // 12. A "SITUATION" user text becomes the MusicMatch comment.
    if (auto *situation = FindUserText(QStringLiteral("SITUATION")))
        if (!FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Situation")))
            Append(new TVexaID3v2CommentField(QStringLiteral("MusicMatch_Situation"), situation->Content()));
    return lastFrameEnd;
}

void TVexaAudioFileID3v2TagClass::ConvertAfterLoading()
{
    // 1. Featured artist.
    if (auto *featured = FindUserText(QStringLiteral("#Nimbal Featured Artist"))) {
        if (!FindUserText(QStringLiteral("#Nimbal Multiple Artists"))) {
            const QString feat = featured->Content();
            QString multiple = feat;
            if (auto *artist = FindTextFrame("TPE1")) {
                const QString old = artist->Content();
                if (!old.isEmpty()) {
                    artist->SetContent(old + QLatin1Char(' ') + QString(feat).replace(QLatin1Char('|'), QLatin1Char(' ')));
                    multiple = QLatin1Char('|') + old + QLatin1Char('|') + feat;
                }
            }
            Append(new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"), QStringLiteral("#Nimbal Multiple Artists"),
                                               multiple));
            DeleteFrame(featured);
            FFeatConverted = true;
        }
    }
    // 2. The old rating user text.
    if (auto *rating = FindUserText(QStringLiteral("#Nimbal Rating"))) {
        if (FID3v2Iterator->POPMCount() == 0) {
            const int value = qBound(0, TVexaAudioFileHelper::StrToIntDef(rating->Content(), 0), 255);
            Append(new TVexaID3v2POPMField(QByteArrayLiteral("Default"), quint8(value)));
        } else {
            const int value = TVexaAudioFileHelper::StrToIntDef(rating->Content(), -1);
            if (value >= 0 && value <= 255)
                FID3v2Iterator->POPM(0)->SetRating(quint8(value));
        }
    }
    // 3. The MusicMatch preference.
    if (FID3v2Iterator->POPMCount() == 0) {
        if (auto *preference = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference"))) {
            const int value = preferenceToRating(preference->Content());
            if (value >= 0)
                Append(new TVexaID3v2POPMField(QByteArrayLiteral("Default"), quint8(value)));
        }
    }
    // 4. The first rating snapped onto the scale.
    if (FID3v2Iterator->POPMCount() > 0)
        FID3v2Iterator->POPM(0)->SetRating(quint8(SnapRating(FID3v2Iterator->POPM(0)->Rating())));
    // 5. A disc number in the track number ("1-05").
    if (auto *track = FindTextFrame("TRCK")) {
        const QString text = track->Content();
        const qsizetype dash = text.indexOf(QLatin1Char('-'));
        if (dash >= 0) {
            track->SetContent(text.mid(dash + 1));
            const qint32 disc = TVexaAudioFileHelper::StrToIntDef(text.left(dash), -1);
            if (!FindTextFrame("TPOS") && disc > 0)
                Append(new TVexaID3v2TextField(QByteArrayLiteral("TPOS"), QString::number(disc)));
        }
    }
}

// --- saving ------------------------------------------------------------------

void TVexaAudioFileID3v2TagClass::PrepareForSaving()
{
    // 1. The rating mirrored into the MusicMatch preference comment.
    if ((FID3v2TagModes & tmSaveMMJBRating) && FID3v2Iterator->POPMCount() > 0) {
        const QString text = ratingToPreference(FID3v2Iterator->POPM(0)->Rating());
        if (auto *comment = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference")))
            comment->SetContent(text);
        else
            Append(new TVexaID3v2CommentField(QStringLiteral("MusicMatch_Preference"), text, QByteArrayLiteral("XXX")));
    }
    // 2. Sort orders equal to their plain counterparts.
    if (FID3v2TagModes & tmSaveOnlyDifferingSO) {
        const char *const pairs[][2] = {{"TSOA", "TALB"}, {"TSOP", "TPE1"}, {"TSOT", "TIT2"}};
        for (const auto &pair : pairs) {
            TVexaID3v2TextField *sort = FindTextFrame(pair[0]);
            TVexaID3v2TextField *plain = FindTextFrame(pair[1]);
            if (sort && plain && sort->Content().compare(plain->Content(), Qt::CaseInsensitive) == 0)
                sort->SetContent(QString());
        }
        auto *sort = FindUserText(QStringLiteral("#Nimbal Album Artist Sort Order"));
        auto *albumArtist = FindUserText(QStringLiteral("#Nimbal2 AlbumArtist"));
        if (sort && albumArtist && sort->Content().compare(albumArtist->Content(), Qt::CaseInsensitive) == 0)
            DeleteFrame(sort);
    }
    // 3. "TCMP" from the release type; "TSO2" from the album artist sort order.
    const auto *releaseType = FindUserText(QStringLiteral("#Nimbal2 ReleaseType"));
    const auto release =
        TReleaseType(releaseType ? TVexaAudioFileHelper::StrToIntDef(releaseType->Content(), 0) : 0);
    if (release == TReleaseType::rtSampler || release == TReleaseType::rtSoundtrack ||
        release == TReleaseType::rtCompilation) {
        SetTextFrame("TCMP", QStringLiteral("1"));
    } else {
        while (TVexaID3v2TextField *compilation = FindTextFrame("TCMP"))
            DeleteFrame(compilation);
    }
    if (const auto *sortOrder = FindUserText(QStringLiteral("#Nimbal Album Artist Sort Order")))
        SetTextFrame("TSO2", sortOrder->Content());
    // 4. No mood: the MusicMatch mood comment and the "MOOD" user text are emptied.
    const TVexaID3v2TextField *mood = FindTextFrame("TMOO");
    if (!mood || mood->Content().isEmpty()) {
        if (auto *comment = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Mood")))
            comment->SetContent(QString());
        if (auto *text = FindUserText(QStringLiteral("MOOD")))
            text->SetContent(QString());
    }
    // 5. Version 2.3: 2.4 frames renamed or emptied.
    if (!(FID3v2TagModes & (tmCompatible | tmSaveID3v24))) {
        for (TVexaAbstractTagField *field : std::as_const(FTagList)) {
            auto *text = dynamic_cast<TVexaID3v2TextField *>(field);
            if (!text)
                continue;
            const QByteArray key = text->Key();
            if (key == "TDRC")
                text->SetKey("TYER");
            else if (key == "TDOR")
                text->SetKey("TORY");
            else if (key == "TMCL" || key == "TIPL" || key == "TDRL" || key == "TDTG" || key == "TMOO" ||
                     key == "TPRO" || key == "TSOA" || key == "TSOP" || key == "TSOT" || key == "TSST")
                text->SetContent(QString());
        }
    }
}

void TVexaAudioFileID3v2TagClass::OrderPictures()
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < FTagList.size(); ++i)
        if (dynamic_cast<TVexaID3v2AttachedPictureField *>(FTagList.at(i))) {
            first = i;
            break;
        }
    if (first < 0)
        return;
    for (const int type : {0, 3}) {
        for (qsizetype i = first; i < FTagList.size(); ++i) {
            auto *picture = dynamic_cast<TVexaID3v2AttachedPictureField *>(FTagList.at(i));
            if (picture && picture->PictureType() == type) {
                FTagList.move(i, first);
                break;
            }
        }
    }
}

void TVexaAudioFileID3v2TagClass::SaveToStream(QIODevice &AStream)
{
    FEmptyTagWritten = false;
    RelinkKinds();
    PrepareForSaving();
    RelinkKinds();
    // The header written is a copy: the loaded header keeps telling the size
    // the tag occupies in the file it was read from.
    TInternalID3v2TagHeader header;
    header.Update(0, FID3v2TagModes);
    if (FTagList.isEmpty())
        return;
    OrderPictures();
    RelinkKinds();

    QByteArray frames;
    for (TVexaAbstractTagField *field : std::as_const(FTagList)) {
        auto *frame = dynamic_cast<TVexaID3v2BaseTagField *>(field);
        if (frame && frame->GetExists())
            frames += frame->ToBytes(FID3v2TagModes);
    }
    QByteArray tail = frames;
    qint64 tagSize = frames.size();
    if (frames.isEmpty()) {
        FEmptyTagWritten = true;
    } else if (frames.size() + kHeaderSize < qint64(FPaddingSize)) {
        tail += QByteArray(qsizetype(FPaddingSize) + kHeaderSize - (frames.size() + kHeaderSize), '\0');
        tagSize = FPaddingSize;
    }
    if (tagSize > 0x0FFFFFFF)
        throw EVexaAudioFile(QStringLiteral("The ID3v2 tag is too large"));
    header.Update(qint32(tagSize), FID3v2TagModes);
    header.SaveToStream(AStream);
    if (!tail.isEmpty() && AStream.write(tail) != tail.size())
        throw EVexaAudioFile(QStringLiteral("Error writing ID3v2 tag: ") + AStream.errorString());
}

// --- editing -------------------------------------------------------------------

void TVexaAudioFileID3v2TagClass::DeleteFrame(TVexaAbstractTagField *AFrame)
{
    const qsizetype index = FTagList.indexOf(AFrame);
    if (index < 0)
        return;
    FTagList.removeAt(index);
    RelinkKinds();
    delete AFrame;
}

bool TVexaAudioFileID3v2TagClass::DeleteTXXXFrame(const QString &ADescription)
{
    if (auto *frame = FindUserText(ADescription)) {
        DeleteFrame(frame);
        return true;
    }
    return false;
}

void TVexaAudioFileID3v2TagClass::ClearComments(bool ANativeOnly)
{
    for (qsizetype i = FTagList.size() - 1; i >= 0; --i) {
        auto *comment = dynamic_cast<TVexaID3v2CommentField *>(FTagList.at(i));
        if (comment && (!ANativeOnly || comment->IsNative())) {
            FTagList.removeAt(i);
            delete comment;
        }
    }
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::DeleteNimbalComment()
{
    DeleteTXXXFrame(QStringLiteral("#Nimbal Comment"));
}

void TVexaAudioFileID3v2TagClass::DeleteNimbalRatingTXXX()
{
    DeleteTXXXFrame(QStringLiteral("#Nimbal Rating"));
}

namespace {
template <typename Pred>
void deleteWhere(TVexaTagFieldList &AList, Pred APred)
{
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        TVexaAbstractTagField *field = AList.at(i);
        if (APred(field)) {
            AList.removeAt(i);
            delete field;
        }
    }
}
} // namespace

void TVexaAudioFileID3v2TagClass::ClearPictures()
{
    deleteWhere(FTagList, [](TVexaAbstractTagField *AField) { return AField->Key() == "APIC"; });
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::ClearTXXX()
{
    deleteWhere(FTagList, [](TVexaAbstractTagField *AField) { return AField->Key() == "TXXX"; });
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::ClearPRIV()
{
    deleteWhere(FTagList, [](TVexaAbstractTagField *AField) { return AField->Key() == "PRIV"; });
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::ClearPCNT()
{
    deleteWhere(FTagList, [](TVexaAbstractTagField *AField) { return AField->Key() == "PCNT"; });
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::DeleteMMJBRating()
{
    if (auto *comment = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference")))
        comment->SetContent(QString());
}

void TVexaAudioFileID3v2TagClass::SetPCNT(qint64 AValue)
{
    for (TVexaAbstractTagField *field : std::as_const(FTagList))
        if (auto *counter = dynamic_cast<TVexaID3v2PCNTField *>(field)) {
            counter->SetCounter(AValue == -1 ? counter->Counter() + 1 : quint32(AValue));
            return;
        }
    Append(new TVexaID3v2PCNTField(AValue == -1 ? 1u : quint32(AValue)));
}

quint32 TVexaAudioFileID3v2TagClass::PCNTValue() const
{
    for (TVexaAbstractTagField *field : FTagList)
        if (auto *counter = dynamic_cast<TVexaID3v2PCNTField *>(field))
            return counter->Counter();
    return 0;
}

QString TVexaAudioFileID3v2TagClass::iTunesTSO2() const
{
    const TVexaID3v2TextField *frame = FindTextFrame("TSO2");
    return frame ? frame->Content() : QString();
}

TVexaAudioFileTrackRecord TVexaAudioFileID3v2TagClass::GetTrack() const
{
    const TVexaID3v2TextField *frame = FindTextFrame("TRCK");
    return TVexaAudioFileHelper::SplitTrack(frame ? frame->Content() : QString());
}

TVexaAudioFileTrackRecord TVexaAudioFileID3v2TagClass::GetCD() const
{
    const TVexaID3v2TextField *frame = FindTextFrame("TPOS");
    return TVexaAudioFileHelper::SplitTrack(frame ? frame->Content() : QString());
}

void TVexaAudioFileID3v2TagClass::ConvertITunesTags()
{
    if (const auto *albumArtist = FindUserText(QStringLiteral("#Nimbal2 AlbumArtist")))
        SetTextFrame("TPE2", albumArtist->Content());
    if (const auto *sortOrder = FindUserText(QStringLiteral("#Nimbal Album Artist Sort Order")))
        SetTextFrame("TSO2", sortOrder->Content());
    const QString artist = FID3v2PropertyGetter->GetArtist();
    const QString title = FID3v2PropertyGetter->GetTitle();
    const QString description = !artist.isEmpty() && !title.isEmpty() ? artist + QStringLiteral(" - ") + title
                                                                      : QStringLiteral("No description");
    for (TVexaAbstractTagField *field : std::as_const(FTagList))
        if (auto *picture = dynamic_cast<TVexaID3v2AttachedPictureField *>(field))
            if (picture->Description().isEmpty())
                picture->SetDescription(description);
}

TVexaID3v2TextField *TVexaAudioFileID3v2TagClass::FindTextFrame(const QByteArray &AID) const
{
    for (TVexaAbstractTagField *field : FTagList)
        if (field->Key() == AID)
            if (auto *text = dynamic_cast<TVexaID3v2TextField *>(field))
                return text;
    return nullptr;
}

TVexaID3v2TextField *TVexaAudioFileID3v2TagClass::SetTextFrame(const QByteArray &AID, const QString &AText)
{
    if (TVexaID3v2TextField *frame = FindTextFrame(AID)) {
        frame->SetContent(AText);
        return frame;
    }
    auto *frame = new TVexaID3v2TextField(AID, AText);
    Append(frame);
    return frame;
}

TVexaID3v2TXXXWXXXField *TVexaAudioFileID3v2TagClass::FindUserText(const QString &ADescription) const
{
    for (TVexaAbstractTagField *field : FTagList)
        if (field->Key() == "TXXX")
            if (auto *text = dynamic_cast<TVexaID3v2TXXXWXXXField *>(field))
                if (text->Description() == ADescription)
                    return text;
    return nullptr;
}

TVexaID3v2TXXXWXXXField *TVexaAudioFileID3v2TagClass::SetUserText(const QString &ADescription, const QString &AText)
{
    if (TVexaID3v2TXXXWXXXField *frame = FindUserText(ADescription)) {
        frame->SetContent(AText);
        return frame;
    }
    auto *frame = new TVexaID3v2TXXXWXXXField(QByteArrayLiteral("TXXX"), ADescription, AText);
    Append(frame);
    return frame;
}

TVexaID3v2CommentField *TVexaAudioFileID3v2TagClass::FindComment(const QString &ADescription) const
{
    for (TVexaAbstractTagField *field : FTagList)
        if (auto *comment = dynamic_cast<TVexaID3v2CommentField *>(field))
            if (comment->Description() == ADescription)
                return comment;
    return nullptr;
}

TVexaID3v2CommentField *TVexaAudioFileID3v2TagClass::SetComment(const QString &ADescription, const QString &AText,
                                                                const QByteArray &ALanguage)
{
    if (TVexaID3v2CommentField *frame = FindComment(ADescription)) {
        frame->SetContent(AText);
        return frame;
    }
    auto *frame = new TVexaID3v2CommentField(ADescription, AText, ALanguage);
    Append(frame);
    return frame;
}

int TVexaAudioFileID3v2TagClass::SnapRating(int ARating)
{
    static const int scale[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    for (const int step : scale)
        if (ARating == step)
            return ARating;
    const int lo = qMax(ARating - 5, 0);
    const int hi = qMin(ARating + 5, 255);
    if (hi > 229)
        return 255;
    for (int i = 9; i >= 1; --i)
        if (lo <= scale[i] && hi > scale[i - 1])
            return scale[i];
    return 0;
}
