/*
 * Turns one audio file into captioned sections of rows (name, content, extended properties) and
 * into the list of its embedded pictures. The path-based Sections returns nothing for a missing
 * file, otherwise loads the file with ID3v2 conversion switched off and hands over to
 * Sections(audio), which starts with the file information section and then adds one section per
 * tag the facade reports. Each row builder walks a tag's field list, skips fields that are not
 * present, and picks a row layout by testing the field's concrete type. ASF/WMA rows are read from
 * the file again through their own attribute manager. Pictures loads the file on its own and takes
 * every picture of the first tag source that has any.
 */
#include "tagexaminer.h"

#include "apev2/apev2tagiterator.h"
#include "apev2/vexaape2imagefield.h"
#include "apev2/vexaape2textfield.h"
#include "apev2/vexaapev2tag.h"
#include "asf/vexaaudiofileasftag.h"
#include "asf/wmamanagermanaged.h"
#include "asf/wmatagiterator.h"
#include "core/format.h"
#include "i18n/texts.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "id3v2/vexaid3v2commentfield.h"
#include "id3v2/vexaid3v2embeddingfield.h"
#include "id3v2/vexaid3v2pcntfield.h"
#include "id3v2/vexaid3v2popmfield.h"
#include "id3v2/vexaid3v2textfield.h"
#include "id3v2/vexaid3v2txxxwxxxfield.h"
#include "id3v2/vexaid3v2undefinedfield.h"
#include "id3v2/vexaid3v2usltfield.h"
#include "id3v2/vexaid3v2webfield.h"
#include "lyrics3/vexalyrics3v2tag.h"
#include "mp4/m4atag.h"
#include "mp4/m4atagiterator.h"
#include "mp4/picturedataatom.h"
#include "mp4/vexam4abooleanfield.h"
#include "mp4/vexam4aint16field.h"
#include "mp4/vexam4apicturecontaineratom.h"
#include "mp4/vexam4atextfield.h"
#include "mp4/vexam4atracknumberfield.h"
#include "vexaabstracttextfield.h"
#include "vexaabstractvaluefield.h"
#include "vexaaudiofile.h"
#include "vexaclasshelper.h"
#include "vorbis/flacpicture.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "vorbis/vexavorbiscommentfield.h"
#include "vorbis/vorbiscommenttagiterator.h"
#include "wav/vexawavtag.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>

