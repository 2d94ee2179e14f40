/*
 * Supplies a tag field's defaults: loading consumes no bytes and reports success, saving writes
 * nothing, and ToString renders key, class label and existence as one line.
 */
#include "vexaabstracttagfield.h"

#include "core/format.h"

bool TVexaAbstractTagField::LoadFromStream(QIODevice &AStream, bool AUnsynchronization)
{
    Q_UNUSED(AStream);
    Q_UNUSED(AUnsynchronization);
    return true;
}

void TVexaAbstractTagField::SaveToStream(QIODevice &AStream) const
{
    Q_UNUSED(AStream);
}

QString TVexaAbstractTagField::ToString() const
{
    return Format(
        QStringLiteral("Key: %s, Class: %s, Exists: %s"),
        {QString::fromLatin1(FKey), ClassName(), GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}
