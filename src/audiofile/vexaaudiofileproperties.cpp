// The facade's tag properties: the value choice among the loaded tags, the
// setters that write the ID3v2 model, the rating scale and replay gain values.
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
#include "lyrics3/vexalyrics3v2tag.h"
#include "vexaaudiofilehelper.h"

#include <QLocale>

TVexaTagValueChooser TVexaAudioFile::Chooser() const
{
    TVexaTagValueChooser chooser;
    chooser.FileType = FActiveFileType;
    chooser.GiveAPE2Priority = FGiveAPE2Priority;
    chooser.ID3v2 = FID3v2Tag->PropertyGetter();
    chooser.APEv2 = FAPEv2Tag->Exists() ? FAPEv2Tag->PropertyGetter() : nullptr;
    chooser.Vorbis = FVorbisTag->Exists() ? FVorbisTag->PropertyGetter() : nullptr;
    chooser.ASF = FASFTag->Exists() ? FASFTag->PropertyGetter() : nullptr;
    chooser.M4A = FM4ATag->Exists() ? FM4ATag->PropertyGetter() : nullptr;
    chooser.WAV = FWAVTag->Exists() ? FWAVTag->PropertyGetter() : nullptr;
    chooser.Lyrics3v2 = FLyrics3Tag.get();
    chooser.ID3v1 = FID3v1Tag.get();
    return chooser;
}

// --- text properties -------------------------------------------------------------

