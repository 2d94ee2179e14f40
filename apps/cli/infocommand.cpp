// nimbal info: what the audio file library reads from files: type, audio
// properties, the tag blocks with their places, the audio range; with
// --details the rows of the properties window's tag tree instead.
#include "cliarguments.h"
#include "clicommand.h"

#include "audiofile/apev2/apev2tagiterator.h"
#include "audiofile/apev2/vexaape2imagefield.h"
#include "audiofile/apev2/vexaape2textfield.h"
#include "audiofile/apev2/vexaapev2tag.h"
#include "audiofile/asf/vexaaudiofileasftag.h"
#include "audiofile/asf/wmamanagermanaged.h"
#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2attachedpicturefield.h"
#include "audiofile/id3v2/vexaid3v2commentfield.h"
#include "audiofile/id3v2/vexaid3v2embeddingfield.h"
#include "audiofile/id3v2/vexaid3v2pcntfield.h"
#include "audiofile/id3v2/vexaid3v2popmfield.h"
#include "audiofile/id3v2/vexaid3v2textfield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/id3v2/vexaid3v2undefinedfield.h"
#include "audiofile/id3v2/vexaid3v2usltfield.h"
#include "audiofile/id3v2/vexaid3v2webfield.h"
#include "audiofile/lyrics3/vexalyrics3v2imagefield.h"
#include "audiofile/lyrics3/vexalyrics3v2tag.h"
#include "audiofile/mp4/m4atag.h"
#include "audiofile/mp4/m4atagitem.h"
#include "audiofile/mp4/m4atagiterator.h"
#include "audiofile/mp4/picturedataatom.h"
#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "audiofile/tagexaminer.h"
#include "audiofile/vexaabstracttagfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexaclasshelper.h"
#include "audiofile/vorbis/flacpicture.h"
#include "audiofile/vorbis/vexaaudiofilevorbiscommenttag.h"
#include "audiofile/vorbis/vexavorbiscommentfield.h"
#include "audiofile/vorbis/vorbiscommenttagiterator.h"
#include "audiofile/wav/vexawavtag.h"
#include "core/fileguards.h"
#include "core/format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Indexed by the two low bits of the MPEG reader's Channels(), so the index is always 0 to 3.
const char *const kChannelModes[4] = {"Stereo", "Joint Stereo", "Dual Channel", "Single Channel"};

// The fields every tag block has. Each typed block below starts from this one, and version is left
// out when empty.
QJsonObject tagBlock(const TVexaAbstractTagClass &ATag)
{
    QJsonObject block;
    block[QStringLiteral("offset")] = ATag.OffsetInStream();
    block[QStringLiteral("size")] = ATag.Size();
    if (!ATag.Version().isEmpty())
        block[QStringLiteral("version")] = ATag.Version();
    return block;
}

QJsonObject id3v1Block(const TVexaID3v1Tag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    // All seven ID3v1 fields are listed, empty ones included. genreIndex is reported alongside as
    // a number.
    for (const QByteArray key : {"Title", "Artist", "Album", "Year", "Comment", "Track", "Genre"}) {
        QJsonObject frame;
        frame[QStringLiteral("id")] = QString::fromLatin1(key);
        frame[QStringLiteral("text")] = ATag.GetContentByKey(key);
        frames.append(frame);
    }
    block[QStringLiteral("frames")] = frames;
    block[QStringLiteral("genreIndex")] = ATag.GenreIndex();
    return block;
}

