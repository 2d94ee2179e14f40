#pragma once
// The texts of one control of a window: properties, item texts and column texts.
#include "rtproperty.h"

#include <QString>
#include <QStringList>
#include <vector>

class TRTComponent
{
public:
    QString Name;
    // The control is driven by an action; such controls are translated first.
    bool HasAction = false;

    std::vector<TRTProperty> Properties; // in file order
    QStringList Strings;                 // item texts, in order
    QStringList Columns;                 // column texts, in order

    int PropertyCount() const { return static_cast<int>(Properties.size()); }
    int StringCount() const { return static_cast<int>(Strings.size()); }
    int ColumnCount() const { return static_cast<int>(Columns.size()); }
};
