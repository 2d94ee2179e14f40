/*
 * Holds an ID3v2 tag as an ordered list of owned frame objects (FTagList), plus a
 * TID3v2TagIterator that indexes those frames by kind, plus the property getter that reads through
 * that iterator. Loading reads the header and then the frames, using a flat 2.2 layout or a
 * TID3v2FrameWalker for 2.3 and 2.4. Older frames are converted as they are read and again once
 * loading ends. Saving first rewrites frames according to FID3v2TagModes, orders the pictures,
 * serialises the frames that exist and pads to FPaddingSize. After frames are removed, RelinkKinds
 * runs so the iterator's lists match FTagList; the finders return the first match or null, and the
 * Set helpers update that match or append a new frame.
 */
#include "vexaaudiofileid3v2tagclass.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexatagpropertytable.h"
#include "core/format.h"
#include "id3v2framefactory.h"
#include "id3v2frameheader.h"
#include "id3v2framewalker.h"
#include "id3v2taghelper.h"
#include "id3v2tagiterator.h"
#include "vexaaudiofileid3v2propertygetter.h"
#include "vexaid3v2attachedpicturefield.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2embeddingfield.h"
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
// These are the user-text descriptions for the release type and the featured artist, resolved once
// from the property table.
const QString kReleaseType = TVexaTagPropertyTable::ID3v2Name(tpReleaseType);
const QString kFeaturedArtist = TVexaTagPropertyTable::ID3v2Name(tpFeaturedArtist);

// The 2.4 frame that replaced a 2.3 one; empty for any other ID.
QByteArray replacementID(const QByteArray &AID)
{
    // Example: "TYER" gives "TDRC". Loading therefore files a 2.3 year frame under the 2.4 ID, and
    // saving as 2.3 renames it back.
    static const char *const replaced[][2] = {{"TYER", "TDRC"}, {"TORY", "TDOR"}, {"IPLS", "TIPL"}};
    for (const auto &row : replaced)
        if (AID == row[0])
            return QByteArray(row[1]);
    return {};
}

QString ratingToPreference(int ARating)
{
    // The keys are the points of SnapRating's scale. Any other value gives an empty text, which
    // PrepareForSaving still writes into the comment.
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
    // The match ignores case. Each text maps to the lower point of its pair, so a round trip can
    // shift a rating: 76 gives "POOR", which reads back as 51.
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
    // -1 marks an unknown text, and ConvertAfterLoading then adds no rating.
    return -1;
}
} // namespace

TVexaAudioFileID3v2TagClass::TVexaAudioFileID3v2TagClass() : TVexaAbstractTagClass(tkID3v2)
{
    // The iterator is made first because the getter holds it. Both are moved into FTagIterator and
    // FPropertyGetter, and the raw pointers kept here refer to those same objects.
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
    // A header that was present but failed ValidTag still reports size 0 here.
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
    // FID3v2TagModes is not touched, so modes chosen before a load survive Clear.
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
    // Switching a mode off clears only that one bit.
    if (AOn)
        FID3v2TagModes |= AMode;
    else
        FID3v2TagModes &= ~TID3v2TagModes(AMode);
}

// Probes the stream at its current position without changing this object. ASize is the header plus
// the tag size (for example 10 + 4086 = 4096), or 0 when the tag is not valid. The read leaves the
// stream positioned after the header bytes.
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
    // The header is only looked for at the start of the stream. A failed seek leaves the state
    // cleared.
    if (!AStream.seek(0))
        return;
    FID3v2Header.LoadFromStream(AStream);
    if (FID3v2Header.Exists()) {
        // The version numbers are kept even for a tag that failed validation, so GetVersion still
        // reports what the header said.
        FMajorVersion = FID3v2Header.MajorVersion();
        FMinorVersion = FID3v2Header.MinorVersion();
    }
    FExists = FID3v2Header.ValidTag();
    // -1 marks that no tag was found in the stream.
    FOffsetInStream = FExists ? 0 : -1;
}

// --- loading -----------------------------------------------------------------

void TVexaAudioFileID3v2TagClass::AppendFrame(std::unique_ptr<TVexaID3v2BaseTagField> AFrame)
{
    // The frame is appended before the unique_ptr lets go of it, so an append that throws still
    // frees the frame.
    TVexaID3v2BaseTagField *frame = AFrame.get();
    FTagList.append(frame);
    AFrame.release();
    // Frames of a kind the iterator does not track (KindOf below 0) live only in FTagList.
    const int kind = TID3v2TagIterator::KindOf(frame->Key());
    if (kind >= 0)
        FID3v2Iterator->AddFrame(TID3v2FrameKind(kind), frame);
}

