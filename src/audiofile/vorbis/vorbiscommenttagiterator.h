#pragma once
// Walks the comments of a Vorbis comment tag and keeps its FLAC pictures (in
// the tag's field list) and the ratings read from its "Dunmo_RATING" comment.
#include "audiofile/abstracttagiterator.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QList>
#include <QString>

#include <vector>

class TFLACPicture;

// One entry of the rating list.
using TVorbisRating = TVexaRatingEntry;

class TVorbisCommentTagIterator : public TAbstractTagIterator
{
public:
    using TAbstractTagIterator::TAbstractTagIterator;

    // Empties the rating and picture lists.
    void ClearAll();
    // Empties both lists, then lists the pictures of the field list in its order.
    void UpdateFieldLinks();
    void AddAPICFrame(TFLACPicture *AFrame) { FAPICList << AFrame; }
    qsizetype APICCount() const { return FAPICList.size(); }
    TFLACPicture *APIC(qsizetype AIndex) const { return FAPICList.at(AIndex); }
    // The index of the first picture of that type; -1 for none or a negative type.
    qsizetype FindAPICIndexForType(qint64 AType) const;
    void AddRating(const TVorbisRating &ARating) { FRatings.push_back(ARating); }
    qsizetype RatingCount() const { return qsizetype(FRatings.size()); }
    const TVorbisRating &Rating(qsizetype AIndex) const { return FRatings.at(size_t(AIndex)); }
    // The first rating of that e-mail (ignoring case), or nullptr.
    const TVorbisRating *FindRating(const QString &AName) const;

    // The entries of one rating text: "user=200;150" gives (user, 200) and (, 150).
    static QList<TVorbisRating> ParseRatings(const QString &AText);

private:
    std::vector<TVorbisRating> FRatings;
    QList<TFLACPicture *> FAPICList;
};