// One ID3v2 frame as text: its content, or a short summary.
QString id3v2FrameText(const TVexaAbstractTagField *AFrame)
{
    // Prefixes the description only when there is one. For example, description "Source" and
    // content "radio" give "Source: radio".
    const auto described = [](const QString &ADescription, const QString &AContent) {
        return ADescription.isEmpty() ? AContent : ADescription + QStringLiteral(": ") + AContent;
    };
    // Casts are tried in this order and the first match wins; a frame of any other type gives
    // empty text. NULs that separate multiple values are shown as '/': "A\0B" becomes "A/B".
    if (const auto *text = dynamic_cast<const TVexaID3v2TextField *>(AFrame))
        return QString(text->Content()).replace(QChar(0), QLatin1Char('/'));
    if (const auto *user = dynamic_cast<const TVexaID3v2TXXXWXXXField *>(AFrame))
        return described(user->Description(), user->Content());
    if (const auto *comment = dynamic_cast<const TVexaID3v2CommentField *>(AFrame))
        return described(comment->Description(), comment->Content());
    if (const auto *lyrics = dynamic_cast<const TVexaID3v2USLTField *>(AFrame))
        return described(lyrics->Description(), lyrics->Content());
    if (const auto *picture = dynamic_cast<const TVexaID3v2AttachedPictureField *>(AFrame))
        return Format(QStringLiteral("%s, %s, %d bytes%s"),
                      {picture->PictureTypeDisplay(), QString::fromLatin1(picture->MIMEType()),
                       qint64(picture->PictureSize()),
                       picture->Description().isEmpty() ? QString() : QStringLiteral(", ") + picture->Description()});
    if (const auto *popm = dynamic_cast<const TVexaID3v2POPMField *>(AFrame))
        return Format(QStringLiteral("%s: rating %d"), {QString::fromLatin1(popm->Email()), int(popm->Rating())});
    if (const auto *counter = dynamic_cast<const TVexaID3v2PCNTField *>(AFrame))
        return QString::number(counter->Counter());
    if (const auto *embedding = dynamic_cast<const TVexaID3v2EmbeddingField *>(AFrame))
        return embedding->Summary();
    if (const auto *web = dynamic_cast<const TVexaID3v2WebField *>(AFrame))
        return QString::fromLatin1(web->URL());
    if (const auto *raw = dynamic_cast<const TVexaID3v2UndefinedField *>(AFrame))
        return Format(QStringLiteral("%d bytes"), {qint64(raw->Data().size())});
    return {};
}

// The frames keep TagList order, each with its key and text.
QJsonObject id3v2Block(const TVexaAudioFileID3v2TagClass &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        QJsonObject frame;
        frame[QStringLiteral("id")] = QString::fromLatin1(field->Key());
        frame[QStringLiteral("text")] = id3v2FrameText(field);
        frames.append(frame);
    }
    block[QStringLiteral("frames")] = frames;
    return block;
}

// One {id, text} entry, shared by the APEv2, Lyrics3v2, Vorbis, MP4 and WAV blocks.
QJsonObject frame(const QByteArray &AID, const QString &AText)
{
    QJsonObject frame;
    frame[QStringLiteral("id")] = QString::fromLatin1(AID);
    frame[QStringLiteral("text")] = AText;
    return frame;
}

// The items in tag order (binary ones by their size), the pictures apart.
QJsonObject apev2Block(const TVexaAPEv2Tag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    QJsonArray pictures;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        // Image items go to "pictures" with their type, description, MIME type and size, and never
        // to "frames".
        if (const auto *image = dynamic_cast<const TVexaAPE2ImageField *>(field)) {
            QJsonObject picture;
            picture[QStringLiteral("id")] = QString::fromLatin1(image->Key());
            picture[QStringLiteral("type")] = image->PictureType();
            picture[QStringLiteral("description")] = image->ImageDescription();
            picture[QStringLiteral("mime")] = image->MIME();
            picture[QStringLiteral("size")] = qint64(image->PictureSize());
            pictures.append(picture);
        } else if (const auto *text = dynamic_cast<const TVexaAPE2TextField *>(field)) {
            // A raw item without text content is shown by its byte count. For example, "12 bytes".
            const bool binary = text->IsRaw() && text->Content().isEmpty();
            frames.append(frame(text->Key(), binary ? Format(QStringLiteral("%d bytes"), {text->RawValue().size()})
                                                    : QString(text->Content()).replace(QChar(0), QLatin1Char('/'))));
        }
    }
    block[QStringLiteral("frames")] = frames;
    if (!pictures.isEmpty())
        block[QStringLiteral("pictures")] = pictures;
    // "readOnly" appears only when it is true.
    if (ATag.ReadOnly())
        block[QStringLiteral("readOnly")] = true;
    return block;
}

// The fields in file order; the image links one per line.
QJsonObject lyrics3v2Block(const TVexaLyrics3v2Tag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    for (const TVexaAbstractTagField *field : ATag.TagList()) {
        // An image field holds a list of links; they are joined into one text, one link per line.
        if (const auto *images = dynamic_cast<const TVexaLyrics3v2ImageField *>(field)) {
            QStringList links;
            for (qsizetype i = 0; i < images->Count(); ++i)
                links << images->Item(i).GetEncodedString();
            frames.append(frame(field->Key(), links.join(QLatin1Char('\n'))));
        } else if (const auto *text = dynamic_cast<const TVexaAbstractTextField *>(field)) {
            frames.append(frame(field->Key(), text->Content()));
        }
    }
    block[QStringLiteral("frames")] = frames;
    return block;
}