void TVexaAudioFileID3v2TagClass::AddTagItem(TVexaID3v2BaseTagField *AItem)
{
    // A null item is ignored; a non-null item becomes owned by this tag.
    if (AItem)
        Append(std::unique_ptr<TVexaID3v2BaseTagField>(AItem));
}

void TVexaAudioFileID3v2TagClass::RelinkKinds()
{
    // UpdateFieldLinks rebuilds the per-kind lists from FTagList. The converted flag is carried
    // across the rebuild so relinking never drops it.
    const bool converted = FID3v2Iterator->ContainsConvertedID3v23Tags();
    FID3v2Iterator->UpdateFieldLinks();
    FID3v2Iterator->SetContainsConvertedID3v23Tags(converted);
}

void TVexaAudioFileID3v2TagClass::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset,
                                                 TVexaSeekOrigin ASeekOrigin)
{
    Clear();
    // With soEnd the offset counts back from the end: a 1000-byte stream with offset -128 starts
    // at 872. A start before 0 means there is no tag.
    const qint64 start = ASeekOrigin == soEnd ? AStream.size() + AOffset : AOffset;
    if (start < 0 || !AStream.seek(start))
        return;
    FID3v2Header.LoadFromStream(AStream);
    if (FID3v2Header.Exists()) {
        FMajorVersion = FID3v2Header.MajorVersion();
        FMinorVersion = FID3v2Header.MinorVersion();
    }
    // This is set even for an invalid tag, so the mode always follows the last header read. A
    // missing header leaves the version at 0, which turns the mode off.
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
        // 2.2 frames, with their 3-character IDs, are parsed here; 2.3 and 2.4 frames go through
        // the frame walker.
        if (FMajorVersion == 2) {
            // Bit 6 of a 2.2 header means a compressed tag, which no one defined.
            if (!FID3v2Header.ExtendedHeader())
                ReadFramesV22(body);
        } else {
            // Per-frame unsynchronisation only applies to 2.4. tmTrueID3v24 tells the walker that
            // frame sizes are synchsafe.
            TID3v2FrameWalker walker(body, FMajorVersion, FID3v2Header.ExtendedHeader(), FID3v2TagModes & tmTrueID3v24,
                                     FMajorVersion == 4 && FID3v2Header.Unsynchronisation(), FFastDecoding);
            ReadFramesV23(walker);
            if (walker.NormMet())
                FindTagSizeBehindFrames(AStream, start, walker.LastFrameEnd());
        }
    } catch (const std::exception &e) {
        // Readers never throw: what was read stays, the reason is kept.
        FLastError = Format(QStringLiteral("Unable to decode tags for the file: \r%s\r\rOriginal error message: %s"),
                            {AFilename, QString::fromUtf8(e.what())});
    }
    // Relinking before the conversions lets them find popularimeters and comments through the
    // iterator. Relinking after them picks up the frames they appended or deleted. A decode error
    // still reaches these steps, so frames read before the error are converted and kept.
    RelinkKinds();
    if (!(FID3v2TagModes & tmNoFrameConversion))
        ConvertAfterLoading();
    RelinkKinds();
}

void TVexaAudioFileID3v2TagClass::FindTagSizeBehindFrames(QIODevice &AStream, qint64 AStart, qsizetype ALastFrameEnd)
{
    // Behind a "NORM" frame the size in the tag's header cannot be trusted:
    // the tag is taken to end with the first frame header after the last frame.
    qint64 pos = AStart + kHeaderSize + ALastFrameEnd;
    // Walks header by header from the end of the last frame read, stepping over padding headers.
    // The loop stops at a failed seek, an unreadable header or the first header that is not
    // padding.
    while (AStream.seek(pos)) {
        TID3v2FrameHeader header;
        if (!header.Read(AStream.read(TID3v2FrameHeader::kSize), 0, false, FMajorVersion))
            break;
        pos += TID3v2FrameHeader::kSize;
        if (!header.IsPadding()) {
            const qint64 size = pos - AStart - 17;
            // The new size is used only if it is positive and the tag, with its header, still fits
            // in the stream from its start.
            if (size > 0 && size + kHeaderSize <= AStream.size() - AStart)
                FID3v2Header.AdjustTagSize(qint32(size));
            break;
        }
    }
}

