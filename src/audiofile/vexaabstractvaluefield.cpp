/*
 * Sets a number field from text and renders it as one line with its key, number, class label and
 * whether the number is above 0.
 */
#include "vexaabstractvaluefield.h"

#include "core/format.h"
#include "vexaaudiofilehelper.h"

void TVexaAbstractValueField::SetValueAsString(const QString &AValue)
{
    SetValue(TVexaAudioFileHelper::StrToIntDef(AValue, -1));
}

QString TVexaAbstractValueField::ToString() const
{
    return Format(QStringLiteral("Key: %s, Content: %d, Class: %s, Exists: %s"),
                  {QString::fromLatin1(FKey), FContent, ClassName(),
                   GetExists() ? QStringLiteral("True") : QStringLiteral("False")});
}