// The comments in packet order, the vendor, and the FLAC pictures.
QJsonObject vorbisBlock(const TVexaAudioFileVorbisCommentTag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    // Vorbis blocks report the vendor in place of a version.
    block.remove(QStringLiteral("version"));
    block[QStringLiteral("vendor")] = ATag.VendorName();
    QJsonArray frames;
    for (const TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field); comment && comment->Exists())
            frames.append(frame(comment->Key(), comment->Content()));
    block[QStringLiteral("frames")] = frames;
    QJsonArray pictures;
    const TVorbisCommentTagIterator *iterator = ATag.VorbisIterator();
    // The FLAC pictures come from the comment iterator rather than the field list, and carry their
    // dimensions and colour depth.
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TFLACPicture *p = iterator->APIC(i);
        QJsonObject picture;
        picture[QStringLiteral("type")] = qint64(p->PictureType());
        picture[QStringLiteral("mime")] = QString::fromLatin1(p->MIME());
        picture[QStringLiteral("description")] = p->Description();
        picture[QStringLiteral("width")] = qint64(p->Width());
        picture[QStringLiteral("height")] = qint64(p->Height());
        picture[QStringLiteral("depth")] = qint64(p->ColorDepth());
        picture[QStringLiteral("size")] = qint64(p->PictureSize());
        pictures.append(picture);
    }
    if (!pictures.isEmpty())
        block[QStringLiteral("pictures")] = pictures;
    return block;
}

// The items in list order (the atom name with "©"; freeform items as
// "----:mean:name"), the covers apart.
QJsonObject m4aBlock(const TM4ATag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    for (const TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *item = dynamic_cast<const TM4ATagItem *>(field); item && field->Key() != "covr")
            frames.append(frame(item->DisplayID(), item->DisplayText()));
    block[QStringLiteral("frames")] = frames;
    QJsonArray pictures;
    const TM4ATagIterator *iterator = ATag.M4AIterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TPictureDataAtom *p = iterator->APIC(i);
        QJsonObject picture;
        picture[QStringLiteral("type")] = qint64(p->PictureType());
        picture[QStringLiteral("mime")] = p->MIME();
        picture[QStringLiteral("size")] = qint64(p->PictureSize());
        pictures.append(picture);
    }
    if (!pictures.isEmpty())
        block[QStringLiteral("pictures")] = pictures;
    return block;
}

// The attributes in list order: strings as they are, numbers in decimal,
// Booleans as "true"/"false", pictures as in ID3v2, user texts with their
// description, other binary values by their size, GUIDs in text form.
QJsonObject wmaBlock(const TVexaAudioFileASFTag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    const TWMAManagerManaged &attributes = ATag.Attributes();
    for (int i = 0; i < attributes.AttributeCount(); ++i) {
        const TWMAAttributeInternal &a = *attributes.Attribute(i);
        QString text;
        // Each attribute is rendered by its data type. For the remaining types, a picture or
        // user-text payload that exists is shown the way ID3v2 shows it; otherwise the byte count
        // is given.
        switch (a.DataType) {
        case adtString:
            text = a.StringContent;
            break;
        case adtBool:
            text = a.BooleanContent ? QStringLiteral("true") : QStringLiteral("false");
            break;
        case adtDWord:
        case adtWord:
            text = QString::number(a.IntegerContent);
            break;
        case adtQWord:
            text = QString::number(a.QWordContent);
            break;
        case adtGUID:
            text = a.GUIDText;
            break;
        default:
            if (a.APIC && a.APIC->Exists())
                text = id3v2FrameText(a.APIC.get());
            else if (a.TXXX && a.TXXX->Exists())
                text = id3v2FrameText(a.TXXX.get());
            else
                text = Format(QStringLiteral("%d bytes"), {qint64(a.BinarySize)});
            break;
        }
        QJsonObject attribute;
        attribute[QStringLiteral("id")] = a.Name;
        attribute[QStringLiteral("text")] = text;
        frames.append(attribute);
    }
    block[QStringLiteral("frames")] = frames;
    return block;
}

