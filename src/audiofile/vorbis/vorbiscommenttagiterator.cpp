/*
 * Keeps the picture and rating lists of a Vorbis comment tag. UpdateFieldLinks rebuilds the
 * picture list from the tag's field list in its order, while ratings are added separately and
 * looked up by e-mail.
 */
#include "vorbiscommenttagiterator.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "flacpicture.h"

void TVorbisCommentTagIterator::ClearAll()
{
    FRatings.clear();
    FAPICList.clear();
}

void TVorbisCommentTagIterator::UpdateFieldLinks()
{
    // Clearing also empties the ratings, so they must be added again after each relink.
    ClearAll();
    // Without a source list, both lists stay empty.
    if (!FSourceList)
        return;
    for (TVexaAbstractTagField *field : *FSourceList)
        if (auto *picture = dynamic_cast<TFLACPicture *>(field))
            FAPICList << picture;
}

qsizetype TVorbisCommentTagIterator::FindAPICIndexForType(qint64 AType) const
{
    if (AType < 0)
        return -1;
    for (qsizetype i = 0; i < FAPICList.size(); ++i)
        if (FAPICList.at(i)->PictureType() == AType)
            return i;
    return -1;
}

const TVorbisRating *TVorbisCommentTagIterator::FindRating(const QString &AName) const
{
    for (const TVorbisRating &rating : FRatings)
        if (rating.EMail.compare(AName, Qt::CaseInsensitive) == 0)
            return &rating;
    return nullptr;
}

QList<TVorbisRating> TVorbisCommentTagIterator::ParseRatings(const QString &AText)
{
    return TVexaAudioFileHelper::ParseRatingEntries(AText);
}
