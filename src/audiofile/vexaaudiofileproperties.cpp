// The facade's tag properties, by their rows of the property table: the value
// choice among the loaded tags, the setters that write the ID3v2 model, the
// rating scale and replay gain values.
#include "vexaaudiofile.h"

#include "apev2/vexaapev2tag.h"
#include "id3v1/vexaid3v1tag.h"
#include "id3v2/id3v2taghelper.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2propertygetter.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2commentfield.h"
#include "id3v2/vexaid3v2popmfield.h"
#include "id3v2/vexaid3v2textfield.h"
#include "id3v2/vexaid3v2txxxwxxxfield.h"
#include "id3v2/vexaid3v2usltfield.h"
#include "id3v2/vexaid3v2webfield.h"
#include "vexaaudiofilehelper.h"

#include <QLocale>

// Bundles the active file type, the APEv2 priority flag and pointers to the loaded tags into a
// chooser made fresh on each call, so every Get method picks its value from the tags and the
// setting as they are at the time of the call.
TVexaTagValueChooser TVexaAudioFile::Chooser() const
{
    TVexaTagValueChooser chooser;
    chooser.FileType = FActiveFileType;
    chooser.GiveAPE2Priority = FGiveAPE2Priority;
    chooser.Tags = FTags.Pointers();
    return chooser;
}

// --- any property by its row ------------------------------------------------------------

QString TVexaAudioFile::GetText(TVexaTagProperty AProperty) const
{
    return Chooser().ChooseText(AProperty);
}

// Writes only the ID3v2 model, chosen by where the property's row places it there; rows placed in
// a popularimeter or nowhere ignore text, and the rating is set through SetNumber instead.
void TVexaAudioFile::SetText(TVexaTagProperty AProperty, const QString &AValue)
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    // The frame name as text, used as the description of the user text and comment frames; the
    // frame cases pass the raw Latin-1 bytes.
    const QString name = QString::fromLatin1(row.ID3v2.Name);
    switch (row.ID3v2.Place) {
    case TVexaTagPropertyTable::ipTextFrame:
        // List rows go through SetListFrame so that the CR LF lines of the value become separate
        // NUL-separated items rather than one item.
        if (row.Form == TVexaTagPropertyTable::vfList)
            SetListFrame(row.ID3v2.Name, AValue);
        else
            ID3v2Tag()->SetTextFrame(row.ID3v2.Name, AValue);
        break;
    case TVexaTagPropertyTable::ipURLFrame:
        SetURLFrame(row.ID3v2.Name, AValue);
        break;
    case TVexaTagPropertyTable::ipUserText:
        ID3v2Tag()->SetUserText(name, AValue);
        break;
    case TVexaTagPropertyTable::ipComment:
        ID3v2Tag()->SetComment(name, AValue);
        break;
    case TVexaTagPropertyTable::ipLyrics:
        SetLyricsFrame(AValue);
        break;
    case TVexaTagPropertyTable::ipPopularimeter:
    case TVexaTagPropertyTable::ipNone:
        break;
    }
    // Rows flagged to set their fallback too copy the same value into the fallback comment, but
    // only into one that already exists; no comment is created here.
    if ((row.Flags & TVexaTagPropertyTable::pfSetsFallbackToo) &&
        row.ID3v2Fallback.Place == TVexaTagPropertyTable::ipComment)
        if (auto *comment = ID3v2Tag()->FindComment(QString::fromLatin1(row.ID3v2Fallback.Name)))
            comment->SetContent(AValue);
}

// Takes the chooser's number and drops it to 0 when the row has a maximum and the value falls
// outside 0..Max, e.g. Max 5 with a read value of 7 gives 0; rows with Max 0 or less are not
// checked.
qint32 TVexaAudioFile::GetNumber(TVexaTagProperty AProperty) const
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    qint32 value = Chooser().ChooseNumber(AProperty);
    if (row.Max > 0 && (value < 0 || value > row.Max))
        value = 0;
    // Rating-scale rows are also clamped to 0..255 and snapped, so a raw value between the scale's
    // steps comes back as a step.
    return row.Flags & TVexaTagPropertyTable::pfRatingScale ? SnapRating(value) : value;
}

