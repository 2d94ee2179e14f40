#include "rtform.h"

// A linear scan that returns the first match; the pointer stays valid only until the next Add.
const TRTComponent *TRTForm::FindComponent(const QString &AComponentName) const
{
    for (const TRTComponent &c : FComponents)
        if (c.Name == AComponentName)
            return &c;
    return nullptr;
}