void TVexaAudioFileID3v2TagClass::ReadFramesV22(const QByteArray &ABody)
{
    qsizetype p = 0;
    const qsizetype end = ABody.size();
    // Each pass needs a whole header in what remains of the body, so a partial header at the end
    // stops the loop.
    while (p + TID3v22FrameHeader::kSize <= end) {
        TID3v22FrameHeader header;
        header.Read(ABody, p);
        p += TID3v22FrameHeader::kSize;
        // A zero first byte marks padding, and nothing after it is read.
        if (header.FKey.isEmpty() || header.FKey.at(0) == 0)
            break; // padding
        // A size that runs past the body is cut to what is left, so p never passes end. For
        // example, size 500 with 120 bytes left reads 120.
        const qsizetype available = qsizetype(qMin<qint64>(header.FSize, end - p));
        const QByteArray data = ABody.mid(p, available);
        p += available;
        const QByteArray &id = header.FKey;
        // The compilation flag is never kept as a frame; it becomes the release-type user text
        // instead.
        if (id == "TCP") {
            MarkAsCompilation();
            continue;
        }
        // Of the other frames only texts, comments and pictures (those large
        // enough to hold one) are kept.
        const bool picture = id == "PIC";
        if (!TID3v2TagHelper::IsV22TextFrame(id) && id != "COM" && !(picture && header.FSize > 64))
            continue;
        std::unique_ptr<TVexaID3v2BaseTagField> frame =
            TID3v2FrameFactory::Create(header, id == "COM" ? QByteArrayLiteral("COMM") : QByteArray());
        if (picture) {
            // Pictures use the 2.2 layout and are read by LoadFromDataID3v22 instead of
            // ReadFrameData.
            frame->SetFrameSize(data.size());
            static_cast<TVexaID3v2AttachedPictureField &>(*frame).LoadFromDataID3v22(data);
        } else {
            ReadFrameData(*frame, data, false);
        }
        Append(std::move(frame));
    }
}

void TVexaAudioFileID3v2TagClass::ReadFramesV23(TID3v2FrameWalker &AWalker)
{
    TID3v2FrameWalker::TFrame read;
    while (AWalker.Next(read)) {
        const QByteArray &id = read.Header.FKey;
        // A picture frame too small to hold a picture is not read.
        if (id == "APIC" && read.Header.FSize < 33)
            continue;
        std::unique_ptr<TVexaID3v2BaseTagField> frame = TID3v2FrameFactory::Create(read.Header, replacementID(id));
        // The offset is absolute in the stream: the tag start, plus the 10-byte header, plus where
        // the data sits in the body. A tag at 0 with data at body offset 22 gives 32.
        frame->SetOffsetInStream(FOffsetInStream + kHeaderSize + read.DataStart);
        ReadFrameData(*frame, read.Data, read.Unsynchronised);
        // ConvertReadFrame decides whether the frame itself is kept. If it is not, the unique_ptr
        // destroys it at the end of this pass.
        if (ConvertReadFrame(id, *frame))
            Append(std::move(frame));
    }
}

void TVexaAudioFileID3v2TagClass::ReadFrameData(TVexaID3v2BaseTagField &AFrame, const QByteArray &AData,
                                                bool AUnsynchronised)
{
    // A comment compares its length with the tag's.
    if (auto *comment = dynamic_cast<TVexaID3v2CommentField *>(&AFrame))
        comment->SetTagSize(FID3v2Header.SizeOnDisc());
    // Frames inside chapters and tables have headers of the tag's version.
    if (auto *embedding = dynamic_cast<TVexaID3v2EmbeddingField *>(&AFrame))
        embedding->SetSynchsafeSubframes(FMajorVersion == 4);
    // SizeOnDisc above is still the header's size, because FindTagSizeBehindFrames adjusts it only
    // after every frame is read. The frame size is the length of the data handed in, which for a
    // truncated 2.2 frame is less than its header claims.
    AFrame.SetFrameSize(AData.size());
    AFrame.LoadFromData(AData, AUnsynchronised);
}