// The INFO items in list order.
QJsonObject wavBlock(const TVexaWavTag &ATag)
{
    QJsonObject block = tagBlock(ATag);
    QJsonArray frames;
    for (const TVexaAbstractTagField *field : ATag.TagList())
        if (const auto *item = dynamic_cast<const TVexaWAVCommentField *>(field); item && item->Exists())
            frames.append(frame(item->Key(), item->Content()));
    block[QStringLiteral("frames")] = frames;
    return block;
}

// The non-empty tag properties of a loaded file, by property name.
QJsonObject tagProperties(const TVexaAudioFile &AAudio)
{
    QJsonObject properties;
    // Walks the property table in its order. Texts and dates count only when non-empty, and a
    // number only when it differs from the table's empty value for that property.
    for (const TVexaTagPropertyTable::TRow &row : TVexaTagPropertyTable::Rows()) {
        const QString name = QString::fromLatin1(row.Name);
        switch (row.Form) {
        case TVexaTagPropertyTable::vfText:
        case TVexaTagPropertyTable::vfList: {
            const QString value = AAudio.GetText(row.Property);
            if (!value.isEmpty())
                properties[name] = value;
            break;
        }
        case TVexaTagPropertyTable::vfNumber: {
            const qint32 value = AAudio.GetNumber(row.Property);
            if (value != TVexaTagPropertyTable::EmptyNumber(row.Property))
                properties[name] = value;
            break;
        }
        case TVexaTagPropertyTable::vfDate: {
            const QString text = TVexaAudioFileHelper::DateToSaveText(AAudio.GetDate(row.Property));
            if (!text.isEmpty())
                properties[name] = text;
            break;
        }
        case TVexaTagPropertyTable::vfFeaturedArtist: {
            const TVexaFeaturedArtistRecord featured =
                TVexaAudioFileHelper::SplitFeaturedArtist(AAudio.GetText(row.Property));
            // A featured artist is shown as its command and artist joined by a space; it is
            // skipped when no artist part is found.
            if (!featured.Artist.isEmpty())
                properties[name] = featured.Command + QLatin1Char(' ') + featured.Artist;
            break;
        }
        }
    }
    return properties;
}

// The replay gain values that are tagged.
QJsonObject replayGain(const TVexaAudioFile &AAudio)
{
    QJsonObject gain;
    // A value of exactly 0 counts as not tagged and is left out.
    const auto value = [&](const char *AName, double AValue) {
        if (AValue != 0)
            gain[QString::fromLatin1(AName)] = AValue;
    };
    value("trackGain", AAudio.GetReplayTrackGain());
    value("albumGain", AAudio.GetReplayAlbumGain());
    value("trackPeak", AAudio.GetReplayTrackPeak());
    value("albumPeak", AAudio.GetReplayAlbumPeak());
    return gain;
}

// Loads a file for a report; false with AError when it cannot be read.
bool load(const QString &AFilename, TVexaAudioFile &AAudio, QString &AError)
{
    // Both a false return and an exception end up in AError, so the caller sees a single kind of
    // failure.
    try {
        // The library refuses folders, FIFOs and devices too; asked only then, they cost no look-up.
        if (!AAudio.LoadFromFile(AFilename, false)) {
            AError = FileGuards::IsSpecialFile(AFilename) ? CliInputProblem(AFilename)
                                                          : Format(QStringLiteral("Cannot open %s"), {AFilename});
            return false;
        }
    } catch (const EVexaAudioFile &e) {
        AError = e.Message();
        return false;
    }
    return true;
}

