/*
 * Turns a bar's frame count into a percentage of AMax: Count 3 of 8 gives "37.50".
 */
#include "numberitem.h"

#include "core/format.h"

QString TNumberItem::PercentOf(int AMax) const
{
    if (AMax == 0)
        return QStringLiteral("0");
    return Format(QStringLiteral("%.2f"), {PercentOfAsDouble(AMax)});
}

double TNumberItem::PercentOfAsDouble(int AMax) const
{
    return AMax == 0 ? 0 : double(Count) / AMax * 100;
}
