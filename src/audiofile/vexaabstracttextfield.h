#pragma once
// A field holding text; it exists when the text is not empty.
#include "vexaabstracttagfield.h"

class TVexaAbstractTextField : public TVexaAbstractTagField
{
public:
    using TVexaAbstractTagField::TVexaAbstractTagField;

    bool GetExists() const override { return !FContent.isEmpty(); }
    void Clear() override { FContent.clear(); }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaAbstractTextField"); }

    virtual void SetValue(const QString &AValue) { FContent = AValue; }
    QString Content() const { return FContent; }

protected:
    QString FContent;
};