// Everything the library reads from a loaded file.
void describe(const TVexaAudioFile &AAudio, QJsonObject &AInfo)
{
    const TVexaAbstractFile *reader = AAudio.ActiveFileClass();
    // MP4 files have no unknown reader to fall back on: nothing may have recognised the file.
    const bool recognised = !AAudio.IsUnknownFile() && reader->Exists();
    AInfo[QStringLiteral("fileType")] = reader->FileType();
    AInfo[QStringLiteral("exists")] = recognised;
    // Audio properties appear only for a recognised file. File size and the audio range are always
    // reported.
    if (recognised) {
        AInfo[QStringLiteral("version")] = reader->Version();
        if (!reader->ProfileName().isEmpty())
            AInfo[QStringLiteral("profile")] = reader->ProfileName();
        AInfo[QStringLiteral("bitrate")] = qint64(reader->Bitrate());
        AInfo[QStringLiteral("duration")] = qint64(reader->Duration());
        AInfo[QStringLiteral("sampleRate")] = qint64(reader->SampleRate());
        AInfo[QStringLiteral("channels")] = reader->Channels();
        // The channel mode exists only when the MPEG reader is the active one.
        if (reader == AAudio.MPEGObject())
            AInfo[QStringLiteral("channelMode")] = QString::fromLatin1(kChannelModes[reader->Channels() & 3]);
        AInfo[QStringLiteral("bitsPerSample")] = qint64(reader->BitsPerSample());
        AInfo[QStringLiteral("isVBR")] = reader->IsVBR();
        // The protection flag is reported only for WMA files.
        if (AAudio.ActiveFileType() == aftWMA)
            AInfo[QStringLiteral("isProtected")] = AAudio.IsProtectedFile();
    }
    AInfo[QStringLiteral("fileSize")] = reader->FileSize();
    AInfo[QStringLiteral("audioStart")] = AAudio.AudioStartPosition();
    AInfo[QStringLiteral("audioEnd")] = AAudio.AudioEndPosition();
    AInfo[QStringLiteral("audioSize")] = AAudio.AudioDataSize();

    QJsonObject tags;
    // Each tag that exists is keyed by its name. A kind without a case here gets only the common
    // fields.
    for (const TVexaAbstractTagClass *tag : AAudio.Tags().Pointers()) {
        if (!tag->Exists())
            continue;
        switch (tag->Kind()) {
        case tkID3v2:
            tags[tag->Name()] = id3v2Block(*AAudio.ID3v2Tag());
            break;
        case tkID3v1:
            tags[tag->Name()] = id3v1Block(*AAudio.ID3v1Tag());
            break;
        case tkAPEv2:
            tags[tag->Name()] = apev2Block(*AAudio.APEv2Tag());
            break;
        case tkLyrics3v2:
            tags[tag->Name()] = lyrics3v2Block(*AAudio.Lyrics3v2Tag());
            break;
        case tkVorbis:
            tags[tag->Name()] = vorbisBlock(*AAudio.VorbisTag());
            break;
        case tkM4A:
            tags[tag->Name()] = m4aBlock(*AAudio.M4ATag());
            break;
        case tkASF:
            tags[tag->Name()] = wmaBlock(*AAudio.ASFTag());
            break;
        case tkWAV:
            tags[tag->Name()] = wavBlock(*AAudio.WAVTag());
            break;
        default:
            tags[tag->Name()] = tagBlock(*tag);
            break;
        }
    }
    // Sections with nothing in them are omitted, so the JSON carries only what the file has.
    if (!tags.isEmpty())
        AInfo[QStringLiteral("tags")] = tags;
    if (AAudio.BadAPETag())
        AInfo[QStringLiteral("badAPETag")] = true;
    const QJsonObject properties = tagProperties(AAudio);
    if (!properties.isEmpty())
        AInfo[QStringLiteral("properties")] = properties;
    const QJsonObject gain = replayGain(AAudio);
    if (!gain.isEmpty())
        AInfo[QStringLiteral("replayGain")] = gain;
    QJsonArray chapters;
    for (const TVexaChapter &chapter : AAudio.Chapters())
        chapters.append(QJsonObject{{QStringLiteral("start"), chapter.Start},
                                    {QStringLiteral("end"), chapter.End},
                                    {QStringLiteral("title"), chapter.Title}});
    if (!chapters.isEmpty())
        AInfo[QStringLiteral("chapters")] = chapters;
}

// Booleans become yes/no and JSON numbers are printed through toInteger; anything else is taken as
// a string.
QString valueText(const QJsonValue &AValue)
{
    if (AValue.isBool())
        return AValue.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    if (AValue.isDouble())
        return QString::number(AValue.toInteger());
    return AValue.toString();
}