namespace {

using TRows = QList<TExaminerRow>;

// Keys are 8-bit names ("©" is the byte 0xA9 of MP4 item names).
QString KeyText(const QByteArray &AKey)
{
    // fromLatin1 maps each byte to the code point of the same value, so any key converts and every
    // byte stays one character.
    return QString::fromLatin1(AKey);
}

// A Properties entry used as a format.
QString PropFormat(TPropText AText, std::initializer_list<QVariant> AArgs)
{
    // Text looks up the format string and Format fills in AArgs; BinaryBytes, WithDescription and
    // the picture rows all go through this.
    return Format(Text(AText), AArgs);
}

QString BinaryBytes(qint64 ASize)
{
    return PropFormat(TPropText::BinaryBytes, {ASize});
}

QString WithDescription(const QString &AName, const QString &ADescription)
{
    return PropFormat(TPropText::WithDescription, {AName, ADescription});
}

QString YesNo(bool AValue)
{
    // These are literal words, not texts looked up through Text as in FileInformation.
    return AValue ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Several values of one text are NUL-separated inside it; they are shown "A/B".
QString JoinedValues(const QString &AContent)
{
    // The copy is needed because QString::replace changes its object and AContent is const;
    // "Rock\0Pop" becomes "Rock/Pop", and a trailing NUL gives "Rock/".
    return QString(AContent).replace(QChar(0), QLatin1Char('/'));
}

// Loads AFilename into AAudio; throws EVexaAudioFile when it is missing or cannot be opened.
void Load(TVexaAudioFile &AAudio, const QString &AFilename)
{
    // Only a false result becomes this exception, with the file name as it was passed in.
    if (!AAudio.LoadFromFile(AFilename, false))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot open %s"), {AFilename}));
}

TExaminerSection FileInformation(const TVexaAudioFile &AAudio)
{
    // Every audio property comes from the reader the facade chose for the file, while the folder
    // and name come from the facade's active file name.
    const TVexaAbstractFile *reader = AAudio.ActiveFileClass();
    const QFileInfo file(AAudio.ActiveFilename());
    QString folder = file.absolutePath();
    // absolutePath has no trailing slash except for the root, so "/music" becomes "/music/" while
    // "/" stays as it is.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Every file information row leaves Extended empty.
    const auto row = [](TPropText AName, const QString &AContent) { return TExaminerRow{Text(AName), AContent, {}}; };
    return {Text(TPropText::FileInformation),
            {row(TPropText::Folder, folder), row(TPropText::FileName, file.fileName()),
             row(TPropText::FileSize, TTagExaminer::FileSizeText(reader->FileSize())),
             row(TPropText::Duration, TTagExaminer::DurationText(reader->Duration())),
             row(TPropText::Version, reader->Version()),
             row(TPropText::Bitrate, Format(QStringLiteral("%d kbps"), {qint64(reader->Bitrate())})),
             row(TPropText::VariableBitrate, Text(reader->IsVBR() ? TPropText::Yes : TPropText::No)),
             row(TPropText::SampleRate, Format(QStringLiteral("%d Hz"), {qint64(reader->SampleRate())})),
             row(TPropText::Profile, reader->ProfileName())}};
}

// ID3v1 and Lyrics3v2: texts and numbers.
TRows PlainRows(const TVexaAbstractTagClass &ATag)
{
    // An unknown field type gives no row, so a field that is neither text nor value is left out.
    TRows rows;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        // Fields the tag knows of but did not find in the file are left out.
        if (!field->GetExists())
            continue;
        if (const auto *text = dynamic_cast<const TVexaAbstractTextField *>(field))
            rows.append({KeyText(field->Key()), text->Content(), {}});
        else if (const auto *value = dynamic_cast<const TVexaAbstractValueField *>(field))
            rows.append({KeyText(field->Key()), QString::number(value->Content()), {}});
    }
    return rows;
}

TRows ID3v2Rows(const TVexaAudioFileID3v2TagClass &ATag)
{
    // The 2.3 frames read under their 2.4 IDs are shown as the file has them.
    const bool converted = ATag.ID3v2Iterator()->ContainsConvertedID3v23Tags();
    // Only three IDs are renamed, and only when the iterator reports converted 2.3 frames: a TDRC
    // field read from a TYER frame is shown as "TYER", and any other ID keeps its key.
    const auto textFrameID = [converted](const QByteArray &AID) {
        if (converted) {
            if (AID == "TDRC")
                return QStringLiteral("TYER");
            if (AID == "TDOR")
                return QStringLiteral("TORY");
            if (AID == "TIPL")
                return QStringLiteral("IPLS");
        }
        return KeyText(AID);
    };
    TRows rows;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        if (!field->GetExists())
            continue;
        // The non-text branches use the plain key; only text frames go through textFrameID.
        const QString id = KeyText(field->Key());
        // The first type that matches picks the row; a field that matches none of these types
        // gives no row.
        if (const auto *text = dynamic_cast<const TVexaID3v2TextField *>(field)) {
            rows.append({textFrameID(field->Key()), JoinedValues(text->Content()), {}});
        } else if (const auto *popm = dynamic_cast<const TVexaID3v2POPMField *>(field)) {
            // The email goes into the name, so POPM frames from different raters get separate
            // rows.
            rows.append({Format(QStringLiteral("%s (email: %s)"), {id, QString::fromLatin1(popm->Email())}),
                         QString::number(popm->Rating()),
                         {}});
        } else if (const auto *counter = dynamic_cast<const TVexaID3v2PCNTField *>(field)) {
            rows.append({id, QString::number(counter->Counter()), {}});
        } else if (const auto *raw = dynamic_cast<const TVexaID3v2UndefinedField *>(field)) {
            // Frames the library does not parse are shown only by their size.
            rows.append({id, BinaryBytes(raw->GetFrameSize()), {}});
        } else if (const auto *user = dynamic_cast<const TVexaID3v2TXXXWXXXField *>(field)) {
            rows.append({WithDescription(id, user->Description()), user->Content(), {}});
        } else if (const auto *embedding = dynamic_cast<const TVexaID3v2EmbeddingField *>(field)) {
            rows.append({id, embedding->Summary(), {}});
        } else if (const auto *comment = dynamic_cast<const TVexaID3v2CommentField *>(field)) {
            // Comments and lyrics keep their language in Extended, and their description in the
            // name, so frames that differ only in description stay apart.
            rows.append({WithDescription(id, comment->Description()), comment->Content(),
                         PropFormat(TPropText::Language, {QString::fromLatin1(comment->Language())})});
        } else if (const auto *web = dynamic_cast<const TVexaID3v2WebField *>(field)) {
            rows.append({id, QString::fromLatin1(web->URL()), {}});
        } else if (const auto *lyrics = dynamic_cast<const TVexaID3v2USLTField *>(field)) {
            rows.append({WithDescription(id, lyrics->Description()), lyrics->Content(),
                         PropFormat(TPropText::Language, {QString::fromLatin1(lyrics->Language())})});
        } else if (const auto *picture = dynamic_cast<const TVexaID3v2AttachedPictureField *>(field)) {
            // Extended holds the MIME type and the displayed picture type.
            rows.append({WithDescription(id, picture->Description()), BinaryBytes(picture->GetFrameSize()),
                         PropFormat(TPropText::PictureFormatType,
                                    {QString::fromLatin1(picture->MIMEType()), picture->PictureTypeDisplay()})});
        }
    }
    return rows;
}

