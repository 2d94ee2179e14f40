#include "rtstringcategory.h"

// Matches the stored Index, not the position, so a string without an index is found by -1.
const TRTStringProperty *TRTStringCategory::FindStringByIndex(int AIndex) const
{
    for (const TRTStringProperty &s : FStrings)
        if (s.Index == AIndex)
            return &s;
    return nullptr;
}

// Positions follow file order, with 0 for the first string.
const TRTStringProperty *TRTStringCategory::StringAt(int APosition) const
{
    if (APosition < 0 || APosition >= StringCount())
        return nullptr;
    return &FStrings[static_cast<size_t>(APosition)];
}
