#pragma once
// One numbered string of a language file category.
#include <QString>

class TRTStringProperty
{
public:
    // The "index" attribute; -1 when it is missing or not a number.
    int Index = -1;
    QString Value;
};