bool TVexaAudioFileID3v2TagClass::ConvertReadFrame(const QByteArray &AID, TVexaID3v2BaseTagField &AFrame)
{
    // A picture with no image data, or a comment that reports it does not exist, is dropped.
    if (AID == "APIC")
        return !static_cast<TVexaID3v2AttachedPictureField &>(AFrame).Data().isEmpty();
    if (AID == "COMM")
        return AFrame.GetExists();
    if (AID == "TXXX")
        return ConvertUserText(static_cast<TVexaID3v2TXXXWXXXField &>(AFrame));
    if (AID == "TCMP") {
        // Only the exact text "1" marks a compilation. TCMP itself is always dropped, and saving
        // rebuilds it from the release type.
        if (static_cast<TVexaID3v2TextField &>(AFrame).Content() == QLatin1String("1"))
            MarkAsCompilation();
        return false;
    }
    // The featured-artist user text already in the tag wins, and TFEA is dropped in either case.
    if (AID == "TFEA") {
        // Another tagger's featured artist.
        if (!FindUserText(kFeaturedArtist))
            Append(std::make_unique<TVexaID3v2TXXXWXXXField>(QByteArrayLiteral("TXXX"), kFeaturedArtist,
                                                             static_cast<TVexaID3v2TextField &>(AFrame).Content()));
        return false;
    }
    // A renamed frame (TYER, TORY or IPLS) already carries its 2.4 key. It is kept only when no
    // frame earlier in the list has that key as a text frame.
    if (!replacementID(AID).isEmpty()) {
        // Read under its 2.4 ID, unless the tag has that frame already.
        FID3v2Iterator->SetContainsConvertedID3v23Tags(true);
        return !FindTextFrame(AFrame.Key());
    }
    return true;
}

bool TVexaAudioFileID3v2TagClass::ConvertUserText(TVexaID3v2TXXXWXXXField &AFrame)
{
    const QString description = AFrame.Description();
    if (description == QLatin1String("#Nimbal2 Rating")) {
        // The old rating of 1 to 5 stars, on the scale of 0 to 255.
        AFrame.SetDescription(QStringLiteral("#Nimbal Rating"));
        const int stars = TVexaAudioFileHelper::StrToIntDef(AFrame.Content(), 0);
        // Example: 4 stars become 204. Anything outside 1 to 5, including text that does not
        // parse, becomes 0.
        AFrame.SetContent(QString::number(stars >= 1 && stars <= 5 ? stars * 51 : 0));
    } else if (description == QLatin1String("SITUATION") || description == QLatin1String("MOOD") ||
               description == QLatin1String("TEMPO")) {
        // MusicMatch's texts become its comments, unless the tag has that comment.
        const QString comment = QStringLiteral("MusicMatch_") + description.at(0) + description.mid(1).toLower();
        if (!FID3v2Iterator->FindCOMMFrame(comment)) {
            Append(std::make_unique<TVexaID3v2CommentField>(comment, AFrame.Content()));
            return false;
        }
    }
    return true;
}

void TVexaAudioFileID3v2TagClass::MarkAsCompilation()
{
    // The compilation flag of 2.2 and of iTunes: the release type
    // "compilation", unless the tag has a release type.
    if (!FindUserText(kReleaseType))
        Append(std::make_unique<TVexaID3v2TXXXWXXXField>(QByteArrayLiteral("TXXX"), kReleaseType, QStringLiteral("8")));
}

