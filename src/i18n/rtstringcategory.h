#pragma once
// A named category of numbered strings, in file order.
#include "rtstringproperty.h"

#include <QString>
#include <vector>

class TRTStringCategory
{
public:
    QString Name;

    // The first string whose Index equals AIndex; nullptr when none does.
    const TRTStringProperty *FindStringByIndex(int AIndex) const;
    int StringCount() const { return static_cast<int>(FStrings.size()); }
    // The string at position APosition (file order); nullptr when out of range.
    const TRTStringProperty *StringAt(int APosition) const;
    void Add(const TRTStringProperty &AString) { FStrings.push_back(AString); }

private:
    std::vector<TRTStringProperty> FStrings;
};
