#pragma once
// One bar of a bitrate distribution: a bitrate and how many frames have it.
#include <QString>

class TNumberItem
{
public:
    TNumberItem() = default;
    TNumberItem(int ANumber, int ACount) : Number(ANumber), Count(ACount) {}

    // Count / AMax * 100 with two decimals ("%.2f"), "0" when AMax is 0.
    QString PercentOf(int AMax) const;
    // The same number; 0 when AMax is 0.
    double PercentOfAsDouble(int AMax) const;

    int Number = 0; // kbit/s
    int Count = 0;  // frames
};
