/*
 * Renders a text field as one line with its key, its text, its class label and whether the text is
 * non-empty.
 */
#include "vexaabstracttextfield.h"

#include "core/format.h"

QString TVexaAbstractTextField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Content: %s, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), FContent, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}
