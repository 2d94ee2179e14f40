#pragma once
// One value of the settings store. Every value is held as text: integers in
// decimal, Booleans as "-1" (true) and "0" (false).
#include <QString>

enum TRegValueType : int { rtUndefined = 0, rtString = 1, rtInteger = 2, rtBoolean = 3 };

class TRegValueItem
{
public:
    TRegValueItem() = default;
    TRegValueItem(int AValueType, const QString &AValue) : ValueType(AValueType), Value(AValue) {}

    // The type number as stored; a file may carry numbers outside TRegValueType,
    // which are kept and written back unchanged.
    int ValueType = rtUndefined;
    QString Value;
};