QString describeAsText(const QJsonObject &AInfo)
{
    QString text = AInfo[QStringLiteral("file")].toString() + QLatin1Char('\n');
    // Each line is the label with a colon, padded to 15 columns, then the value.
    const auto line = [&](const char *ALabel, const QString &AValue) {
        text += Format(QStringLiteral("  %-15s %s\n"), {QString::fromLatin1(ALabel) + QLatin1Char(':'), AValue});
    };
    // Prints only keys that describe put in the object, so an unrecognised file shows type, size
    // and range alone.
    const auto field = [&](const char *ALabel, const char *AKey, const char *AUnit = "") {
        const QJsonValue v = AInfo[QLatin1String(AKey)];
        if (!v.isUndefined())
            line(ALabel, valueText(v) + QString::fromLatin1(AUnit));
    };
    field("File type", "fileType");
    field("Recognised", "exists");
    field("Version", "version");
    field("Encoder", "profile");
    field("Bitrate", "bitrate", " kbit/s");
    // Duration is in seconds and shown two ways. For example, the time text followed by "(245 s)".
    if (AInfo.contains(QStringLiteral("duration")))
        line("Duration", Format(QStringLiteral("%s (%d s)"),
                                {TVexaClassHelper::GetTimeText(AInfo[QStringLiteral("duration")].toInteger()),
                                 AInfo[QStringLiteral("duration")].toInteger()}));
    field("Sample rate", "sampleRate", " Hz");
    field("Channels", "channels");
    field("Channel mode", "channelMode");
    field("Bits/sample", "bitsPerSample");
    field("VBR", "isVBR");
    field("Protected", "isProtected");
    field("File size", "fileSize", " bytes");
    field("Audio start", "audioStart");
    field("Audio end", "audioEnd");
    field("Audio size", "audioSize", " bytes");
    const QJsonObject tags = AInfo[QStringLiteral("tags")].toObject();
    // QJsonObject keeps its keys sorted, so the tags print alphabetically by name rather than in
    // file order.
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        const QJsonObject block = it.value().toObject();
        // A Vorbis block has no "version" key here, so its version prints as empty text.
        line(qPrintable(it.key()),
             Format(QStringLiteral("version %s, offset %d, size %d"),
                    {block[QStringLiteral("version")].toString(), block[QStringLiteral("offset")].toInteger(),
                     block[QStringLiteral("size")].toInteger()}));
        for (const QJsonValue frame : block[QStringLiteral("frames")].toArray()) {
            const QJsonObject f = frame.toObject();
            text += Format(QStringLiteral("    %-13s %s\n"), {f[QStringLiteral("id")].toString() + QLatin1Char(':'),
                                                              f[QStringLiteral("text")].toString()});
        }
        // The picture line prints "id", which only the APEv2 pictures carry; Vorbis and MP4
        // pictures print an empty id.
        for (const QJsonValue picture : block[QStringLiteral("pictures")].toArray()) {
            const QJsonObject p = picture.toObject();
            text += Format(QStringLiteral("    %-13s %s, %s, %d bytes %s\n"),
                           {QStringLiteral("Picture:"), p[QStringLiteral("id")].toString(),
                            p[QStringLiteral("mime")].toString(), p[QStringLiteral("size")].toInteger(),
                            p[QStringLiteral("description")].toString()});
        }
    }
    const QJsonObject properties = AInfo[QStringLiteral("properties")].toObject();
    if (!properties.isEmpty()) {
        line("Properties", QString());
        for (auto it = properties.begin(); it != properties.end(); ++it)
            text += Format(QStringLiteral("    %-23s %s\n"),
                           {it.key() + QLatin1Char(':'),
                            valueText(it.value()).replace(QStringLiteral("\r\n"), QStringLiteral(" | "))});
    }
    const QJsonObject gain = AInfo[QStringLiteral("replayGain")].toObject();
    for (auto it = gain.begin(); it != gain.end(); ++it)
        line(qPrintable(QStringLiteral("Replay ") + it.key()), Format(QStringLiteral("%g"), {it.value().toDouble()}));
    const QJsonArray chapters = AInfo[QStringLiteral("chapters")].toArray();
    if (!chapters.isEmpty())
        line("Chapters", QString::number(chapters.size()));
    for (const QJsonValue chapter : chapters) {
        const QJsonObject c = chapter.toObject();
        text += Format(QStringLiteral("    %s - %s  %s\n"),
                       {TVexaChapterListHelper::TimeText(c[QStringLiteral("start")].toInteger()),
                        TVexaChapterListHelper::TimeText(c[QStringLiteral("end")].toInteger()),
                        c[QStringLiteral("title")].toString()});
    }
    return text;
}

