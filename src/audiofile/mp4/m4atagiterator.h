#pragma once
// Walks the items of an MP4 tag and keeps the pictures of its cover items
// (which the items own) and the ratings read from its "q7ra" item.
#include "audiofile/abstracttagiterator.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QList>
#include <QString>

class TPictureDataAtom;

// One entry of the rating list.
using TM4ARating = TVexaRatingEntry;

class TM4ATagIterator : public TAbstractTagIterator
{
public:
    using TAbstractTagIterator::TAbstractTagIterator;

    // Empties the rating and picture lists.
    void ClearAll();
    // Lists anew, from the items: the pictures of every cover item in order,
    // and the ratings of every "q7ra" text item.
    void UpdateFieldLinks();
    void AddAPICFrame(TPictureDataAtom *AFrame) { FAPICList << AFrame; }
    qsizetype APICCount() const { return FAPICList.size(); }
    TPictureDataAtom *APIC(qsizetype AIndex) const { return FAPICList.at(AIndex); }
    void AddRating(const TM4ARating &ARating) { FRatings << ARating; }
    qsizetype RatingCount() const { return FRatings.size(); }
    const TM4ARating &Rating(qsizetype AIndex) const { return FRatings.at(AIndex); }
    // The first rating of that e-mail (ignoring case), or nullptr.
    const TM4ARating *FindRating(const QString &AEMail) const;

    // The entries of a rating text: "user=200;150" gives (user, 200) and (, 150);
    // a value that is no number gives 0. An empty text gives none.
    static QList<TM4ARating> ParseRatings(const QString &AText);

private:
    QList<TM4ARating> FRatings;
    QList<TPictureDataAtom *> FAPICList;
};
