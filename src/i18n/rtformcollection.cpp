#include "rtformcollection.h"

// A linear scan that returns the first match; the pointer is valid until the next Add or Clear.
const TRTForm *TRTFormCollection::FindForm(const QString &AFormName) const
{
    for (const TRTForm &f : FForms)
        if (f.Name == AFormName)
            return &f;
    return nullptr;
}
