#pragma once
// A field holding a number; it exists when the number is greater than 0.
#include "vexaabstracttagfield.h"

class TVexaAbstractValueField : public TVexaAbstractTagField
{
public:
    using TVexaAbstractTagField::TVexaAbstractTagField;

    bool GetExists() const override { return FContent > 0; }
    void Clear() override { FContent = -1; }
    QString ToString() const override;
    QString ClassName() const override { return QStringLiteral("TVexaAbstractValueField"); }

    virtual void SetValue(qint32 AValue) { FContent = AValue; }
    // Text that is no integer gives -1.
    void SetValueAsString(const QString &AValue);
    qint32 Content() const { return FContent; }

protected:
    qint32 FContent = -1;
};
