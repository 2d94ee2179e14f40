#pragma once
// The texts of one window: its caption and hint and those of its controls.
#include "rtcomponent.h"

#include <QString>
#include <utility>
#include <vector>

class TRTForm
{
public:
    QString Name;
    QString Caption;
    QString Hint;

    // The entry named exactly AComponentName; nullptr when none.
    const TRTComponent *FindComponent(const QString &AComponentName) const;
    const std::vector<TRTComponent> &Components() const { return FComponents; }
    void Add(TRTComponent AComponent) { FComponents.push_back(std::move(AComponent)); }

private:
    std::vector<TRTComponent> FComponents;
};
