/*
 * Collects, from the tag's item list, the picture pointers of its cover items and the ratings
 * parsed from its "q7ra" text items, in list order; UpdateFieldLinks rebuilds both each time it
 * runs.
 */
#include "m4atagiterator.h"

#include "audiofile/vexaaudiofilehelper.h"
#include "vexam4apicturecontaineratom.h"
#include "vexam4atextfield.h"

void TM4ATagIterator::ClearAll()
{
    FRatings.clear();
    FAPICList.clear();
}

void TM4ATagIterator::UpdateFieldLinks()
{
    // Clearing first keeps repeated calls from listing the same pictures and ratings twice.
    ClearAll();
    if (!FSourceList)
        return;
    for (TVexaAbstractTagField *field : *FSourceList) {
        if (const auto *covers = dynamic_cast<const TVexaM4APictureContainerAtom *>(field)) {
            for (qsizetype i = 0; i < covers->PictureCount(); ++i)
                FAPICList << covers->Picture(i);
        } else if (const auto *text = dynamic_cast<const TVexaM4ATextField *>(field); text && text->Key() == "q7ra") {
            FRatings << ParseRatings(text->Content());
        }
    }
}

const TM4ARating *TM4ATagIterator::FindRating(const QString &AEMail) const
{
    // The pointer is into FRatings and is good only until that list changes.
    for (const TM4ARating &rating : FRatings)
        if (rating.EMail.compare(AEMail, Qt::CaseInsensitive) == 0)
            return &rating;
    return nullptr;
}

QList<TM4ARating> TM4ATagIterator::ParseRatings(const QString &AText)
{
    return TVexaAudioFileHelper::ParseRatingEntries(AText);
}