QString TVexaAudioFile::GetTitle() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetTitle, "ETT", "Title"); }
void TVexaAudioFile::SetTitle(const QString &AValue) { FID3v2Tag->SetTextFrame("TIT2", AValue); }
QString TVexaAudioFile::GetArtist() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetArtist, "EAR", "Artist"); }
void TVexaAudioFile::SetArtist(const QString &AValue) { FID3v2Tag->SetTextFrame("TPE1", AValue); }
QString TVexaAudioFile::GetAlbum() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbum, "EAL", "Album"); }
void TVexaAudioFile::SetAlbum(const QString &AValue) { FID3v2Tag->SetTextFrame("TALB", AValue); }
QString TVexaAudioFile::GetComment() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetComment, "INF", "Comment"); }
void TVexaAudioFile::SetComment(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal Comment"), AValue); }
QString TVexaAudioFile::GetGenre() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetGenre, "", "Genre"); }
void TVexaAudioFile::SetGenre(const QString &AValue) { FID3v2Tag->SetTextFrame("TCON", AValue); }
QString TVexaAudioFile::GetLyrics() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetLyrics, "LYR", ""); }
void TVexaAudioFile::SetLyrics(const QString &AValue) { SetLyricsFrame(AValue); }
QString TVexaAudioFile::GetSubTitle() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetSubtitle); }
void TVexaAudioFile::SetSubTitle(const QString &AValue) { FID3v2Tag->SetTextFrame("TIT3", AValue); }
QString TVexaAudioFile::GetAlbumArtist() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbumArtist); }
void TVexaAudioFile::SetAlbumArtist(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal2 AlbumArtist"), AValue); }
QString TVexaAudioFile::GetMultipleArtists() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetMultipleArtists); }
void TVexaAudioFile::SetMultipleArtists(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal Multiple Artists"), AValue); }
QString TVexaAudioFile::GetRemix() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetRemix); }
void TVexaAudioFile::SetRemix(const QString &AValue) { FID3v2Tag->SetTextFrame("TPE4", AValue); }
QString TVexaAudioFile::GetAlbumArtistSortOrder() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbumArtistSortOrder); }
void TVexaAudioFile::SetAlbumArtistSortOrder(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal Album Artist Sort Order"), AValue); }
QString TVexaAudioFile::GetAlbumSortOrder() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbumSortOrder); }
void TVexaAudioFile::SetAlbumSortOrder(const QString &AValue) { FID3v2Tag->SetTextFrame("TSOA", AValue); }
QString TVexaAudioFile::GetArtistSortOrder() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetArtistSortOrder); }
void TVexaAudioFile::SetArtistSortOrder(const QString &AValue) { FID3v2Tag->SetTextFrame("TSOP", AValue); }
QString TVexaAudioFile::GetTitleSortOrder() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetTitleSortOrder); }
void TVexaAudioFile::SetTitleSortOrder(const QString &AValue) { FID3v2Tag->SetTextFrame("TSOT", AValue); }
QString TVexaAudioFile::GetBandOrchestra() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetBandOrchestra); }
void TVexaAudioFile::SetBandOrchestra(const QString &AValue) { FID3v2Tag->SetTextFrame("TPE2", AValue); }
QString TVexaAudioFile::GetBiography() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetBiography); }
void TVexaAudioFile::SetBiography(const QString &AValue) { FID3v2Tag->SetComment(QStringLiteral("MusicMatch_Bio"), AValue); }
QString TVexaAudioFile::GetBPM() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetBPM); }
void TVexaAudioFile::SetBPM(const QString &AValue) { FID3v2Tag->SetTextFrame("TBPM", AValue); }
QString TVexaAudioFile::GetComposer() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetComposer); }
void TVexaAudioFile::SetComposer(const QString &AValue) { FID3v2Tag->SetTextFrame("TCOM", AValue); }
QString TVexaAudioFile::GetConductor() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetConductor); }
void TVexaAudioFile::SetConductor(const QString &AValue) { FID3v2Tag->SetTextFrame("TPE3", AValue); }
QString TVexaAudioFile::GetCopyright() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCopyright); }
void TVexaAudioFile::SetCopyright(const QString &AValue) { FID3v2Tag->SetTextFrame("TCOP", AValue); }
QString TVexaAudioFile::GetEncodedBy() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetEncodedBy); }
void TVexaAudioFile::SetEncodedBy(const QString &AValue) { FID3v2Tag->SetTextFrame("TENC", AValue); }
QString TVexaAudioFile::GetLyricist() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetLyricist); }
void TVexaAudioFile::SetLyricist(const QString &AValue) { FID3v2Tag->SetTextFrame("TEXT", AValue); }
QString TVexaAudioFile::GetMood() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetMood); }
void TVexaAudioFile::SetMood(const QString &AValue) { FID3v2Tag->SetTextFrame("TMOO", AValue); }
QString TVexaAudioFile::GetOriginalFilename() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetOriginalFilename); }
void TVexaAudioFile::SetOriginalFilename(const QString &AValue) { FID3v2Tag->SetTextFrame("TOFN", AValue); }
QString TVexaAudioFile::GetPreference() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetPreference); }
void TVexaAudioFile::SetPreference(const QString &AValue) { FID3v2Tag->SetComment(QStringLiteral("MusicMatch_Preference"), AValue); }
QString TVexaAudioFile::GetSituation() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetSituation); }
void TVexaAudioFile::SetSituation(const QString &AValue) { FID3v2Tag->SetComment(QStringLiteral("MusicMatch_Situation"), AValue); }
QString TVexaAudioFile::GetTempo() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetTempo); }
void TVexaAudioFile::SetTempo(const QString &AValue) { FID3v2Tag->SetComment(QStringLiteral("MusicMatch_Tempo"), AValue); }
QString TVexaAudioFile::GetPublisher() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetPublisher); }
void TVexaAudioFile::SetPublisher(const QString &AValue) { FID3v2Tag->SetTextFrame("TPUB", AValue); }
QString TVexaAudioFile::GetStudio() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetStudio); }
void TVexaAudioFile::SetStudio(const QString &AValue) { FID3v2Tag->SetTextFrame("TSTU", AValue); }
QString TVexaAudioFile::GetOriginalTitle() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetOriginalTitle); }
void TVexaAudioFile::SetOriginalTitle(const QString &AValue) { FID3v2Tag->SetTextFrame("TOAL", AValue); }
QString TVexaAudioFile::GetOriginalArtist() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetOriginalArtist); }
void TVexaAudioFile::SetOriginalArtist(const QString &AValue) { FID3v2Tag->SetTextFrame("TOPE", AValue); }
QString TVexaAudioFile::GetOriginalLyricist() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetOriginalLyricist); }
void TVexaAudioFile::SetOriginalLyricist(const QString &AValue) { FID3v2Tag->SetTextFrame("TOLY", AValue); }
QString TVexaAudioFile::GetArtistURL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetArtistURL); }
void TVexaAudioFile::SetArtistURL(const QString &AValue) { SetURLFrame("WOAR", AValue); }
QString TVexaAudioFile::GetAudioFileURL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAudioFileURL); }
void TVexaAudioFile::SetAudioFileURL(const QString &AValue) { SetURLFrame("WOAF", AValue); }
QString TVexaAudioFile::GetCommercialURL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCommercialURL); }
void TVexaAudioFile::SetCommercialURL(const QString &AValue) { SetURLFrame("WCOM", AValue); }
QString TVexaAudioFile::GetRadioStationURL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetRadioStationURL); }
void TVexaAudioFile::SetRadioStationURL(const QString &AValue) { SetURLFrame("WORS", AValue); }
QString TVexaAudioFile::GetPublisherURL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetPublisherURL); }
void TVexaAudioFile::SetPublisherURL(const QString &AValue) { SetURLFrame("WPUB", AValue); }
QString TVexaAudioFile::GetLanguage() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetLanguage); }
void TVexaAudioFile::SetLanguage(const QString &AValue) { FID3v2Tag->SetTextFrame("TLAN", AValue); }
QString TVexaAudioFile::GetPartOfSeries() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetPartOfSeries); }
void TVexaAudioFile::SetPartOfSeries(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal2 PartOfSeries"), AValue); }
QString TVexaAudioFile::GetSubtracks() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetSubtracks); }
void TVexaAudioFile::SetSubtracks(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal2 MixTag"), AValue); }
QString TVexaAudioFile::GetAlbumSubtitle() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbumSubtitle); }
void TVexaAudioFile::SetAlbumSubtitle(const QString &AValue) { FID3v2Tag->SetTextFrame("TSST", AValue); }
QString TVexaAudioFile::GetMedia() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetMedia); }
void TVexaAudioFile::SetMedia(const QString &AValue) { FID3v2Tag->SetTextFrame("TMED", AValue); }
QString TVexaAudioFile::GetSoftwareSettings() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetSoftwareSettings); }
void TVexaAudioFile::SetSoftwareSettings(const QString &AValue) { FID3v2Tag->SetTextFrame("TSSE", AValue); }
QString TVexaAudioFile::GetContentGroupDescription() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetContentGroupDescription); }
void TVexaAudioFile::SetContentGroupDescription(const QString &AValue) { FID3v2Tag->SetTextFrame("TIT1", AValue); }
QString TVexaAudioFile::GetTIPL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetTIPL); }
void TVexaAudioFile::SetTIPL(const QString &AValue) { SetListFrame("TIPL", AValue); }
QString TVexaAudioFile::GetTMCL() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetTMCL); }
void TVexaAudioFile::SetTMCL(const QString &AValue) { SetListFrame("TMCL", AValue); }
QString TVexaAudioFile::GetOwner() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetOwner); }
void TVexaAudioFile::SetOwner(const QString &AValue) { FID3v2Tag->SetTextFrame("TOWN", AValue); }
QString TVexaAudioFile::GetProducedNotice() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetProducedNotice); }
void TVexaAudioFile::SetProducedNotice(const QString &AValue) { FID3v2Tag->SetTextFrame("TPRO", AValue); }
QString TVexaAudioFile::GetCatalogNumber() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCatalogNumber); }
void TVexaAudioFile::SetCatalogNumber(const QString &AValue) { FID3v2Tag->SetComment(QStringLiteral("Catalog Number"), AValue); }
QString TVexaAudioFile::GetInitialKey() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetInitialKey); }
void TVexaAudioFile::SetInitialKey(const QString &AValue) { FID3v2Tag->SetTextFrame("TKEY", AValue); }
QString TVexaAudioFile::GetISRC() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetISRC); }
void TVexaAudioFile::SetISRC(const QString &AValue) { FID3v2Tag->SetTextFrame("TSRC", AValue); }
QString TVexaAudioFile::GetPUID() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetPUID); }
void TVexaAudioFile::SetPUID(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("MusicIP PUID"), AValue); }
QString TVexaAudioFile::GetAlbumID() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetAlbumID); }
void TVexaAudioFile::SetAlbumID(const QString &AValue) { FID3v2Tag->SetUserText(QStringLiteral("#Nimbal AlbumID"), AValue); }
QString TVexaAudioFile::GetCustomTagField1() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCustomTagField1, {}, {}, false); }
void TVexaAudioFile::SetCustomTagField1(const QString &AValue) { SetCustomTagField(1, AValue); }
QString TVexaAudioFile::GetCustomTagField2() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCustomTagField2, {}, {}, false); }
void TVexaAudioFile::SetCustomTagField2(const QString &AValue) { SetCustomTagField(2, AValue); }
QString TVexaAudioFile::GetCustomTagField3() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCustomTagField3, {}, {}, false); }
void TVexaAudioFile::SetCustomTagField3(const QString &AValue) { SetCustomTagField(3, AValue); }
QString TVexaAudioFile::GetCustomTagField4() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCustomTagField4, {}, {}, false); }
void TVexaAudioFile::SetCustomTagField4(const QString &AValue) { SetCustomTagField(4, AValue); }
QString TVexaAudioFile::GetCustomTagField5() const { return Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetCustomTagField5, {}, {}, false); }
void TVexaAudioFile::SetCustomTagField5(const QString &AValue) { SetCustomTagField(5, AValue); }
qint32 TVexaAudioFile::GetCurrentTrack() const
{
    return Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetCurrentTrack, TVexaTagValueChooser::ieMinusOne, true);
}
qint32 TVexaAudioFile::GetTotalTrack() const
{
    return Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetTotalTrack, TVexaTagValueChooser::ieMinusOne);
}
qint32 TVexaAudioFile::GetCurrentCD() const
{
    return Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetCurrentCD, TVexaTagValueChooser::ieMinusOne);
}
qint32 TVexaAudioFile::GetTotalCD() const
{
    return Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetTotalCD, TVexaTagValueChooser::ieMinusOne);
}
TVexaAudioFileDateRecord TVexaAudioFile::GetRecordingDate() const
{
    return Chooser().ChooseDate(&TVexaAudioFileAbstractPropertyGetter::GetRecordingDate);
}
void TVexaAudioFile::SetRecordingDate(const TVexaAudioFileDateRecord &AValue)
{
    FID3v2Tag->SetTextFrame("TDRC", TVexaAudioFileHelper::DateToSaveText(AValue));
}
TVexaAudioFileDateRecord TVexaAudioFile::GetOriginalRecordingDate() const
{
    return Chooser().ChooseDate(&TVexaAudioFileAbstractPropertyGetter::GetOriginalRecordingDate);
}
void TVexaAudioFile::SetOriginalRecordingDate(const TVexaAudioFileDateRecord &AValue)
{
    FID3v2Tag->SetTextFrame("TDOR", TVexaAudioFileHelper::DateToSaveText(AValue));
}
void TVexaAudioFile::SetReleaseDate(const TVexaAudioFileDateRecord &AValue)
{
    FID3v2Tag->SetTextFrame("TDRL", TVexaAudioFileHelper::DateToSaveText(AValue));
}
TVexaAudioFileDateRecord TVexaAudioFile::GetTaggingTime() const
{
    return Chooser().ChooseDate(&TVexaAudioFileAbstractPropertyGetter::GetTaggingTime);
}
void TVexaAudioFile::SetTaggingTime(const TVexaAudioFileDateRecord &AValue)
{
    FID3v2Tag->SetTextFrame("TDTG", TVexaAudioFileHelper::DateToSaveText(AValue));
}