TRows APEv2Rows(const TVexaAPEv2Tag &ATag)
{
    TRows rows;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        if (!field->GetExists())
            continue;
        const QString key = KeyText(field->Key());
        // An image row shows its size and MIME, with the key repeated as the picture type; a text
        // row joins NUL-separated values like the ID3v2 text frames do.
        if (const auto *image = dynamic_cast<const TVexaAPE2ImageField *>(field))
            rows.append({WithDescription(key, image->ImageDescription()), BinaryBytes(image->PictureSize()),
                         Format(QStringLiteral("Picture format: %s, Picture Type: %s"), {image->MIME(), key})});
        else if (const auto *text = dynamic_cast<const TVexaAPE2TextField *>(field))
            rows.append({key, JoinedValues(text->Content()), {}});
    }
    return rows;
}

TRows VorbisRows(const TVexaAudioFileVorbisCommentTag &ATag)
{
    TRows rows;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        if (!field->GetExists())
            continue;
        const QString key = KeyText(field->Key());
        // Each comment is its own field, so a repeated key gives several rows, which SortRows
        // keeps in tag order.
        if (const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field))
            rows.append({key, comment->Content(), {}});
        else if (const auto *picture = dynamic_cast<const TFLACPicture *>(field))
            // A FLAC picture block has no key: it goes by the name pictures
            // have among Vorbis comments.
            rows.append(
                {WithDescription(key.isEmpty() ? QStringLiteral("METADATA_BLOCK_PICTURE") : key,
                                 picture->Description()),
                 BinaryBytes(picture->GetFrameSize()),
                 PropFormat(TPropText::FLACPicture,
                            {QString::fromLatin1(picture->MIME()), picture->PictureTypeDisplay(),
                             qint64(picture->Width()), qint64(picture->Height()), qint64(picture->ColorDepth())})});
    }
    return rows;
}

