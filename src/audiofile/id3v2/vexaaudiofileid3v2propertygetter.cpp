#include "vexaaudiofileid3v2propertygetter.h"

#include "id3v2tagiterator.h"
#include "id3v2taghelper.h"
#include "audiofile/id3v1/genreobject.h"
#include "audiofile/id3v1/mediaobject.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2textfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2usltfield.h"
#include "vexaid3v2webfield.h"

TVexaAudioFileID3v2PropertyGetter::TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator)
    : TVexaAudioFileAbstractPropertyGetter(AIterator), FID3v2Iterator(AIterator)
{
}

QString TVexaAudioFileID3v2PropertyGetter::TextFrame(const QByteArray &AID) const
{
    if (auto *text = dynamic_cast<TVexaID3v2TextField *>(FID3v2Iterator->FindFrame(AID)))
        return text->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::UserText(const QString &ADescription) const
{
    for (qsizetype i = 0; i < FID3v2Iterator->TXXXCount(); ++i)
        if (FID3v2Iterator->TXXX(i)->Description() == ADescription)
            return FID3v2Iterator->TXXX(i)->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::CommentText(const QString &ADescription) const
{
    for (qsizetype i = 0; i < FID3v2Iterator->COMMCount(); ++i)
        if (FID3v2Iterator->COMM(i)->Description() == ADescription)
            return FID3v2Iterator->COMM(i)->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::URLFrame(const QByteArray &AID) const
{
    if (auto *web = dynamic_cast<TVexaID3v2WebField *>(FID3v2Iterator->FindFrame(AID)))
        return QString::fromLatin1(web->URL());
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::FirstLyrics() const
{
    return FID3v2Iterator->USLTCount() > 0 ? FID3v2Iterator->USLT(0)->Content() : QString();
}

qint32 TVexaAudioFileID3v2PropertyGetter::FirstRating() const
{
    return FID3v2Iterator->POPMCount() > 0 ? FID3v2Iterator->POPM(0)->Rating() : 0;
}

// --- the tag properties and the frames they read ---------------------------------

namespace {
const char *const kQualityTexts[] = {"Poor copy", "Fair copy", "Good copy", "Very good copy", "Excellent copy"};
} // namespace

QString TVexaAudioFileID3v2PropertyGetter::GetComment() const { return UserText(QStringLiteral("#Nimbal Comment")); }
QString TVexaAudioFileID3v2PropertyGetter::GetGenre() const { return TranslateGenre(TextFrame("TCON")); }
QString TVexaAudioFileID3v2PropertyGetter::GetFeaturedArtist() const
{
    return UserText(QStringLiteral("#Nimbal Featured Artist"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetAlbumArtist() const
{
    return UserText(QStringLiteral("#Nimbal2 AlbumArtist"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetBiography() const { return CommentText(QStringLiteral("MusicMatch_Bio")); }
QString TVexaAudioFileID3v2PropertyGetter::GetMood() const
{
    const QString mood = TextFrame("TMOO");
    return mood.isEmpty() ? CommentText(QStringLiteral("MusicMatch_Mood")) : mood;
}
QString TVexaAudioFileID3v2PropertyGetter::GetPreference() const
{
    return CommentText(QStringLiteral("MusicMatch_Preference"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetSituation() const
{
    return CommentText(QStringLiteral("MusicMatch_Situation"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetTempo() const { return CommentText(QStringLiteral("MusicMatch_Tempo")); }
QString TVexaAudioFileID3v2PropertyGetter::GetPartOfSeries() const
{
    return UserText(QStringLiteral("#Nimbal2 PartOfSeries"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetSubtracks() const { return UserText(QStringLiteral("#Nimbal2 MixTag")); }

qint32 TVexaAudioFileID3v2PropertyGetter::GetCurrentTrack() const
{
    return TVexaAudioFileHelper::SplitTrack(TextFrame("TRCK")).Current;
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetTotalTrack() const
{
    return TVexaAudioFileHelper::SplitTrack(TextFrame("TRCK")).Total;
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetCurrentCD() const
{
    return TVexaAudioFileHelper::SplitTrack(TextFrame("TPOS")).Current;
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetTotalCD() const
{
    return TVexaAudioFileHelper::SplitTrack(TextFrame("TPOS")).Total;
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetObscure() const
{
    return TVexaAudioFileHelper::StrToIntDef(UserText(QStringLiteral("#Nimbal Obscure")), 0);
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetReleaseType() const
{
    return TVexaAudioFileHelper::StrToIntDef(UserText(QStringLiteral("#Nimbal2 ReleaseType")), 0);
}
qint32 TVexaAudioFileID3v2PropertyGetter::GetQuality() const
{
    const QString text = CommentText(QStringLiteral("Songs-DB_Preference"));
    for (int i = 0; i < 5; ++i)
        if (text == QLatin1String(kQualityTexts[i]))
            return i + 1;
    return 0;
}
QString TVexaAudioFileID3v2PropertyGetter::QualityText(int AQuality)
{
    return AQuality >= 1 && AQuality <= 5 ? QString::fromLatin1(kQualityTexts[AQuality - 1]) : QString();
}
QString TVexaAudioFileID3v2PropertyGetter::GetAlbumID() const { return UserText(QStringLiteral("#Nimbal AlbumID")); }
QString TVexaAudioFileID3v2PropertyGetter::GetMedia() const { return TranslateMedia(TextFrame("TMED")); }
QString TVexaAudioFileID3v2PropertyGetter::GetAlbumArtistSortOrder() const
{
    const QString sortOrder = UserText(QStringLiteral("#Nimbal Album Artist Sort Order"));
    return sortOrder.isEmpty() ? TextFrame("TSO2") : sortOrder;
}
QString TVexaAudioFileID3v2PropertyGetter::CustomTagField(int AIndex) const
{
    const QString value = UserText(QStringLiteral("#Nimbal Custom Field %1").arg(AIndex));
    return value.isEmpty() ? CommentText(QStringLiteral("Songs-DB_Custom%1").arg(AIndex)) : value;
}
QString TVexaAudioFileID3v2PropertyGetter::GetPUID() const { return UserText(QStringLiteral("MusicIP PUID")); }
QString TVexaAudioFileID3v2PropertyGetter::GetTIPL() const
{
    return TVexaAudioFileHelper::NullSeparatedToLines(TextFrame("TIPL"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetTMCL() const
{
    return TVexaAudioFileHelper::NullSeparatedToLines(TextFrame("TMCL"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetCatalogNumber() const
{
    return CommentText(QStringLiteral("Catalog Number"));
}
QString TVexaAudioFileID3v2PropertyGetter::GetMultipleArtists() const
{
    return UserText(QStringLiteral("#Nimbal Multiple Artists"));
}
TVexaAudioFileDateRecord TVexaAudioFileID3v2PropertyGetter::GetOriginalRecordingDate() const
{
    return TVexaAudioFileHelper::ParseDate(TextFrame("TDOR"));
}
TVexaAudioFileDateRecord TVexaAudioFileID3v2PropertyGetter::GetRecordingDate() const
{
    const QString date = TextFrame("TDRC");
    return TVexaAudioFileHelper::ParseDate(date.isEmpty() ? TextFrame("TYER") : date);
}
TVexaAudioFileDateRecord TVexaAudioFileID3v2PropertyGetter::GetTaggingTime() const
{
    return TVexaAudioFileHelper::ParseDate(TextFrame("TDTG"));
}
TVexaAudioFileDateRecord TVexaAudioFileID3v2PropertyGetter::GetReleaseDate() const
{
    return TVexaAudioFileHelper::ParseDate(TextFrame("TDRL"));
}

QString TVexaAudioFileID3v2PropertyGetter::TranslateGenre(const QString &AText)
{
    QString rest = AText;
    QString pieces;
    if (rest.startsWith(QLatin1Char('('))) {
        while (rest.startsWith(QLatin1Char('('))) {
            rest.remove(0, 1);
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            if (close < 0) {
                pieces += rest + QStringLiteral(", ");
                rest.clear();
                break;
            }
            const QString piece = rest.left(close);
            const qint32 index = TVexaAudioFileHelper::StrToIntDef(piece, -1);
            pieces += (index >= 0 ? TGenreObject::Instance().GetGenre(index) : piece) + QStringLiteral(", ");
            rest.remove(0, close + 1);
        }
        if (!rest.isEmpty()) {
            if (rest == TID3v2TagHelper::Trim(QString(pieces).remove(QLatin1Char(','))))
                pieces = rest;
            else
                pieces += rest + QStringLiteral(", ");
        }
    } else {
        pieces = rest;
    }
    QString result = TID3v2TagHelper::Trim(pieces);
    if (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString TVexaAudioFileID3v2PropertyGetter::TranslateMedia(const QString &AText)
{
    if (AText.isEmpty())
        return {};
    QString code = AText;
    if (code.startsWith(QLatin1Char('(')) && code.endsWith(QLatin1Char(')')))
        code = code.mid(1, code.size() - 2);
    const TMediaObject &media = TMediaObject::Instance();
    const int index = media.GetIndex(code);
    return index >= 0 && index < media.MListLong.size() ? media.MListLong.at(index) : AText;
}