// The rows of the properties window's tag tree.
QJsonArray sectionsJson(const QList<TExaminerSection> &ASections)
{
    // Keeps sections and rows in the examiner's order, each row with its name, content and
    // extended text.
    QJsonArray sections;
    for (const TExaminerSection &section : ASections) {
        QJsonArray rows;
        for (const TExaminerRow &row : section.Rows)
            rows.append(QJsonObject{{QStringLiteral("name"), row.Name},
                                    {QStringLiteral("content"), row.Content},
                                    {QStringLiteral("extended"), row.Extended}});
        sections.append(QJsonObject{{QStringLiteral("caption"), section.Caption}, {QStringLiteral("rows"), rows}});
    }
    return sections;
}

// The caption of each section, its rows indented beneath it; the further
// lines of a text indented under its first.
QString sectionsText(const QString &AFilename, const QList<TExaminerSection> &ASections)
{
    // Built once and shared by all calls. It matches "\r\n", "\r" and "\n" alike.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    QString text = AFilename + QLatin1Char('\n');
    for (const TExaminerSection &section : ASections) {
        text += QStringLiteral("  ") + section.Caption + QLatin1Char('\n');
        for (const TExaminerRow &row : section.Rows) {
            QString line = row.Name + QStringLiteral(": ") + row.Content;
            if (!row.Extended.isEmpty())
                line += QStringLiteral(" [") + row.Extended + QLatin1Char(']');
            // Further lines of a row get six spaces so they sit under the row's text. For example,
            // content "a\nb" prints "    Name: a" then "      b".
            text += QStringLiteral("    ") + line.replace(lineBreak, QStringLiteral("\n      ")) + QLatin1Char('\n');
        }
    }
    return text;
}

// Below this many files a second thread does not pay.
constexpr qsizetype kFilesPerWorker = 16;
// At most four threads read files, this one included.
constexpr qsizetype kMaxWorkers = 4;

// What the command says about one file.
struct TFileReport {
    // Cleared in --json mode once Json has been made, so only the finished text waits for its
    // turn.
    QJsonObject Info;
    QString Error;   // the file could not be read
    QString Text;    // the report as text, without --json
    QByteArray Json; // with --json, the report's part of the output
};

// Makes the results of ACount items with AMake on this thread and AHelpers
// more, and hands each to AUse on this thread in the order of the items, as
// soon as it and those before it are made.
template <typename TMake, typename TUse>
void ForEachInOrder(qsizetype ACount, qsizetype AHelpers, TMake AMake, TUse AUse)
{
    using TResult = std::invoke_result_t<TMake &, qsizetype>;
    // One slot per item. A slot is filled by whichever thread made the item and emptied when the
    // item is handed on.
    std::vector<std::optional<TResult>> results(static_cast<size_t>(ACount));
    std::mutex lock;
    std::condition_variable madeOne;
    // Hands out each index exactly once across all threads; indices past ACount make a thread
    // stop.
    std::atomic<qsizetype> next{0};
    const auto make = [&] {
        const qsizetype i = next++;
        if (i >= ACount)
            return false;
        // Made outside the lock, so threads work at the same time and only the store is
        // serialised.
        TResult result = AMake(i);
        {
            const std::lock_guard guard(lock);
            results[static_cast<size_t>(i)].emplace(std::move(result));
        }
        madeOne.notify_one();
        return true;
    };
    qsizetype used = 0;
    // Hands on what is ready; waits for the rest when asked to.
    const auto use = [&](bool AWait) {
        // Hands results on strictly by index. Without AWait it returns at the first missing one;
        // for example, if item 3 is ready but item 2 is not, item 3 waits in its slot.
        while (used < ACount) {
            std::optional<TResult> result;
            {
                std::unique_lock guard(lock);
                auto &slot = results[static_cast<size_t>(used)];
                if (AWait)
                    madeOne.wait(guard, [&slot] { return slot.has_value(); });
                else if (!slot)
                    return;
                // The swap empties the slot under the lock, so a result's memory is freed as soon
                // as AUse is done with it.
                result.swap(slot);
            }
            // AUse runs outside the lock, so printing does not hold up threads storing results.
            AUse(std::move(*result));
            ++used;
        }
    };
    // The helpers are jthreads, so they are joined when the vector goes out of scope, after
    // use(true) has handed on every result.
    std::vector<std::jthread> helpers;
    for (qsizetype k = 0; k < AHelpers; ++k)
        helpers.emplace_back([&make] {
            while (make()) {
            }
        });
    // This thread makes items too. After each one it hands on whatever has become ready in order,
    // then waits for the rest at the end.
    while (make())
        use(false);
    use(true);
}