// Dispatches on the row's ID3v2 place; URL, lyrics and rows with no place take no number, so the
// call changes nothing for them.
void TVexaAudioFile::SetNumber(TVexaTagProperty AProperty, qint32 AValue)
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    const QString name = QString::fromLatin1(row.ID3v2.Name);
    // A text frame place means a track-style "current/total" frame, and the row's part picks which
    // half AValue replaces.
    if (row.ID3v2.Place == TVexaTagPropertyTable::ipPopularimeter)
        SetPopularimeter(AValue);
    else if (row.ID3v2.Place == TVexaTagPropertyTable::ipTextFrame)
        SetTrackPart(row.ID3v2.Name, row.Part == TVexaTagPropertyTable::npCurrent, AValue);
    else if (row.ID3v2.Place == TVexaTagPropertyTable::ipUserText)
        SetIntegerUserText(name, AValue);
    else if (row.ID3v2.Place == TVexaTagPropertyTable::ipComment)
        // The quality texts are the only numbers kept in a comment.
        ID3v2Tag()->SetComment(name, TVexaAudioFileID3v2PropertyGetter::QualityText(AValue));
}

TVexaAudioFileDateRecord TVexaAudioFile::GetDate(TVexaTagProperty AProperty) const
{
    return Chooser().ChooseDate(AProperty);
}

// The date text is written into the row's text frame: "2001", "2001-05-17" or the full time,
// depending on the parts that are set.
void TVexaAudioFile::SetDate(TVexaTagProperty AProperty, const TVexaAudioFileDateRecord &AValue)
{
    ID3v2Tag()->SetTextFrame(TVexaTagPropertyTable::Row(AProperty).ID3v2.Name,
                             TVexaAudioFileHelper::DateToSaveText(AValue));
}

// --- the properties by name: thin wrappers of their rows -----------------------------------

