#pragma once
// The ID3v2 property getter: answers the facade's questions from the ID3v2
// model, at the place the property table names for each property.
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

class TID3v2TagIterator;

class TVexaAudioFileID3v2PropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    explicit TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator);

    // From the property's place in the ID3v2 model (TVexaTagPropertyTable), else
    // its fallback place; genre and media codes read as names, lists as lines.
    QString GetText(TVexaTagProperty AProperty) const override;
    qint32 GetNumber(TVexaTagProperty AProperty) const override;
    TVexaAudioFileDateRecord GetDate(TVexaTagProperty AProperty) const override;

    // The display text of a "TCON" text: "(17)" -> "Rock", "(17)(6)" -> "Rock, Grunge".
    static QString TranslateGenre(const QString &AText);
    // The long name of a "TMED" media code ("CD/DD" -> "CD (DDD)"), else the text itself.
    static QString TranslateMedia(const QString &AText);
    // The quality texts of the "Songs-DB_Preference" comment, 1 to 5 ("" for anything else).
    static QString QualityText(int AQuality);

    // The content of the first text frame with that ID.
    QString TextFrame(const QByteArray &AID) const;
    // The content of the first user text frame with that description.
    QString UserText(const QString &ADescription) const;
    // The content of the first comment with that description.
    QString CommentText(const QString &ADescription) const;
    // The URL of the first URL frame with that ID.
    QString URLFrame(const QByteArray &AID) const;
    // The text of the first lyrics frame.
    QString FirstLyrics() const;
    // The rating of the first popularimeter frame (0 when none).
    qint32 FirstRating() const;

protected:
    // The text at a place of the model (empty for a popularimeter, or none).
    QString PlaceText(const TVexaTagPropertyTable::TID3v2Spot &ASpot) const;
    // The text at the property's place, else at its fallback place.
    QString ID3v2Text(TVexaTagProperty AProperty) const;

    TID3v2TagIterator *FID3v2Iterator = nullptr;
};
