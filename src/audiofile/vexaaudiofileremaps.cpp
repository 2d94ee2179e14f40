// The remaps: copies of the loaded file's own tags (Vorbis comments, APEv2,
// ASF, MP4, ID3v1, replay gain) into the facade's ID3v2 model, and the
// copies between the model and the ID3v1 tag.
#include "vexaaudiofile.h"

#include "apev2/apev2tagiterator.h"
#include "apev2/vexaape2imagefield.h"
#include "apev2/vexaapev2tag.h"
#include "asf/vexaaudiofileasftag.h"
#include "asf/wmatagiterator.h"
#include "core/format.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2propertygetter.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "id3v2/vexaid3v2commentfield.h"
#include "id3v2/vexaid3v2popmfield.h"
#include "mp4/m4atag.h"
#include "mp4/m4atagiterator.h"
#include "mp4/picturedataatom.h"
#include "vexaaudiofilehelper.h"
#include "vorbis/flacpicture.h"
#include "vorbis/vexaaudiofilevorbiscommenttag.h"
#include "vorbis/vexavorbiscommentfield.h"
#include "vorbis/vorbiscommenttagiterator.h"

#include <QFile>

#include <cmath>

namespace {

// The properties RemapTagContentsToID3v2 copies, in its order.
constexpr TVexaTagProperty kRemapOrder[] = {tpISRC,
                                            tpCatalogNumber,
                                            tpOriginalRecordingDate,
                                            tpAlbum,
                                            tpArtist,
                                            tpRecordingDate,
                                            tpTitle,
                                            tpComment,
                                            tpCurrentTrack,
                                            tpGenre,
                                            tpLyrics,
                                            tpTotalTrack,
                                            tpMultipleArtists,
                                            tpSubTitle,
                                            tpAlbumArtist,
                                            tpRemix,
                                            tpCurrentCD,
                                            tpTotalCD,
                                            tpRating,
                                            tpReleaseType,
                                            tpAlbumSortOrder,
                                            tpArtistSortOrder,
                                            tpTitleSortOrder,
                                            tpBandOrchestra,
                                            tpBiography,
                                            tpBPM,
                                            tpComposer,
                                            tpConductor,
                                            tpCopyright,
                                            tpEncodedBy,
                                            tpLyricist,
                                            tpMood,
                                            tpOriginalFilename,
                                            tpPreference,
                                            tpPublisher,
                                            tpSituation,
                                            tpStudio,
                                            tpTempo,
                                            tpOriginalArtist,
                                            tpOriginalTitle,
                                            tpArtistURL,
                                            tpAudioFileURL,
                                            tpLanguage,
                                            tpOriginalLyricist,
                                            tpPartOfSeries,
                                            tpSubtracks,
                                            tpTaggingTime,
                                            tpReleaseDate,
                                            tpQuality,
                                            tpAlbumSubtitle,
                                            tpAlbumID,
                                            tpMedia,
                                            tpSoftwareSettings,
                                            tpCommercialURL,
                                            tpContentGroupDescription,
                                            tpOwner,
                                            tpProducedNotice,
                                            tpPublisherURL,
                                            tpRadioStationURL,
                                            tpTMCL,
                                            tpTIPL,
                                            tpObscure,
                                            tpAlbumArtistSortOrder,
                                            tpCustomTagField1,
                                            tpCustomTagField2,
                                            tpCustomTagField3,
                                            tpCustomTagField4,
                                            tpCustomTagField5,
                                            tpPUID};

// The MIME type of a picture by its first bytes; AGiven when they say nothing.
QByteArray pictureMIME(const QByteArray &AData, const QByteArray &AGiven)
{
    // The bytes are checked before the given type, so a picture whose stated MIME type disagrees
    // with its data gets the type its bytes show; the fallback is only lowercased, e.g.
    // "Image/JPEG" becomes "image/jpeg".
    if (AData.startsWith("\xFF\xD8"))
        return "image/jpeg";
    if (AData.startsWith("\x89PNG"))
        return "image/png";
    if (AData.startsWith("GIF8"))
        return "image/gif";
    if (AData.startsWith("BM"))
        return "image/bmp";
    return AGiven.toLower();
}

} // namespace

