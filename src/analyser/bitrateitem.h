#pragma once
// The bitrate distribution of one checked file, for the analyser window's chart.
#include "numberitem.h"

#include <QList>

class TBitrateItem
{
public:
    // Ascending by bitrate once the checker has filled it.
    QList<TNumberItem> NumberList;
};
