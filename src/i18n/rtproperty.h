#pragma once
// One text of a control in a language file: property name and value.
#include <QString>

class TRTProperty
{
public:
    QString Name;
    QString Value;
};