void TVexaAudioFile::AddAPICItemToID3v2List(quint8 AType, const QString &ADescription, const QByteArray &AMIMEType,
                                            const QByteArray &AData)
{
    // An empty picture is never added, and a frame already matching its type and description keeps
    // its old data.
    if (AData.isEmpty())
        return;
    TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    // A picture is matched by type and description together: a second picture with both equal
    // overwrites the first one's MIME type and data instead of adding a frame, so callers need
    // distinct descriptions to keep pictures apart.
    const qsizetype index = iterator->FindAPICIndexByTypeAndDescription(AType, ADescription);
    TVexaID3v2AttachedPictureField *picture = index >= 0 ? iterator->APIC(index) : nullptr;
    if (!picture) {
        picture = new TVexaID3v2AttachedPictureField;
        picture->SetPictureType(AType);
        picture->SetDescription(ADescription);
        ID3v2Tag()->AddTagItem(picture);
    }
    // Set on reused and new frames alike, so a reused frame takes the new picture wholesale.
    picture->SetMIMEType(pictureMIME(AData, AMIMEType));
    picture->SetData(AData);
}

void TVexaAudioFile::RemapTagContentsToID3v2()
{
    using T = TVexaTagPropertyTable;
    // Each property is read through the facade's getter and written back through the setter of its
    // value form, in the order of kRemapOrder; a form with no case here is skipped.
    for (const TVexaTagProperty property : kRemapOrder) {
        switch (T::Row(property).Form) {
        case T::vfText:
        case T::vfList:
        case T::vfFeaturedArtist:
            SetText(property, GetText(property));
            break;
        case T::vfNumber:
            SetNumber(property, GetNumber(property));
            break;
        case T::vfDate:
            SetDate(property, GetDate(property));
            break;
        }
    }
}

void TVexaAudioFile::RemapVorbisCommentsToID3v2()
{
    // Only comment fields pass the cast, and of those only existing ones the table does not know;
    // each becomes a comment frame described by its key, decoded as UTF-8.
    for (const TVexaAbstractTagField *field : VorbisTag()->TagList())
        if (const auto *comment = dynamic_cast<const TVexaVorbisCommentField *>(field);
            comment && comment->Exists() && !comment->KnowField())
            AddCOMMItemToID3v2List(QString::fromUtf8(comment->Key()), comment->Content());
}

void TVexaAudioFile::RemapVorbisPicturesToID3v2()
{
    const TVorbisCommentTagIterator *iterator = VorbisTag()->VorbisIterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TFLACPicture *picture = iterator->APIC(i);
        // A FLAC picture type above 20 is stored as 20, e.g. 25 gives 20, so it fits the quint8 of
        // the attached picture.
        AddAPICItemToID3v2List(quint8(std::min<quint32>(picture->PictureType(), 20)), picture->Description(),
                               picture->MIME(), picture->PictureData());
    }
}

void TVexaAudioFile::RemapAPEPicturesToID3v2()
{
    const TAPEv2TagIterator *iterator = APEv2Tag()->APEv2Iterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TVexaAPE2ImageField *picture = iterator->APIC(i);
        // The APE type is clamped at both ends, so -1 gives 0 and 30 gives 20; the MIME text is
        // narrowed to Latin-1 bytes.
        AddAPICItemToID3v2List(quint8(std::clamp(picture->PictureType(), 0, 20)), picture->ImageDescription(),
                               picture->MIME().toLatin1(), picture->PictureData());
    }
}

void TVexaAudioFile::RemapWMAPicturesToID3v2()
{
    const TWMATagIterator *iterator = ASFTag()->WMAIterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TVexaID3v2AttachedPictureField *picture = iterator->APIC(i);
        AddAPICItemToID3v2List(quint8(std::min<int>(picture->PictureType(), 20)), picture->Description(),
                               picture->MIMEType(), picture->Data());
    }
}

void TVexaAudioFile::RemapM4APicturesToID3v2()
{
    const TM4ATagIterator *iterator = M4ATag()->M4AIterator();
    for (qsizetype i = 0; i < iterator->APICCount(); ++i) {
        const TPictureDataAtom *picture = iterator->APIC(i);
        // These pictures carry no type or description here, so each is filed as type 3 with a
        // 1-based numbered description, e.g. the second as "Attached picture 2"; the distinct
        // descriptions keep AddAPICItemToID3v2List from merging them.
        AddAPICItemToID3v2List(3, Format(QStringLiteral("Attached picture %d"), {i + 1}), picture->MIME().toLatin1(),
                               picture->Data());
    }
}