TRows M4ARows(const TM4ATag &ATag)
{
    TRows rows;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        if (!field->GetExists())
            continue;
        const QString key = KeyText(field->Key());
        if (const auto *text = dynamic_cast<const TVexaM4ATextField *>(field)) {
            rows.append({key, text->Content(), {}});
        } else if (const auto *number = dynamic_cast<const TVexaM4AInt16Field *>(field)) {
            rows.append({key, QString::number(number->Content()), {}});
        } else if (const auto *track = dynamic_cast<const TVexaM4ATrackNumberField *>(field)) {
            // For track 3 of 12 this gives "3/12".
            rows.append({key, Format(QStringLiteral("%d/%d"), {track->Current(), track->Total()}), {}});
        } else if (const auto *flag = dynamic_cast<const TVexaM4ABooleanField *>(field)) {
            rows.append({key, YesNo(flag->Value()), {}});
        } else if (const auto *covers = dynamic_cast<const TVexaM4APictureContainerAtom *>(field)) {
            // Each picture gets its own row under the container's key; a container with no
            // pictures adds no row.
            for (qsizetype i = 0; i < covers->PictureCount(); ++i) {
                const TPictureDataAtom *picture = covers->Picture(i);
                rows.append({key, BinaryBytes(picture->PictureSize()),
                             PropFormat(TPropText::PictureType, {picture->PictureTypeString()})});
            }
        }
    }
    return rows;
}

TRows WAVRows(const TVexaWavTag &ATag)
{
    TRows rows;
    // Only WAV comment fields that exist give rows; any other field type is skipped.
    for (const TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(field); item && item->GetExists())
            rows.append({KeyText(field->Key()), item->Content(), {}});
    return rows;
}

// The attributes as the file lists them, read afresh from the file.
TRows WMARows(const QString &AFilename)
{
    TWMAManagerManaged attributes;
    attributes.ReadFile(AFilename);
    TRows rows;
    for (int i = 0; i < attributes.AttributeCount(); ++i) {
        const TWMAAttributeInternal &a = *attributes.Attribute(i);
        // The data type picks which content member is shown; a type not listed gives a row with
        // empty content.
        switch (a.DataType) {
        case adtString:
            rows.append({a.Name, a.StringContent, {}});
            break;
        case adtBool:
            rows.append({a.Name, YesNo(a.BooleanContent), {}});
            break;
        case adtQWord:
            rows.append({a.Name, QString::number(a.QWordContent), {}});
            break;
        case adtDWord:
        // WORD and DWORD values share IntegerContent.
        case adtWord:
            rows.append({a.Name, QString::number(a.IntegerContent), {}});
            break;
        case adtBinary:
            // A binary attribute is shown parsed only when it has the user-text or picture name
            // and the parsed object is set; any other binary attribute gets the placeholder text.
            if (a.Name == TWMAManagerManaged::kUserText && a.TXXX) {
                rows.append({Format(QStringLiteral("%s (Description: %s)"), {a.Name, a.TXXX->Description()}),
                             a.TXXX->Content(),
                             {}});
            } else if (a.Name == TWMAManagerManaged::kPicture && a.APIC) {
                rows.append({Format(QStringLiteral("%s (Description: %s)"), {a.Name, a.APIC->Description()}),
                             Format(QStringLiteral("[%d bytes binary data]"), {qint64(a.APIC->PictureSize())}),
                             Format(QStringLiteral("Picture Format: %s, Picture Type: %s"),
                                    {QString::fromLatin1(a.APIC->MIMEType()), a.APIC->PictureTypeDisplay()})});
            } else {
                rows.append({a.Name, Text(TMiscText::BinaryData), {}});
            }
            break;
        default:
            rows.append({a.Name, QString(), {}});
            break;
        }
    }
    return rows;
}

// By name, locale-aware and case-sensitive; equal names keep their order.
void SortRows(TRows &ARows)
{
    // A default QCollator follows the default locale; case sensitivity is set explicitly.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // The comparison is negative when A sorts before B, which gives the strict ordering
    // stable_sort needs.
    std::stable_sort(ARows.begin(), ARows.end(), [&collator](const TExaminerRow &A, const TExaminerRow &B) {
        return collator.compare(A.Name, B.Name) < 0;
    });
}