void TVexaAudioFileID3v2TagClass::ConvertAfterLoading()
{
    // Featured artist.
    if (auto *featured = FindUserText(kFeaturedArtist)) {
        // This runs only when no multiple-artists user text exists. Example: TPE1 "A" with
        // featured "B|C" gives TPE1 "A B C" and multiple artists "|A|B|C". Without a non-empty
        // TPE1, the multiple value is just "B|C". The featured user text is then deleted.
        if (!FindUserText(TVexaTagPropertyTable::ID3v2Name(tpMultipleArtists))) {
            const QString feat = featured->Content();
            QString multiple = feat;
            if (auto *artist = FindTextFrame("TPE1")) {
                const QString old = artist->Content();
                if (!old.isEmpty()) {
                    artist->SetContent(old + QLatin1Char(' ') +
                                       QString(feat).replace(QLatin1Char('|'), QLatin1Char(' ')));
                    multiple = QLatin1Char('|') + old + QLatin1Char('|') + feat;
                }
            }
            Append(std::make_unique<TVexaID3v2TXXXWXXXField>(
                QByteArrayLiteral("TXXX"), TVexaTagPropertyTable::ID3v2Name(tpMultipleArtists), multiple));
            DeleteFrame(featured);
            FFeatConverted = true;
        }
    }
    // The old rating user text.
    if (auto *rating = FindUserText(QStringLiteral("#Nimbal Rating"))) {
        if (FID3v2Iterator->POPMCount() == 0) {
            // With no popularimeter, the old value is clamped into 0 to 255 and becomes a new one,
            // so 300 gives 255. An existing popularimeter is overwritten only by a value that is
            // already in range. The user text itself stays.
            const int value = qBound(0, TVexaAudioFileHelper::StrToIntDef(rating->Content(), 0), 255);
            Append(std::make_unique<TVexaID3v2POPMField>(QByteArrayLiteral("Default"), quint8(value)));
        } else {
            const int value = TVexaAudioFileHelper::StrToIntDef(rating->Content(), -1);
            if (value >= 0 && value <= 255)
                FID3v2Iterator->POPM(0)->SetRating(quint8(value));
        }
    }
    // The MusicMatch preference.
    if (FID3v2Iterator->POPMCount() == 0) {
        // This is consulted only when neither a popularimeter nor the old user text supplied a
        // rating. Whatever rating results is then snapped onto the scale.
        if (auto *preference = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference"))) {
            const int value = preferenceToRating(preference->Content());
            if (value >= 0)
                Append(std::make_unique<TVexaID3v2POPMField>(QByteArrayLiteral("Default"), quint8(value)));
        }
    }
    // The first rating snapped onto the scale.
    if (FID3v2Iterator->POPMCount() > 0)
        FID3v2Iterator->POPM(0)->SetRating(quint8(SnapRating(FID3v2Iterator->POPM(0)->Rating())));
    // A disc number in the track number ("1-05").
    if (auto *track = FindTextFrame("TRCK")) {
        const QString text = track->Content();
        // Example: "1-05" sets TRCK to "05" and adds TPOS "1" unless a TPOS exists. A disc part of
        // 0, or one that does not parse, only strips the prefix.
        const qsizetype dash = text.indexOf(QLatin1Char('-'));
        if (dash >= 0) {
            track->SetContent(text.mid(dash + 1));
            const qint32 disc = TVexaAudioFileHelper::StrToIntDef(text.left(dash), -1);
            if (!FindTextFrame("TPOS") && disc > 0)
                Append(std::make_unique<TVexaID3v2TextField>(QByteArrayLiteral("TPOS"), QString::number(disc)));
        }
    }
}

// --- saving ------------------------------------------------------------------