// --- setters of special frames ---------------------------------------------------------

void TVexaAudioFile::SetURLFrame(const QByteArray &AID, const QString &AValue)
{
    const QByteArray url = TID3v2TagHelper::EncodeText(AValue, 0, false);
    if (auto *frame = dynamic_cast<TVexaID3v2WebField *>(FID3v2Tag->ID3v2Iterator()->FindFrame(AID)))
        frame->SetURL(url);
    else
        FID3v2Tag->AddTagItem(new TVexaID3v2WebField(AID, url));
}

void TVexaAudioFile::SetListFrame(const QByteArray &AID, const QString &AValue)
{
    // The lines of the list become the frame's NUL-separated items again, so
    // that a list read and set back keeps its items apart.
    QString items = AValue;
    items.replace(QStringLiteral("\r\n"), QString(QChar(0)));
    while (items.endsWith(QChar(0)))
        items.chop(1);
    FID3v2Tag->SetTextFrame(AID, items);
}

void TVexaAudioFile::SetLyricsFrame(const QString &AValue)
{
    if (FID3v2Tag->ID3v2Iterator()->USLTCount() > 0)
        FID3v2Tag->ID3v2Iterator()->USLT(0)->SetContent(AValue);
    else
        FID3v2Tag->AddTagItem(new TVexaID3v2USLTField(QStringLiteral("Unsynchronized Lyrics"), AValue));
}