namespace {

// A rating list into the model's popularimeters: an e-mail the model has stays.
template <typename TIterator>
void remapRatings(TVexaAudioFileID3v2TagClass &AModel, const TIterator &AIterator)
{
    // Works with any iterator offering RatingCount and Rating, as the Vorbis, APEv2 and M4A
    // iterators do.
    for (qsizetype i = 0; i < AIterator.RatingCount(); ++i) {
        const TVexaRatingEntry &entry = AIterator.Rating(i);
        // An entry without an e-mail is filed under "Default", so all anonymous entries meet the
        // same popularimeter.
        const QString email = entry.EMail.isEmpty() ? QStringLiteral("Default") : entry.EMail;
        // A value outside the byte is clamped, not cut to its low bits.
        const quint8 rating = quint8(std::clamp(entry.Rating, 0, 255));
        // A popularimeter of rating 0 is none (the remap of the properties
        // may leave one behind).
        TVexaID3v2POPMField *own = AModel.ID3v2Iterator()->FindPOPMFrame(email);
        // No frame for the e-mail adds one; a frame that does not exist is given the rating; a
        // frame that exists keeps its own value.
        if (own && !own->Exists())
            own->SetRating(rating);
        else if (!own)
            AModel.AddTagItem(new TVexaID3v2POPMField(email.toLatin1(), rating));
    }
}

} // namespace

void TVexaAudioFile::RemapVorbisRatingsToID3v2()
{
    remapRatings(*ID3v2Tag(), *VorbisTag()->VorbisIterator());
}

void TVexaAudioFile::RemapAPERatingsToID3v2()
{
    remapRatings(*ID3v2Tag(), *APEv2Tag()->APEv2Iterator());
}

void TVexaAudioFile::RemapM4ARatingsToID3v2()
{
    remapRatings(*ID3v2Tag(), *M4ATag()->M4AIterator());
}

void TVexaAudioFile::RemapOwnTagsToID3v2()
{
    // The properties go first, so the rating passes below find any popularimeter the property
    // remap made and only fill one that does not exist yet.
    RemapTagContentsToID3v2();
    switch (FActiveFileType) {
    case aftOGG:
    case aftFLAC:
        RemapVorbisCommentsToID3v2();
        RemapVorbisPicturesToID3v2();
        RemapVorbisRatingsToID3v2();
        break;
    case aftWMA:
        RemapWMAPicturesToID3v2();
        break;
    case aftM4A:
        RemapM4APicturesToID3v2();
        RemapM4ARatingsToID3v2();
        break;
    default:
        // Every other file type takes pictures and ratings only from an APEv2 tag that exists; WMA
        // files get no rating pass.
        if (APEv2Tag()->Exists()) {
            RemapAPEPicturesToID3v2();
            RemapAPERatingsToID3v2();
        }
        break;
    }
    // Passing false adds replay gain as TXXX frames only, never as iTunNORM comments.
    ConvertReplayGainToID3v2(false);
}

QString TVexaAudioFile::NormalisationText(double AGain)
{
    // The gain in dB becomes a linear factor: -6 dB gives v = 10^0.6 ≈ 3.981.
    const double v = std::pow(10.0, -AGain / 10);
    const auto scaled = [v](double AFactor) {
        // Capped first at 1e12 so the rounding stays in range, then at 65534; e.g. -20 dB gives v
        // = 100, so 100000, written as 65534.
        return std::min<qint64>(RoundHalfEven(std::min(v * AFactor, 1e12)), 65534);
    };
    // Eight uppercase hex digits, zero padded: 3981 for -6 dB becomes "00000F8D", and scaled(2500)
    // gives 9953, "000026E1".
    const QString a = QStringLiteral("%1").arg(scaled(1000), 8, 16, QLatin1Char('0')).toUpper();
    const QString b = QStringLiteral("%1").arg(scaled(2500), 8, 16, QLatin1Char('0')).toUpper();
    // Ten fields, each after a space: the two computed values twice each, then six fixed ones.
    return Format(QStringLiteral(" %s %s %s %s %s %s %s %s %s %s"),
                  {a, a, b, b, QStringLiteral("00024CA8"), QStringLiteral("00024CA8"), QStringLiteral("00007FFF"),
                   QStringLiteral("00007FFF"), QStringLiteral("00024CA8"), QStringLiteral("00024CA8")});
}