bool IsAPEv2Capable(const QString &AFilename, bool AUseAPE2AndID3v1)
{
    // Monkey's Audio, Musepack and WavPack names always count; an MPEG name counts only when
    // AUseAPE2AndID3v1 is set.
    return TVexaClassHelper::IsAPEFile(AFilename) || TVexaClassHelper::IsMusepackFile(AFilename) ||
           TVexaClassHelper::IsWavPackFile(AFilename) || (TVexaClassHelper::IsMPEGFile(AFilename) && AUseAPE2AndID3v1);
}

// Every picture of a tag's iterator, in its order.
template <typename TIterator, typename TPictureOf>
void Collect(const TIterator &AIterator, TPictureOf APictureOf, QList<TExaminedPicture> &APictures)
{
    // Pictures are appended after whatever APictures already holds; APictureOf turns each tag
    // picture into a TExaminedPicture.
    for (qsizetype i = 0; i < AIterator.APICCount(); ++i)
        APictures.append(APictureOf(*AIterator.APIC(i)));
}

TExaminedPicture ID3v2Picture(const TVexaID3v2AttachedPictureField &APicture)
{
    // The three values are copied in the order the structure declares them: description, type,
    // bytes.
    return {APicture.Description(), APicture.PictureType(), APicture.Data()};
}

TExaminedPicture APEv2Picture(const TVexaAPE2ImageField &APicture)
{
    // APEv2 images fill the same fields from their own accessors.
    return {APicture.ImageDescription(), APicture.PictureType(), APicture.PictureData()};
}

} // namespace

QList<TExaminerSection> TTagExaminer::Sections(const QString &AFilename)
{
    // A missing file returns before any load, so no exception is thrown for it.
    if (!QFileInfo::exists(AFilename))
        return {};
    TVexaAudioFile audio;
    // This must be set before Load, because the frames are converted while the file is read.
    audio.SetNoAutoConversionID3v2(true);
    Load(audio, AFilename);
    return Sections(audio);
}

QList<TExaminerSection> TTagExaminer::Sections(const TVexaAudioFile &AAudio)
{
    // The file information section comes first even when the file has no tags.
    QList<TExaminerSection> sections{FileInformation(AAudio)};
    const TContainedTags tags = AAudio.GetTags();
    const auto add = [&sections](const QString &ACaption, TRows ARows) {
        sections.append({ACaption, std::move(ARows)});
    };
    if (tags.ID3v1)
        add(QStringLiteral("ID3v1"), PlainRows(*AAudio.ID3v1Tag()));
    if (tags.ID3v2)
        add(QStringLiteral("ID3v2.") + AAudio.ID3v2TagVersion(), ID3v2Rows(*AAudio.ID3v2Tag()));
    if (tags.Lyrics3v2)
        add(QStringLiteral("Lyrics3v2"), PlainRows(*AAudio.Lyrics3v2Tag()));
    if (tags.APEv2)
        add(QStringLiteral("APEv2"), APEv2Rows(*AAudio.APEv2Tag()));
    if (tags.VorbisComments)
        add(QStringLiteral("Vorbis Comments"), VorbisRows(*AAudio.VorbisTag()));
    if (tags.WMA)
        add(QStringLiteral("ASF/WMA"), WMARows(AAudio.ActiveFilename()));
    // M4A and WAV are exclusive here: a WAVE/RIFF section is added only when no M4A tag was found.
    if (tags.M4A)
        add(QStringLiteral("M4A/QuickTime"), M4ARows(*AAudio.M4ATag()));
    else if (tags.WAV)
        add(QStringLiteral("WAVE/RIFF"), WAVRows(*AAudio.WAVTag()));
    // The file information section is sorted as well, so its rows end up in name order rather than
    // the order FileInformation built them in.
    for (TExaminerSection &section : sections)
        SortRows(section.Rows);
    return sections;
}