void TVexaAudioFile::SetCustomTagField(int AIndex, const QString &AValue)
{
    FID3v2Tag->SetUserText(QStringLiteral("#Nimbal Custom Field %1").arg(AIndex), AValue);
    if (auto *comment = FID3v2Tag->FindComment(QStringLiteral("Songs-DB_Custom%1").arg(AIndex)))
        comment->SetContent(AValue);
}

// --- integer properties ---------------------------------------------------------------

void TVexaAudioFile::SetTrackPart(const QByteArray &AID, bool ACurrent, qint32 AValue)
{
    if (TVexaID3v2TextField *frame = FID3v2Tag->FindTextFrame(AID)) {
        TVexaAudioFileTrackRecord track = TVexaAudioFileHelper::SplitTrack(frame->Content());
        (ACurrent ? track.Current : track.Total) = AValue;
        frame->SetContent(TVexaAudioFileHelper::BuildTrack(track));
    } else if (AValue >= 0) {
        // -1 stands for "not set": no frame is made for it.
        FID3v2Tag->SetTextFrame(AID, QString::number(AValue));
    }
}

void TVexaAudioFile::SetCurrentTrack(qint32 AValue) { SetTrackPart("TRCK", true, AValue); }
void TVexaAudioFile::SetTotalTrack(qint32 AValue) { SetTrackPart("TRCK", false, AValue); }
void TVexaAudioFile::SetCurrentCD(qint32 AValue) { SetTrackPart("TPOS", true, AValue); }
void TVexaAudioFile::SetTotalCD(qint32 AValue) { SetTrackPart("TPOS", false, AValue); }