#define NIMBAL_TEXT_PROPERTY(NAME)                                                                                     \
    QString TVexaAudioFile::Get##NAME() const                                                                          \
    {                                                                                                                  \
        return GetText(tp##NAME);                                                                                      \
    }                                                                                                                  \
    void TVexaAudioFile::Set##NAME(const QString &AValue)                                                              \
    {                                                                                                                  \
        SetText(tp##NAME, AValue);                                                                                     \
    }
// Each of these macros expands to a getter and a setter that forward to the row-based method with
// tp##NAME, so every name listed below needs a matching tp property and a declaration in the
// class.
#define NIMBAL_NUMBER_PROPERTY(NAME)                                                                                   \
    qint32 TVexaAudioFile::Get##NAME() const                                                                           \
    {                                                                                                                  \
        return GetNumber(tp##NAME);                                                                                    \
    }                                                                                                                  \
    void TVexaAudioFile::Set##NAME(qint32 AValue)                                                                      \
    {                                                                                                                  \
        SetNumber(tp##NAME, AValue);                                                                                   \
    }
#define NIMBAL_DATE_PROPERTY(NAME)                                                                                     \
    TVexaAudioFileDateRecord TVexaAudioFile::Get##NAME() const                                                         \
    {                                                                                                                  \
        return GetDate(tp##NAME);                                                                                      \
    }                                                                                                                  \
    void TVexaAudioFile::Set##NAME(const TVexaAudioFileDateRecord &AValue)                                             \
    {                                                                                                                  \
        SetDate(tp##NAME, AValue);                                                                                     \
    }

// Each expansion defines one Get and Set pair; BPM is kept as text here, and the number and date
// names go through GetNumber and GetDate with their range and rating rules.
NIMBAL_TEXT_PROPERTY(Title)
NIMBAL_TEXT_PROPERTY(Artist)
NIMBAL_TEXT_PROPERTY(Album) NIMBAL_TEXT_PROPERTY(Comment) NIMBAL_TEXT_PROPERTY(Genre) NIMBAL_TEXT_PROPERTY(
    Lyrics) NIMBAL_TEXT_PROPERTY(SubTitle) NIMBAL_TEXT_PROPERTY(AlbumArtist) NIMBAL_TEXT_PROPERTY(MultipleArtists)
    NIMBAL_TEXT_PROPERTY(Remix) NIMBAL_TEXT_PROPERTY(AlbumArtistSortOrder) NIMBAL_TEXT_PROPERTY(
        AlbumSortOrder) NIMBAL_TEXT_PROPERTY(ArtistSortOrder) NIMBAL_TEXT_PROPERTY(TitleSortOrder)
        NIMBAL_TEXT_PROPERTY(BandOrchestra) NIMBAL_TEXT_PROPERTY(Biography) NIMBAL_TEXT_PROPERTY(
            BPM) NIMBAL_TEXT_PROPERTY(Composer) NIMBAL_TEXT_PROPERTY(Conductor) NIMBAL_TEXT_PROPERTY(Copyright)
            NIMBAL_TEXT_PROPERTY(EncodedBy) NIMBAL_TEXT_PROPERTY(Lyricist) NIMBAL_TEXT_PROPERTY(
                Mood) NIMBAL_TEXT_PROPERTY(OriginalFilename) NIMBAL_TEXT_PROPERTY(Preference)
                NIMBAL_TEXT_PROPERTY(Situation) NIMBAL_TEXT_PROPERTY(Tempo) NIMBAL_TEXT_PROPERTY(
                    Publisher) NIMBAL_TEXT_PROPERTY(Studio) NIMBAL_TEXT_PROPERTY(OriginalTitle)
                    NIMBAL_TEXT_PROPERTY(OriginalArtist) NIMBAL_TEXT_PROPERTY(OriginalLyricist) NIMBAL_TEXT_PROPERTY(
                        ArtistURL) NIMBAL_TEXT_PROPERTY(AudioFileURL) NIMBAL_TEXT_PROPERTY(CommercialURL)
                        NIMBAL_TEXT_PROPERTY(RadioStationURL) NIMBAL_TEXT_PROPERTY(PublisherURL) NIMBAL_TEXT_PROPERTY(
                            Language) NIMBAL_TEXT_PROPERTY(PartOfSeries) NIMBAL_TEXT_PROPERTY(Subtracks)
                            NIMBAL_TEXT_PROPERTY(AlbumSubtitle) NIMBAL_TEXT_PROPERTY(Media) NIMBAL_TEXT_PROPERTY(
                                SoftwareSettings) NIMBAL_TEXT_PROPERTY(ContentGroupDescription)
                                NIMBAL_TEXT_PROPERTY(TIPL) NIMBAL_TEXT_PROPERTY(TMCL) NIMBAL_TEXT_PROPERTY(
                                    Owner) NIMBAL_TEXT_PROPERTY(ProducedNotice) NIMBAL_TEXT_PROPERTY(CatalogNumber)
                                    NIMBAL_TEXT_PROPERTY(InitialKey) NIMBAL_TEXT_PROPERTY(ISRC) NIMBAL_TEXT_PROPERTY(
                                        PUID) NIMBAL_TEXT_PROPERTY(AlbumID) NIMBAL_TEXT_PROPERTY(CustomTagField1)
                                        NIMBAL_TEXT_PROPERTY(CustomTagField2) NIMBAL_TEXT_PROPERTY(CustomTagField3)
                                            NIMBAL_TEXT_PROPERTY(CustomTagField4) NIMBAL_TEXT_PROPERTY(CustomTagField5)
                                                NIMBAL_NUMBER_PROPERTY(CurrentTrack) NIMBAL_NUMBER_PROPERTY(TotalTrack)
                                                    NIMBAL_NUMBER_PROPERTY(CurrentCD) NIMBAL_NUMBER_PROPERTY(TotalCD)
                                                        NIMBAL_NUMBER_PROPERTY(Rating) NIMBAL_NUMBER_PROPERTY(Obscure)
                                                            NIMBAL_DATE_PROPERTY(RecordingDate) NIMBAL_DATE_PROPERTY(
                                                                OriginalRecordingDate) NIMBAL_DATE_PROPERTY(ReleaseDate)
                                                                NIMBAL_DATE_PROPERTY(TaggingTime)

#undef NIMBAL_TEXT_PROPERTY
#undef NIMBAL_NUMBER_PROPERTY
#undef NIMBAL_DATE_PROPERTY

                                                                    TReleaseType TVexaAudioFile::GetReleaseType() const
{
    // Cast of the row's number, so a stored value outside the row's range comes back as the enum's
    // 0 value.
    return TReleaseType(GetNumber(tpReleaseType));
}
void TVexaAudioFile::SetReleaseType(TReleaseType AValue)
{
    SetNumber(tpReleaseType, qint32(AValue));
}
TTrackQuality TVexaAudioFile::GetQuality() const
{
    // Like the release type, an out-of-range quality number reads as 0 before the cast.
    return TTrackQuality(GetNumber(tpQuality));
}
void TVexaAudioFile::SetQuality(TTrackQuality AValue)
{
    SetNumber(tpQuality, AValue);
}

TVexaFeaturedArtistRecord TVexaAudioFile::GetFeaturedArtist() const
{
    // The featured artist text is split at '|', and a text without one gets the "feat." prefix,
    // e.g. "Artist" becomes ("feat.", "Artist").
    return TVexaAudioFileHelper::SplitFeaturedArtist(GetText(tpFeaturedArtist));
}

// --- setters of special frames ---------------------------------------------------------

void TVexaAudioFile::SetURLFrame(const QByteArray &AID, const QString &AValue)
{
    const QByteArray url = TID3v2TagHelper::EncodeText(AValue, 0, false);
    // An existing web frame with this ID gets the new URL in place; if there is none, or the frame
    // found is of another class, a new web frame is added.
    if (auto *frame = dynamic_cast<TVexaID3v2WebField *>(ID3v2Tag()->ID3v2Iterator()->FindFrame(AID)))
        frame->SetURL(url);
    else
        ID3v2Tag()->AddTagItem(new TVexaID3v2WebField(AID, url));
}

void TVexaAudioFile::SetListFrame(const QByteArray &AID, const QString &AValue)
{
    // The lines of the list become the frame's NUL-separated items again, so
    // that a list read and set back keeps its items apart.
    QString items = AValue;
    // Only CR LF pairs split items, so "A\r\nB\r\n" becomes "A", NUL, "B", NUL; a bare LF stays
    // inside its item.
    items.replace(QStringLiteral("\r\n"), QString(QChar(0)));
    // Trailing NULs are chopped so a final line break leaves no empty last item: the example above
    // is stored as "A", NUL, "B".
    while (items.endsWith(QChar(0)))
        items.chop(1);
    ID3v2Tag()->SetTextFrame(AID, items);
}

void TVexaAudioFile::SetLyricsFrame(const QString &AValue)
{
    // Only the first lyrics frame is replaced and any further ones stay as they were; a new frame
    // gets the description "Unsynchronized Lyrics".
    if (ID3v2Tag()->ID3v2Iterator()->USLTCount() > 0)
        ID3v2Tag()->ID3v2Iterator()->USLT(0)->SetContent(AValue);
    else
        ID3v2Tag()->AddTagItem(new TVexaID3v2USLTField(QStringLiteral("Unsynchronized Lyrics"), AValue));
}

// --- integer properties ---------------------------------------------------------------

void TVexaAudioFile::SetTrackPart(const QByteArray &AID, bool ACurrent, qint32 AValue)
{
    // An existing frame is split, its one half replaced and rebuilt, e.g. "3/12" with a new total
    // of 14 becomes "3/14", and with a current of -1 becomes "-1/12".
    if (TVexaID3v2TextField *frame = ID3v2Tag()->FindTextFrame(AID)) {
        TVexaAudioFileTrackRecord track = TVexaAudioFileHelper::SplitTrack(frame->Content());
        (ACurrent ? track.Current : track.Total) = AValue;
        frame->SetContent(TVexaAudioFileHelper::BuildTrack(track));
    } else if (AValue >= 0) {
        // -1 stands for "not set": no frame is made for it.
        ID3v2Tag()->SetTextFrame(AID, QString::number(AValue));
    }
}

void TVexaAudioFile::SetIntegerUserText(const QString &ADescription, qint32 AValue)
{
    // Zero counts as not set, so the user text frame is deleted rather than stored as "0"; any
    // other value, negative ones too, is stored as decimal text.
    if (AValue == 0)
        ID3v2Tag()->DeleteTXXXFrame(ADescription);
    else
        ID3v2Tag()->SetUserText(ADescription, QString::number(AValue));
}

qint32 TVexaAudioFile::SnapRating(qint32 ARating)
{
    // Values are clamped to 0..255 before snapping, so 300 is snapped as 255 and -4 as 0.
    return TVexaAudioFileID3v2TagClass::SnapRating(qBound(0, ARating, 255));
}

void TVexaAudioFile::SetPopularimeter(qint32 AValue)
{
    // The same 0..255 clamp as SnapRating, narrowed to one byte for the popularimeter.
    const quint8 rating = quint8(qBound(0, AValue, 255));
    TID3v2TagIterator *iterator = ID3v2Tag()->ID3v2Iterator();
    // The popularimeter with the "Default" address holds the rating: it is updated when present,
    // otherwise added, and other popularimeters are left alone.
    if (TVexaID3v2POPMField *popm = iterator->FindPOPMFrame(QStringLiteral("Default")))
        popm->SetRating(rating);
    else
        ID3v2Tag()->AddTagItem(new TVexaID3v2POPMField(QByteArrayLiteral("Default"), rating));
    // Only once the popularimeter holds the new value are the other stores of the rating brought
    // in line by the tag's own helpers.
    ID3v2Tag()->DeleteNimbalRatingTXXX();
    ID3v2Tag()->ConvertRatingToMMJB();
    // A rating of 0 also removes the preference comment, but only when its text, ignoring case, is
    // one of the six word grades; e.g. "good" is deleted while any other preference text stays.
    if (rating == 0) {
        const QString description = TVexaTagPropertyTable::ID3v2Name(tpPreference);
        if (TVexaID3v2CommentField *preference = iterator->FindCOMMFrame(description)) {
            static const QStringList kPreferences = {QStringLiteral("EXCELLENT"), QStringLiteral("VERY GOOD"),
                                                     QStringLiteral("GOOD"),      QStringLiteral("FAIR"),
                                                     QStringLiteral("POOR"),      QStringLiteral("BAD TASTE")};
            if (kPreferences.contains(preference->Content().toUpper()))
                ID3v2Tag()->DeleteFrame(preference);
        }
    }
}

// --- replay gain ---------------------------------------------------------------------------

bool TVexaAudioFile::HasID3v2UserText(const QString &ADescription) const
{
    // False when there is no ID3v2 tag, before any search for the user text.
    return ID3v2Tag()->Exists() && ID3v2Tag()->FindUserText(ADescription) != nullptr;
}

bool TVexaAudioFile::ID3v2TrackGain() const
{
    return HasID3v2UserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
}
bool TVexaAudioFile::ID3v2AlbumGain() const
{
    return HasID3v2UserText(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"));
}
bool TVexaAudioFile::ID3v2TrackPeak() const
{
    return HasID3v2UserText(QStringLiteral("REPLAYGAIN_TRACK_PEAK"));
}
bool TVexaAudioFile::ID3v2AlbumPeak() const
{
    return HasID3v2UserText(QStringLiteral("REPLAYGAIN_ALBUM_PEAK"));
}

// Returns 0 when no tag holds the key, and 1.0 when the text is no number or above 100.
double TVexaAudioFile::ReplayGainValue(const QString &AKey) const
{
    QString text;
    // Files with Vorbis comments keep their values there only.
    if (TypeCarries(FActiveFileType, tkVorbis)) {
        text = Tag(tkVorbis)->GetContentByKey(AKey.toLatin1());
    } else {
        if (ID3v2Tag()->Exists())
            if (const auto *frame = ID3v2Tag()->FindUserText(AKey))
                text = frame->Content();
        if (text.isEmpty() && APEv2Tag()->Exists())
            text = APEv2Tag()->GetContentByKey(AKey.toLatin1());
    }
    if (text.isEmpty())
        return 0;
    const QLocale locale;
    // The unit is removed and the stored '.' becomes the locale's decimal point before parsing,
    // e.g. "-6.50 dB" turns into "-6,50" under a comma locale and parses to -6.5.
    text.remove(QStringLiteral(" dB"));
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || value > 100)
        return 1.0;
    return value;
}

double TVexaAudioFile::GetReplayTrackGain() const
{
    return ReplayGainValue(QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
}
double TVexaAudioFile::GetReplayAlbumGain() const
{
    return ReplayGainValue(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"));
}
double TVexaAudioFile::GetReplayTrackPeak() const
{
    return ReplayGainValue(QStringLiteral("REPLAYGAIN_TRACK_PEAK"));
}
double TVexaAudioFile::GetReplayAlbumPeak() const
{
    return ReplayGainValue(QStringLiteral("REPLAYGAIN_ALBUM_PEAK"));
}

// --- play counter and the ID3v1 contents -----------------------------------------------

void TVexaAudioFile::UpdatePCNT(qint64 AValue)
{
    // A file without an ID3v2 tag first gets its ID3v1 contents copied over it, so the new tag
    // carries them along with the counter.
    if (!ID3v2Tag()->Exists())
        CopyID3v1ToID3v2(true);
    ID3v2Tag()->SetPCNT(AValue);
}

// Reads the ID3v1 tag given, or the file's own, and writes through the setters; whether a value is
// missing is judged on the ID3v2 model alone, not on the chooser.
void TVexaAudioFile::CopyID3v1ToID3v2(bool AOverwrite, const TVexaID3v1Tag *AID3Tag)
{
    const TVexaID3v1Tag *source = AID3Tag ? AID3Tag : ID3v1Tag();
    const TVexaAudioFileID3v2PropertyGetter *model = ID3v2Tag()->ID3v2PropertyGetter();
    for (const TVexaTagProperty property : TVexaTagPropertyTable::TextProperties(tkID3v1)) {
        const QByteArray key = TVexaTagPropertyTable::Key(property, tkID3v1);
        const QString value = TID3v2TagHelper::Trim(source->GetContentByKey(key));
        // Empty ID3v1 texts never overwrite; a non-empty one is set when overwriting or when the
        // model's text is empty.
        if (!value.isEmpty() && (AOverwrite || model->GetText(property).isEmpty()))
            SetText(property, value);
    }
    // Only the year is taken from ID3v1; the month, day and time of the model's release date are
    // kept, e.g. 2001-05-17 with an ID3v1 year of 1999 and overwrite becomes 1999-05-17.
    const qint32 year = source->GetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpReleaseDate, tkID3v1));
    TVexaAudioFileDateRecord release = model->GetDate(tpReleaseDate);
    if (year >= 0 && (AOverwrite || release.Year <= 0)) {
        release.Year = year;
        SetReleaseDate(release);
    }
    // A negative track is skipped, and without overwrite the track is only set when the model's
    // current track is 0 or less.
    const qint32 track = source->GetContentByKeyAsInteger(TVexaTagPropertyTable::Key(tpCurrentTrack, tkID3v1));
    if (track >= 0 && (AOverwrite || model->GetNumber(tpCurrentTrack) <= 0))
        SetCurrentTrack(track);
}
