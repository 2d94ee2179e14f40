#include "rtstringcollection.h"

// A linear scan; the pointer is valid until the next Add or Clear.
const TRTStringCategory *TRTStringCollection::FindCategory(const QString &AName) const
{
    for (const TRTStringCategory &c : FCategories)
        if (c.Name == AName)
            return &c;
    return nullptr;
}