bool TTagExaminer::IsPictureCapable(const QString &AFilename, bool AUseAPE2AndID3v1)
{
    // The decision is made from the file name alone; the file is not opened.
    return TVexaClassHelper::IsMPEGFile(AFilename) || TVexaClassHelper::IsMP4File(AFilename) ||
           TVexaClassHelper::IsFLACFile(AFilename) || TVexaClassHelper::IsWMAFile(AFilename) ||
           IsAPEv2Capable(AFilename, AUseAPE2AndID3v1);
}

TTagExaminer::TPictureSource TTagExaminer::Pictures(const QString &AFilename, bool AUseAPE2AndID3v1,
                                                    QList<TExaminedPicture> &APictures)
{
    // The list is cleared before any early return, so the caller never sees pictures left from an
    // earlier call.
    APictures.clear();
    if (!QFileInfo::exists(AFilename))
        return TPictureSource::psFileMissing;
    // For names that cannot hold pictures the function returns before loading, so no exception is
    // thrown.
    if (!IsPictureCapable(AFilename, AUseAPE2AndID3v1))
        return TPictureSource::psNoPictureType;
    // Unlike Sections, this load leaves ID3v2 auto-conversion at the facade's default.
    TVexaAudioFile audio;
    Load(audio, AFilename);
    const TContainedTags tags = audio.GetTags();

    // All five iterators are taken at the start; the branches below decide which one is read, by
    // tag flags and picture counts.
    const TM4ATagIterator &m4a = *audio.M4ATag()->M4AIterator();
    const TVorbisCommentTagIterator &vorbis = *audio.VorbisTag()->VorbisIterator();
    const TAPEv2TagIterator &ape = *audio.APEv2Tag()->APEv2Iterator();
    const TWMATagIterator &wma = *audio.ASFTag()->WMAIterator();
    const TID3v2TagIterator &id3v2 = *audio.ID3v2Tag()->ID3v2Iterator();
    // The first source with pictures wins, and sources are never merged: a file with M4A covers
    // never reports ID3v2 pictures.
    if (tags.M4A && m4a.APICCount() > 0) {
        // MP4 covers carry neither a description nor a picture type.
        Collect(
            m4a,
            [](const TPictureDataAtom &P) {
                return TExaminedPicture{QString(), 0, P.Data()};
            },
            APictures);
    } else if (tags.VorbisComments && vorbis.APICCount() > 0) {
        Collect(
            vorbis,
            [](const TFLACPicture &P) {
                return TExaminedPicture{P.Description(), int(P.PictureType()), P.PictureData()};
            },
            APictures);
    } else if (IsAPEv2Capable(AFilename, AUseAPE2AndID3v1) && ape.APICCount() > 0) {
        Collect(ape, APEv2Picture, APictures);
    } else if (tags.WMA && wma.APICCount() > 0) {
        // WMA pictures are converted with ID3v2Picture, so the WMA iterator hands out ID3v2
        // attached-picture fields.
        Collect(wma, ID3v2Picture, APictures);
    } else if (id3v2.APICCount() > 0) {
        Collect(id3v2, ID3v2Picture, APictures);
    } else if (TVexaClassHelper::IsMPEGFile(AFilename)) {
        // This last branch reads APEv2 pictures for any MPEG name, whatever AUseAPE2AndID3v1 is.
        Collect(ape, APEv2Picture, APictures);
    }
    // psListed is returned even when no source held a picture and the list is empty.
    return TPictureSource::psListed;
}

QString TTagExaminer::FileSizeText(qint64 ABytes)
{
    return TVexaClassHelper::GetSizeText(ABytes);
}

QString TTagExaminer::DurationText(quint32 ASeconds)
{
    return TVexaClassHelper::GetTimeText(ASeconds);
}

QString TTagExaminer::ClipboardText(const TExaminerRow &ARow)
{
    // An empty Extended still leaves a trailing CR LF, for example "Artist\r\nABBA\r\n".
    return ARow.Name + QStringLiteral("\r\n") + ARow.Content + QStringLiteral("\r\n") + ARow.Extended;
}
