#pragma once
// The string categories of one language file, in file order.
#include "rtstringcategory.h"

#include <QString>
#include <utility>
#include <vector>

class TRTStringCollection
{
public:
    // The first category named exactly AName (case matters); nullptr when none.
    const TRTStringCategory *FindCategory(const QString &AName) const;
    int CategoryCount() const { return static_cast<int>(FCategories.size()); }
    void Add(TRTStringCategory ACategory) { FCategories.push_back(std::move(ACategory)); }
    void Clear() { FCategories.clear(); }

private:
    std::vector<TRTStringCategory> FCategories;
};
