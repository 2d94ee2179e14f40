/*
 * Keeps the tag's picture fields and its parsed ratings beside the inherited field walk.
 */
#include "apev2tagiterator.h"

#include "audiofile/vexaaudiofilehelper.h"

const TAPERating *TAPEv2TagIterator::FindRating(const QString &AName) const
{
    // The returned pointer points into the vector and stays valid only until ratings are added or
    // cleared.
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
    return TVexaAudioFileHelper::ParseRatingEntries(AText);
}