void TVexaAudioFile::SetIntegerUserText(const QString &ADescription, qint32 AValue)
{
    if (AValue == 0)
        FID3v2Tag->DeleteTXXXFrame(ADescription);
    else
        FID3v2Tag->SetUserText(ADescription, QString::number(AValue));
}

qint32 TVexaAudioFile::SnapRating(qint32 ARating)
{
    return TVexaAudioFileID3v2TagClass::SnapRating(qBound(0, ARating, 255));
}

qint32 TVexaAudioFile::GetRating() const
{
    qint32 rating =
        Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetRating, TVexaTagValueChooser::ieNotPositive);
    if (rating < 0 || rating >= 256)
        rating = 0;
    return SnapRating(rating);
}

void TVexaAudioFile::SetRating(qint32 AValue)
{
    const quint8 rating = quint8(qBound(0, AValue, 255));
    TID3v2TagIterator *iterator = FID3v2Tag->ID3v2Iterator();
    if (TVexaID3v2POPMField *popm = iterator->FindPOPMFrame(QStringLiteral("Default")))
        popm->SetRating(rating);
    else
        FID3v2Tag->AddTagItem(new TVexaID3v2POPMField(QByteArrayLiteral("Default"), rating));
    FID3v2Tag->DeleteNimbalRatingTXXX();
    FID3v2Tag->ConvertRatingToMMJB();
    if (rating == 0) {
        if (TVexaID3v2CommentField *preference = iterator->FindCOMMFrame(QStringLiteral("MusicMatch_Preference"))) {
            static const QStringList kPreferences = {QStringLiteral("EXCELLENT"), QStringLiteral("VERY GOOD"),
                                                     QStringLiteral("GOOD"),      QStringLiteral("FAIR"),
                                                     QStringLiteral("POOR"),      QStringLiteral("BAD TASTE")};
            if (kPreferences.contains(preference->Content().toUpper()))
                FID3v2Tag->DeleteFrame(preference);
        }
    }
}

