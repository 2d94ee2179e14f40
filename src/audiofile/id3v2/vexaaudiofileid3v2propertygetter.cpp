/*
 * Answers property queries by looking up each property's row in TVexaTagPropertyTable and reading
 * the ID3v2 frame that the row names, through a TID3v2TagIterator that the getter only borrows.
 * GetText, GetNumber and GetDate all go through ID3v2Text, which tries the row's main place and
 * then its fallback place. The row's form and reading then shape the result: lists become lines,
 * genre and media codes become names, quality texts become 1 to 5, and track values are split. The
 * finder helpers use the first matching frame and give an empty result when none matches.
 */
#include "vexaaudiofileid3v2propertygetter.h"

#include "audiofile/id3v1/genreobject.h"
#include "audiofile/id3v1/mediaobject.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "id3v2taghelper.h"
#include "id3v2tagiterator.h"
#include "vexaid3v2commentfield.h"
#include "vexaid3v2popmfield.h"
#include "vexaid3v2textfield.h"
#include "vexaid3v2txxxwxxxfield.h"
#include "vexaid3v2usltfield.h"
#include "vexaid3v2webfield.h"

TVexaAudioFileID3v2PropertyGetter::TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator)
    : TVexaAudioFileAbstractPropertyGetter(nullptr), FID3v2Iterator(AIterator)
{
}

QString TVexaAudioFileID3v2PropertyGetter::TextFrame(const QByteArray &AID) const
{
    // dynamic_cast gives null both when no frame has the ID and when the frame found is not a text
    // frame, so both cases return an empty string.
    if (auto *text = dynamic_cast<TVexaID3v2TextField *>(FID3v2Iterator->FindFrame(AID)))
        return text->Content();
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::UserText(const QString &ADescription) const
{
    // Descriptions are compared exactly and case-sensitively. The first match wins even when its
    // content is empty.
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
    // The URL bytes are decoded as Latin-1.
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

// --- the tag properties at their places ----------------------------------------------

namespace {
// Index i holds the text of quality i + 1. GetNumber matches against this same table, so the text
// and number directions stay in step.
const char *const kQualityTexts[] = {"Poor copy", "Fair copy", "Good copy", "Very good copy", "Excellent copy"};
} // namespace

QString TVexaAudioFileID3v2PropertyGetter::QualityText(int AQuality)
{
    // Example: 3 gives "Good copy", while 0 or 6 give an empty string.
    return AQuality >= 1 && AQuality <= 5 ? QString::fromLatin1(kQualityTexts[AQuality - 1]) : QString();
}

QString TVexaAudioFileID3v2PropertyGetter::PlaceText(const TVexaTagPropertyTable::TID3v2Spot &ASpot) const
{
    switch (ASpot.Place) {
    case TVexaTagPropertyTable::ipTextFrame:
        return TextFrame(ASpot.Name);
    case TVexaTagPropertyTable::ipURLFrame:
        return URLFrame(ASpot.Name);
    case TVexaTagPropertyTable::ipUserText:
        return UserText(QString::fromLatin1(ASpot.Name));
    case TVexaTagPropertyTable::ipComment:
        return CommentText(QString::fromLatin1(ASpot.Name));
    case TVexaTagPropertyTable::ipLyrics:
        return FirstLyrics();
    // A popularimeter holds a number rather than text, so it reads as empty here. GetNumber asks
    // FirstRating for it instead.
    case TVexaTagPropertyTable::ipPopularimeter:
    case TVexaTagPropertyTable::ipNone:
        break;
    }
    return {};
}

QString TVexaAudioFileID3v2PropertyGetter::ID3v2Text(TVexaTagProperty AProperty) const
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    const QString text = PlaceText(row.ID3v2);
    // Only an empty result falls back, so a main frame that holds any text always wins over the
    // fallback.
    return text.isEmpty() ? PlaceText(row.ID3v2Fallback) : text;
}

QString TVexaAudioFileID3v2PropertyGetter::GetText(TVexaTagProperty AProperty) const
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    const QString text = ID3v2Text(AProperty);
    // List values are stored null-separated and come out one item per line. They skip the genre
    // and media translation.
    if (row.Form == TVexaTagPropertyTable::vfList)
        return TVexaAudioFileHelper::NullSeparatedToLines(text);
    switch (row.ID3v2Reading) {
    case TVexaTagPropertyTable::irGenreNames:
        return TranslateGenre(text);
    case TVexaTagPropertyTable::irMediaNames:
        return TranslateMedia(text);
    case TVexaTagPropertyTable::irPlain:
    // Quality texts stay as stored when read as text; only GetNumber maps them to 1 to 5.
    case TVexaTagPropertyTable::irQualityTexts:
        break;
    }
    return text;
}

