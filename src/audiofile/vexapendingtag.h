#pragma once
// Stands in for a tag format that is not built yet: never present, writes nothing.
#include "vexaabstracttagclass.h"

class TVexaPendingTag : public TVexaAbstractTagClass
{
public:
    explicit TVexaPendingTag(TVexaTagKind AKind) : TVexaAbstractTagClass(AKind) {}
    QString GetVersion() const override { return {}; }
    qint64 GetSize() const override { return 0; }
    void LoadFromStream(QIODevice &, const QString &, qint64, TVexaSeekOrigin) override { Clear(); }
    void SaveToStream(QIODevice &) override {}
};