bool TVexaAudioFile::ConvertReplayGainToID3v2(bool AWriteNORM)
{
    const TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    const struct {
        const char *Name;
        double Value;
        bool Track;
        bool Gain;
    } values[] = {{"REPLAYGAIN_TRACK_GAIN", GetReplayTrackGain(), true, true},
                  {"REPLAYGAIN_TRACK_PEAK", GetReplayTrackPeak(), true, false},
                  {"REPLAYGAIN_ALBUM_GAIN", GetReplayAlbumGain(), false, true},
                  {"REPLAYGAIN_ALBUM_PEAK", GetReplayAlbumPeak(), false, false}};
    bool added = false;
    for (const auto &value : values) {
        const QString name = QString::fromLatin1(value.Name).toLower();
        // Names are lowercased before both the lookup and the write, so "REPLAYGAIN_TRACK_GAIN" is
        // checked as "replaygain_track_gain"; a value of exactly 0 counts as unset, and an
        // existing TXXX frame of that name is never replaced.
        if (value.Value == 0 || iterator->FindTXXXFrame(name))
            continue;
        // The general decimal form with "." whatever the locale.
        AddTXXXItemToID3v2List(name, QString::number(value.Value, 'g', 15));
        added = true;
        // iTunNORM comes only from a gain just written as TXXX: the track gain always adds it, the
        // album gain only when no comment described "REPLAYGAIN_ALBUM_GAIN" is found.
        if (AWriteNORM && value.Gain &&
            (value.Track || !iterator->FindCOMMFrame(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"))))
            AddCOMMItemToID3v2List(QStringLiteral("iTunNORM"), NormalisationText(value.Value));
    }
    // True when at least one TXXX frame was added; frames already present do not count.
    return added;
}

void TVexaAudioFile::CopyID3v2ToID3v1(bool AOverwrite)
{
    TVexaID3v1Tag *id3v1 = ID3v1Tag();
    // Without AOverwrite a text field is filled only when it is blank after trimming, so a title
    // of "   " is replaced but "Intro" stays.
    for (const TVexaTagProperty property : TVexaTagPropertyTable::TextProperties(tkID3v1)) {
        const QByteArray key = TVexaTagPropertyTable::Key(property, tkID3v1);
        if (AOverwrite || id3v1->GetContentByKey(key).trimmed().isEmpty())
            id3v1->SetContentByKey(key, GetText(property));
    }
    const QByteArray year = TVexaTagPropertyTable::Key(tpReleaseDate, tkID3v1);
    // A year or track of 0 or less counts as unset, so without AOverwrite a stored year 0 takes
    // the release year while 1999 is kept.
    if (AOverwrite || id3v1->GetContentByKeyAsInteger(year) <= 0)
        id3v1->SetContentByKeyAsInteger(year, GetReleaseDate().Year);
    const QByteArray track = TVexaTagPropertyTable::Key(tpCurrentTrack, tkID3v1);
    if (AOverwrite || id3v1->GetContentByKeyAsInteger(track) <= 0)
        id3v1->SetContentByKeyAsInteger(track, GetCurrentTrack());
}

void TVexaAudioFile::MergeID3v1CacheFile(const QString &AFilename)
{
    QFile file(AFilename);
    // A file that cannot be opened raises EVexaAudioFile; one that opens but holds no ID3v1 tag
    // changes nothing.
    if (!file.open(QIODevice::ReadOnly))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s"), {AFilename}));
    TVexaID3v1Tag cache;
    // The tag is read at offset 0 counted from the beginning of the file.
    cache.LoadFromStream(file, AFilename, 0, soBeginning);
    if (!cache.Exists())
        return;
    // Only these five text properties are merged, each only where the facade's value is empty and
    // the cache's is not blank after trimming.
    for (const TVexaTagProperty property : {tpArtist, tpTitle, tpAlbum, tpComment, tpGenre}) {
        const QString value = cache.GetContentByKey(TVexaTagPropertyTable::Key(property, tkID3v1)).trimmed();
        if (GetText(property).isEmpty() && !value.isEmpty())
            SetText(property, value);
    }
    const qint32 year = cache.GetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpReleaseDate, tkID3v1));
    // Only the year comes across, with month, day and time left at -1, and a release date whose
    // year is positive is never overwritten.
    if (GetReleaseDate().Year <= 0 && year > 0) {
        TVexaAudioFileDateRecord date;
        date.Year = year;
        SetReleaseDate(date);
    }
    const qint32 track = cache.GetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpCurrentTrack, tkID3v1));
    // A current track below 1 counts as unset, so cache track 5 fills a track of -1 or 0 but not
    // 3.
    if (GetCurrentTrack() < 1 && track > 0)
        SetCurrentTrack(track);
}
