#pragma once
// The windows of one language file, in file order.
#include "rtform.h"

#include <QString>
#include <utility>
#include <vector>

class TRTFormCollection
{
public:
    // The form named exactly AFormName; nullptr when none.
    const TRTForm *FindForm(const QString &AFormName) const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    void Add(TRTForm AForm) { FForms.push_back(std::move(AForm)); }
    void Clear() { FForms.clear(); }

private:
    std::vector<TRTForm> FForms;
};