qint32 TVexaAudioFile::GetObscure() const
{
    qint32 obscure =
        Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetObscure, TVexaTagValueChooser::ieNotPositive);
    if (obscure < 0 || obscure >= 256)
        obscure = 0;
    return obscure;
}

void TVexaAudioFile::SetObscure(qint32 AValue) { SetIntegerUserText(QStringLiteral("#Nimbal Obscure"), AValue); }

TReleaseType TVexaAudioFile::GetReleaseType() const
{
    const qint32 value =
        Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetReleaseType, TVexaTagValueChooser::ieZero);
    const bool known = value >= int(TReleaseType::rtUndefined) && value <= int(TReleaseType::rtEP);
    return known ? TReleaseType(value) : TReleaseType::rtUndefined;
}

void TVexaAudioFile::SetReleaseType(TReleaseType AValue)
{
    SetIntegerUserText(QStringLiteral("#Nimbal2 ReleaseType"), qint32(AValue));
}

TTrackQuality TVexaAudioFile::GetQuality() const
{
    const qint32 value =
        Chooser().ChooseInteger(&TVexaAudioFileAbstractPropertyGetter::GetQuality, TVexaTagValueChooser::ieZero);
    return value >= tqUndefined && value <= tqExcellent ? TTrackQuality(value) : tqUndefined;
}

void TVexaAudioFile::SetQuality(TTrackQuality AValue)
{
    FID3v2Tag->SetComment(QStringLiteral("Songs-DB_Preference"),
                          TVexaAudioFileID3v2PropertyGetter::QualityText(int(AValue)));
}

// --- dates and the other values -------------------------------------------------------

TVexaAudioFileDateRecord TVexaAudioFile::GetReleaseDate() const
{
    const TVexaAudioFileDateRecord date = Chooser().ChooseDate(&TVexaAudioFileAbstractPropertyGetter::GetReleaseDate);
    if (!date.IsEmpty() || !FID3v1Tag->Exists())
        return date;
    return TVexaAudioFileHelper::ParseDate(FID3v1Tag->GetContentByKey("Year"));
}

TVexaFeaturedArtistRecord TVexaAudioFile::GetFeaturedArtist() const
{
    return TVexaAudioFileHelper::SplitFeaturedArtist(
        Chooser().ChooseText(&TVexaAudioFileAbstractPropertyGetter::GetFeaturedArtist));
}

// --- replay gain ---------------------------------------------------------------------------

bool TVexaAudioFile::HasID3v2UserText(const QString &ADescription) const
{
    return FID3v2Tag->Exists() && FID3v2Tag->FindUserText(ADescription) != nullptr;
}

