#pragma once
// Walks the items of an APEv2 tag and keeps its pictures (items of the tag) and
// the ratings read from its "Dunmo_Rating" items.
#include "audiofile/abstracttagiterator.h"
#include "audiofile/vexaaudiofiletypes.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TVexaAPE2ImageField;

// One entry of the rating list.
using TAPERating = TVexaRatingEntry;

class TAPEv2TagIterator : public TAbstractTagIterator
{
public:
    using TAbstractTagIterator::TAbstractTagIterator;

    void AddAPICFrame(TVexaAPE2ImageField *AFrame) { FAPICList << AFrame; }
    qsizetype APICCount() const { return FAPICList.size(); }
    TVexaAPE2ImageField *APIC(qsizetype AIndex) const { return FAPICList.at(AIndex); }
    void AddRating(const TAPERating &ARating) { FRatings.push_back(ARating); }
    qsizetype RatingCount() const { return qsizetype(FRatings.size()); }
    const TAPERating &Rating(qsizetype AIndex) const { return FRatings.at(size_t(AIndex)); }
    // The first rating of that e-mail (ignoring case), or nullptr.
    const TAPERating *FindRating(const QString &AName) const;
    void ClearAll();
    void ClearPictures() { FAPICList.clear(); }
    void UpdateFieldLinks() { ClearAll(); }

    // The entries of one rating text: "user=80;Default=60" or "75".
    static QList<TAPERating> ParseRatings(const QString &AText);

private:
    std::vector<TAPERating> FRatings;
    QList<TVexaAPE2ImageField *> FAPICList;
};