void TVexaAudioFileID3v2TagClass::PrepareForSaving()
{
    // The rating mirrored into the MusicMatch preference comment.
    if ((FID3v2TagModes & tmSaveMMJBRating) && FID3v2Iterator->POPMCount() > 0) {
        // Only the first popularimeter is mirrored.
        const QString text = ratingToPreference(FID3v2Iterator->POPM(0)->Rating());
        if (auto *comment = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference")))
            comment->SetContent(text);
        else
            Append(std::make_unique<TVexaID3v2CommentField>(QStringLiteral("MusicMatch_Preference"), text,
                                                            QByteArrayLiteral("XXX")));
    }
    // Sort orders equal to their plain counterparts.
    if (FID3v2TagModes & tmSaveOnlyDifferingSO) {
        // Each sort frame is compared with its plain frame, ignoring case.
        const char *const pairs[][2] = {{"TSOA", "TALB"}, {"TSOP", "TPE1"}, {"TSOT", "TIT2"}};
        for (const auto &pair : pairs) {
            TVexaID3v2TextField *sort = FindTextFrame(pair[0]);
            TVexaID3v2TextField *plain = FindTextFrame(pair[1]);
            // For example, "The Album" against "the album" empties the sort frame instead of
            // deleting it.
            if (sort && plain && sort->Content().compare(plain->Content(), Qt::CaseInsensitive) == 0)
                sort->SetContent(QString());
        }
        auto *sort = FindUserText(TVexaTagPropertyTable::ID3v2Name(tpAlbumArtistSortOrder));
        auto *albumArtist = FindUserText(TVexaTagPropertyTable::ID3v2Name(tpAlbumArtist));
        // Deleting the album-artist sort text here also keeps TSO2 from being refreshed from it
        // below.
        if (sort && albumArtist && sort->Content().compare(albumArtist->Content(), Qt::CaseInsensitive) == 0)
            DeleteFrame(sort);
    }
    // "TCMP" from the release type; "TSO2" from the album artist sort order.
    const auto *releaseType = FindUserText(kReleaseType);
    // When no release-type text exists, the value 0 is used.
    const auto release = TReleaseType(releaseType ? TVexaAudioFileHelper::StrToIntDef(releaseType->Content(), 0) : 0);
    // TCMP is set to "1" for these three release types and removed for any other.
    if (release == TReleaseType::rtSampler || release == TReleaseType::rtSoundtrack ||
        release == TReleaseType::rtCompilation) {
        SetTextFrame("TCMP", QStringLiteral("1"));
    } else {
        // The loop removes every TCMP frame, not just the first.
        while (TVexaID3v2TextField *compilation = FindTextFrame("TCMP"))
            DeleteFrame(compilation);
    }
    if (const auto *sortOrder = FindUserText(TVexaTagPropertyTable::ID3v2Name(tpAlbumArtistSortOrder)))
        SetTextFrame("TSO2", sortOrder->Content());
    // No mood: the MusicMatch mood comment and the "MOOD" user text are emptied.
    const TVexaID3v2TextField *mood = FindTextFrame("TMOO");
    // A missing or empty TMOO empties both the mood comment and the "MOOD" user text; it does not
    // delete them.
    if (!mood || mood->Content().isEmpty()) {
        if (auto *comment = FID3v2Iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Mood")))
            comment->SetContent(QString());
        if (auto *text = FindUserText(QStringLiteral("MOOD")))
            text->SetContent(QString());
    }
    // Version 2.3: 2.4 frames renamed or emptied.
    if (!(FID3v2TagModes & (tmCompatible | tmSaveID3v24))) {
        // This applies only when neither tmCompatible nor tmSaveID3v24 is set. The two date frames
        // get their 2.3 IDs, and the other 2.4-only text frames are emptied, not deleted.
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
    // The other pictures keep their order. The first picture of type 0 and then the first of type
    // 3 are moved to where the first picture was, so type 3 ends up first and type 0 second.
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
    // The flag is reset first so it describes only this save.
    FEmptyTagWritten = false;
    // Relinked before PrepareForSaving so its iterator lookups see the current frames, and again
    // after it because it adds, empties and deletes frames.
    RelinkKinds();
    PrepareForSaving();
    RelinkKinds();
    // The header written is a copy: the loaded header keeps telling the size
    // the tag occupies in the file it was read from.
    TInternalID3v2TagHeader header;
    header.Update(0, FID3v2TagModes);
    // An empty list writes nothing, not even a header, and FEmptyTagWritten stays false.
    if (FTagList.isEmpty())
        return;
    OrderPictures();
    RelinkKinds();

    QByteArray frames;
    for (TVexaAbstractTagField *field : std::as_const(FTagList)) {
        auto *frame = dynamic_cast<TVexaID3v2BaseTagField *>(field);
        // Only frames whose GetExists is true are serialised, each in the form FID3v2TagModes asks
        // for.
        if (frame && frame->GetExists())
            frames += frame->ToBytes(FID3v2TagModes);
    }
    QByteArray tail = frames;
    qint64 tagSize = frames.size();
    // If every frame serialises to nothing, a 10-byte header with size 0 is still written.
    if (frames.isEmpty()) {
        FEmptyTagWritten = true;
    } else if (frames.size() + kHeaderSize < qint64(FPaddingSize)) {
        tail += QByteArray(qsizetype(FPaddingSize) + kHeaderSize - (frames.size() + kHeaderSize), '\0');
        tagSize = FPaddingSize;
    }
    // 0x0FFFFFFF is the largest size that four synchsafe bytes can hold.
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
    // A frame that is not in the list is neither removed nor deleted.
    const qsizetype index = FTagList.indexOf(AFrame);
    if (index < 0)
        return;
    FTagList.removeAt(index);
    // The relink happens before the delete, so the iterator never holds the freed pointer.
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
    // Runs backwards so removals do not shift the indices still to be visited, then relinks once
    // at the end.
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
    DeleteTXXXFrame(TVexaTagPropertyTable::ID3v2Name(tpComment));
}

void TVexaAudioFileID3v2TagClass::DeleteNimbalRatingTXXX()
{
    DeleteTXXXFrame(QStringLiteral("#Nimbal Rating"));
}

namespace {
template <typename Pred>
void deleteWhere(TVexaTagFieldList &AList, Pred APred)
{
    // Runs back to front for the same reason as ClearComments. The callers relink afterwards.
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
            // -1 adds one to the counter; any other value replaces it. Only the first counter
            // frame is touched. When there is none, a new one starts at 1 for -1.
            counter->SetCounter(AValue == -1 ? counter->Counter() + 1 : quint32(AValue));
            return;
        }
    Append(std::make_unique<TVexaID3v2PCNTField>(AValue == -1 ? 1u : quint32(AValue)));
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
    // Copies the album artist and its sort order into TPE2 and TSO2. Every picture without a
    // description gets "artist - title", read through the property getter, or "No description"
    // when either part is empty.
    if (const auto *albumArtist = FindUserText(TVexaTagPropertyTable::ID3v2Name(tpAlbumArtist)))
        SetTextFrame("TPE2", albumArtist->Content());
    if (const auto *sortOrder = FindUserText(TVexaTagPropertyTable::ID3v2Name(tpAlbumArtistSortOrder)))
        SetTextFrame("TSO2", sortOrder->Content());
    const QString artist = FID3v2PropertyGetter->GetText(tpArtist);
    const QString title = FID3v2PropertyGetter->GetText(tpTitle);
    const QString description = !artist.isEmpty() && !title.isEmpty() ? artist + QStringLiteral(" - ") + title
                                                                      : QStringLiteral("No description");
    for (TVexaAbstractTagField *field : std::as_const(FTagList))
        if (auto *picture = dynamic_cast<TVexaID3v2AttachedPictureField *>(field))
            if (picture->Description().isEmpty())
                picture->SetDescription(description);
}

TVexaID3v2TextField *TVexaAudioFileID3v2TagClass::FindTextFrame(const QByteArray &AID) const
{
    // Both the key and the class must match. A frame with a text key but another class is passed
    // over.
    for (TVexaAbstractTagField *field : FTagList)
        if (field->Key() == AID)
            if (auto *text = dynamic_cast<TVexaID3v2TextField *>(field))
                return text;
    return nullptr;
}

TVexaID3v2TextField *TVexaAudioFileID3v2TagClass::SetTextFrame(const QByteArray &AID, const QString &AText)
{
    // The Set helpers change only the first match; later duplicates keep their content.
    if (TVexaID3v2TextField *frame = FindTextFrame(AID)) {
        frame->SetContent(AText);
        return frame;
    }
    return Append(std::make_unique<TVexaID3v2TextField>(AID, AText));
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
    return Append(std::make_unique<TVexaID3v2TXXXWXXXField>(QByteArrayLiteral("TXXX"), ADescription, AText));
}

TVexaID3v2CommentField *TVexaAudioFileID3v2TagClass::FindComment(const QString &ADescription) const
{
    // The language is not compared, so the first comment with that description in any language is
    // found.
    for (TVexaAbstractTagField *field : FTagList)
        if (auto *comment = dynamic_cast<TVexaID3v2CommentField *>(field))
            if (comment->Description() == ADescription)
                return comment;
    return nullptr;
}

TVexaID3v2CommentField *TVexaAudioFileID3v2TagClass::SetComment(const QString &ADescription, const QString &AText,
                                                                const QByteArray &ALanguage)
{
    // An existing match keeps its language; ALanguage is used only when a new comment is made.
    if (TVexaID3v2CommentField *frame = FindComment(ADescription)) {
        frame->SetContent(AText);
        return frame;
    }
    return Append(std::make_unique<TVexaID3v2CommentField>(ADescription, AText, ALanguage));
}

int TVexaAudioFileID3v2TagClass::SnapRating(int ARating)
{
    // Exact scale points come back unchanged.
    static const int scale[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    for (const int step : scale)
        if (ARating == step)
            return ARating;
    // Otherwise a window of 5 either side, clipped to 0 to 255, is used. A window reaching above
    // 229 gives 255. If not, the scan runs down from 229, and the first point with lo at or below
    // it and hi above the point beneath it wins. Example: 140 gives lo 135 and hi 145; at 153, 135
    // <= 153 and 145 > 127, so the result is 153. A value of 3 gives 25, and 0 comes back only
    // when the window ends at or below 0.
    const int lo = qMax(ARating - 5, 0);
    const int hi = qMin(ARating + 5, 255);
    if (hi > 229)
        return 255;
    for (int i = 9; i >= 1; --i)
        if (lo <= scale[i] && hi > scale[i - 1])
            return scale[i];
    return 0;
}