// Builds the report for one file, or its error, inside its own audio object, so each thread reads
// with separate state.
TFileReport report(const QString &AFile, bool AJson, bool ADetails)
{
    TFileReport r;
    r.Info[QStringLiteral("file")] = AFile;
    TVexaAudioFile audio;
    // The details show the frames as the file has them.
    audio.SetNoAutoConversionID3v2(ADetails);
    // The report lists the chapters: those of MP4 and WMA files come with the load.
    audio.SetLoadContainerChapters(!ADetails);
    // The error is kept both in Error, for stderr and the failure count, and in Info, so JSON
    // output shows it too.
    if (!load(AFile, audio, r.Error)) {
        r.Info[QStringLiteral("error")] = r.Error;
    } else if (ADetails) {
        const QList<TExaminerSection> sections = TTagExaminer::Sections(audio);
        r.Info[QStringLiteral("sections")] = sectionsJson(sections);
        // The text form is built only when it will be printed.
        if (!AJson)
            r.Text = sectionsText(AFile, sections);
    } else {
        describe(audio, r.Info);
        if (!AJson)
            r.Text = describeAsText(r.Info);
    }
    return r;
}

} // namespace

int RunInfoCommand(const QStringList &args)
{
    bool json = false;
    bool details = false;
    QStringList files;
    // Only --json and --details are accepted; any other option ends the command with an error.
    const QString problem = ParseCliArguments(args, files, [&json, &details](const QString &AOption, qsizetype &) {
        if (AOption == QLatin1String("--json"))
            json = true;
        else if (AOption == QLatin1String("--details"))
            details = true;
        else
            return UnknownCliOption(AOption);
        return QString();
    });
    if (!problem.isEmpty()) {
        CliError(QStringLiteral("nimbal info: ") + problem);
        return ExitFailed;
    }
    // Without a file there is nothing to report, so the usage is printed and the command fails.
    if (files.isEmpty()) {
        PrintCliUsage();
        return ExitFailed;
    }

    // The files are read by a few threads (each its own audio file object);
    // what they report is put out in the order of the files as soon as it is
    // there, so that the first lines come at once and no report waits in
    // memory longer than its turn.
    const bool inArray = files.size() != 1;
    std::unique_ptr<TJsonResultsOut> jsonOut;
    // Made with the number of files; each report's JSON text is added to it in order.
    if (json)
        jsonOut = std::make_unique<TJsonResultsOut>(files.size());
    int failed = 0;
    // Below 16 files no helper is started. Otherwise the ideal thread count is clamped to 1–4 and
    // this thread is subtracted. For example, 40 files on 8 cores give 3 helpers; on one core, 0.
    const qsizetype helpers =
        files.size() < kFilesPerWorker ? 0 : std::clamp<qsizetype>(QThread::idealThreadCount(), 1, kMaxWorkers) - 1;
    ForEachInOrder(
        files.size(), helpers,
        [&](qsizetype AIndex) {
            TFileReport r = report(files.at(AIndex), json, details);
            if (json) {
                // The JSON text is made on the thread that read the file, with inArray true unless
                // exactly one file is given.
                r.Json = JsonResultText(r.Info, inArray);
                r.Info = QJsonObject();
            }
            return r;
        },
        [&](TFileReport &&AReport) {
            // Failures are reported on stderr in file order and counted for the exit status. In
            // JSON mode the failed report is still added.
            if (!AReport.Error.isEmpty()) {
                ++failed;
                CliError(QStringLiteral("nimbal info: ") + AReport.Error);
            }
            if (json)
                jsonOut->Add(AReport.Json);
            else if (AReport.Error.isEmpty())
                CliOut(AReport.Text);
        });
    // The JSON output object is destroyed here, before the exit status is worked out, rather than
    // at the return.
    jsonOut.reset();
    // The status comes from the number of failed files against the number given.
    return ExitStatusFor(failed, files.size());
}
