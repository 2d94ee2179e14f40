#include "apev2tagiterator.h"

#include "audiofile/vexaaudiofilehelper.h"

const TAPERating *TAPEv2TagIterator::FindRating(const QString &AName) const
{
    for (const TAPERating &rating : FRatings)
        if (rating.EMail.compare(AName, Qt::CaseInsensitive) == 0)
            return &rating;
    return nullptr;
}

void TAPEv2TagIterator::ClearAll()
{
    FRatings.clear();
    FAPICList.clear();
}

QList<TAPERating> TAPEv2TagIterator::ParseRatings(const QString &AText)
{
    QList<TAPERating> ratings;
    const QStringList entries =
        AText.contains(QLatin1Char(';')) ? AText.split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList{AText};
    for (const QString &entry : entries) {
        TAPERating rating;
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            rating.EMail = entry.left(equals);
            rating.Rating = TVexaAudioFileHelper::StrToIntDef(entry.mid(equals + 1), 0);
        } else {
            rating.Rating = TVexaAudioFileHelper::StrToIntDef(entry, 0);
        }
        ratings << rating;
    }
    return ratings;
}