bool TVexaAudioFile::ID3v2TrackGain() const { return HasID3v2UserText(QStringLiteral("REPLAYGAIN_TRACK_GAIN")); }
bool TVexaAudioFile::ID3v2AlbumGain() const { return HasID3v2UserText(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")); }
bool TVexaAudioFile::ID3v2TrackPeak() const { return HasID3v2UserText(QStringLiteral("REPLAYGAIN_TRACK_PEAK")); }
bool TVexaAudioFile::ID3v2AlbumPeak() const { return HasID3v2UserText(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")); }

double TVexaAudioFile::ReplayGainValue(const QString &AKey) const
{
    QString text;
    if (FActiveFileType == aftOGG || FActiveFileType == aftFLAC) {
        text = FVorbisTag->GetContentByKey(AKey.toLatin1());
    } else {
        if (FID3v2Tag->Exists())
            if (const auto *frame = FID3v2Tag->FindUserText(AKey))
                text = frame->Content();
        if (text.isEmpty() && FAPEv2Tag->Exists())
            text = FAPEv2Tag->GetContentByKey(AKey.toLatin1());
    }
    if (text.isEmpty())
        return 0;
    const QLocale locale;
    text.remove(QStringLiteral(" dB"));
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || value > 100)
        return 1.0;
    return value;
}

double TVexaAudioFile::GetReplayTrackGain() const { return ReplayGainValue(QStringLiteral("REPLAYGAIN_TRACK_GAIN")); }
double TVexaAudioFile::GetReplayAlbumGain() const { return ReplayGainValue(QStringLiteral("REPLAYGAIN_ALBUM_GAIN")); }
double TVexaAudioFile::GetReplayTrackPeak() const { return ReplayGainValue(QStringLiteral("REPLAYGAIN_TRACK_PEAK")); }
double TVexaAudioFile::GetReplayAlbumPeak() const { return ReplayGainValue(QStringLiteral("REPLAYGAIN_ALBUM_PEAK")); }

// --- play counter and the ID3v1 contents -----------------------------------------------

void TVexaAudioFile::UpdatePCNT(qint64 AValue)
{
    if (!FID3v2Tag->Exists())
        CopyID3v1ToID3v2(true);
    FID3v2Tag->SetPCNT(AValue);
}

void TVexaAudioFile::CopyID3v1ToID3v2(bool AOverwrite, const TVexaID3v1Tag *AID3Tag)
{
    const TVexaID3v1Tag *source = AID3Tag ? AID3Tag : FID3v1Tag.get();
    const TVexaAudioFileID3v2PropertyGetter *model = FID3v2Tag->ID3v2PropertyGetter();
    const struct {
        QByteArray key;
        QString (TVexaAudioFileID3v2PropertyGetter::*get)() const;
        void (TVexaAudioFile::*set)(const QString &);
    } texts[] = {
        {"Title", &TVexaAudioFileID3v2PropertyGetter::GetTitle, &TVexaAudioFile::SetTitle},
        {"Artist", &TVexaAudioFileID3v2PropertyGetter::GetArtist, &TVexaAudioFile::SetArtist},
        {"Album", &TVexaAudioFileID3v2PropertyGetter::GetAlbum, &TVexaAudioFile::SetAlbum},
        {"Comment", &TVexaAudioFileID3v2PropertyGetter::GetComment, &TVexaAudioFile::SetComment},
        {"Genre", &TVexaAudioFileID3v2PropertyGetter::GetGenre, &TVexaAudioFile::SetGenre},
    };
    for (const auto &t : texts) {
        const QString value = TID3v2TagHelper::Trim(source->GetContentByKey(t.key));
        if (!value.isEmpty() && (AOverwrite || (model->*t.get)().isEmpty()))
            (this->*t.set)(value);
    }
    const qint32 year = source->GetContentByKeyAsInteger("Year");
    TVexaAudioFileDateRecord release = model->GetReleaseDate();
    if (year >= 0 && (AOverwrite || release.Year <= 0)) {
        release.Year = year;
        SetReleaseDate(release);
    }
    const qint32 track = source->GetContentByKeyAsInteger("Track");
    if (track >= 0 && (AOverwrite || model->GetCurrentTrack() <= 0))
        SetCurrentTrack(track);
}