qint32 TVexaAudioFileID3v2PropertyGetter::GetNumber(TVexaTagProperty AProperty) const
{
    const TVexaTagPropertyTable::TRow &row = TVexaTagPropertyTable::Row(AProperty);
    // The rating is checked before any text is read, because PlaceText gives nothing for a
    // popularimeter.
    if (row.ID3v2.Place == TVexaTagPropertyTable::ipPopularimeter)
        return FirstRating();
    const QString text = ID3v2Text(AProperty);
    if (row.ID3v2Reading == TVexaTagPropertyTable::irQualityTexts) {
        // The comparison is exact and case-sensitive. "Very good copy" gives 4, and any unknown
        // text gives 0.
        for (int i = 0; i < 5; ++i)
            if (text == QLatin1String(kQualityTexts[i]))
                return i + 1;
        return 0;
    }
    switch (row.Part) {
    case TVexaTagPropertyTable::npCurrent:
        // Only npCurrent and npTotal go through SplitTrack; npWhole parses the whole text with 0
        // as the default.
        return TVexaAudioFileHelper::SplitTrack(text).Current;
    case TVexaTagPropertyTable::npTotal:
        return TVexaAudioFileHelper::SplitTrack(text).Total;
    case TVexaTagPropertyTable::npWhole:
        break;
    }
    return TVexaAudioFileHelper::StrToIntDef(text, 0);
}

TVexaAudioFileDateRecord TVexaAudioFileID3v2PropertyGetter::GetDate(TVexaTagProperty AProperty) const
{
    return TVexaAudioFileHelper::ParseDate(ID3v2Text(AProperty));
}

QString TVexaAudioFileID3v2PropertyGetter::TranslateGenre(const QString &AText)
{
    // Text that does not start with "(" passes through unchanged apart from trimming. Each "(n)"
    // group adds the genre name for n followed by ", ".
    QString rest = AText;
    QString pieces;
    if (rest.startsWith(QLatin1Char('('))) {
        while (rest.startsWith(QLatin1Char('('))) {
            rest.remove(0, 1);
            const qsizetype close = rest.indexOf(QLatin1Char(')'));
            // An unclosed parenthesis keeps the rest of the text as one piece and ends the scan.
            if (close < 0) {
                pieces += rest + QStringLiteral(", ");
                rest.clear();
                break;
            }
            const QString piece = rest.left(close);
            const qint32 index = TVexaAudioFileHelper::StrToIntDef(piece, -1);
            // When the text inside the parentheses does not parse, StrToIntDef gives -1 and that
            // text is kept: "(RX)" yields "RX".
            pieces += (index >= 0 ? TGenreObject::Instance().GetGenre(index) : piece) + QStringLiteral(", ");
            rest.remove(0, close + 1);
        }
        if (!rest.isEmpty()) {
            // Trailing text that only repeats the names is dropped. For example, if the pieces are
            // "Rock, " and the rest is "Rock", then with the commas removed and trimmed they
            // match, and the result is just "Rock". Any other trailing text is added as one more
            // piece.
            if (rest == TID3v2TagHelper::Trim(QString(pieces).remove(QLatin1Char(','))))
                pieces = rest;
            else
                pieces += rest + QStringLiteral(", ");
        }
    } else {
        pieces = rest;
    }
    QString result = TID3v2TagHelper::Trim(pieces);
    // Each piece ends in ", ", so trimming leaves a final comma, which is chopped here.
    if (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString TVexaAudioFileID3v2PropertyGetter::TranslateMedia(const QString &AText)
{
    if (AText.isEmpty())
        return {};
    QString code = AText;
    // A code in parentheses, such as "(CD)", is looked up without them.
    if (code.startsWith(QLatin1Char('(')) && code.endsWith(QLatin1Char(')')))
        code = code.mid(1, code.size() - 2);
    const TMediaObject &media = TMediaObject::Instance();
    const int index = media.GetIndex(code);
    // An unknown code, or an index outside MListLong, returns the original text with its
    // parentheses.
    return index >= 0 && index < media.MListLong.size() ? media.MListLong.at(index) : AText;
}
