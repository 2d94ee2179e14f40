#include "orsktranslationengine.h"

#include "core/tavlolog.h"
#include "orsktranslationerror.h"

#include <QFileInfo>

void TOrskTranslationEngine::LoadTranslation(const QString &ANativeFile, const QString &ALanguageFile)
{
    FLoaded = false;
    FNativeManager.Clear();
    FLanguageManager.Clear();
    TTavloLog::WriteLogEvent(QStringLiteral("Native: ") + ANativeFile);
    TTavloLog::WriteLogEvent(QStringLiteral("LanguageFile: ") + ALanguageFile);
    if (!QFileInfo::exists(ANativeFile))
        throw EOrskTranslationError(QStringLiteral("File not found: %1").arg(ANativeFile));
    TTavloLog::WriteLogEvent(QStringLiteral("Before load native"));
    FNativeManager.LoadFromFile(ANativeFile);
    TTavloLog::WriteLogEvent(QStringLiteral("After load native"));
    FLoaded = true;
    if (!ALanguageFile.isEmpty() && QFileInfo(ALanguageFile).isFile())
        FLanguageManager.LoadFromFile(ALanguageFile);
}

const TRTStringCategory *TOrskTranslationEngine::ActiveCategory(const QString &ACategoryName) const
{
    if (const TRTStringCategory *c = FLanguageManager.StringsCollection().FindCategory(ACategoryName))
        return c;
    return FNativeManager.StringsCollection().FindCategory(ACategoryName);
}

QString TOrskTranslationEngine::NumberedString(const QString &ACategoryName, int AIndex) const
{
    if (const TRTStringCategory *c = ActiveCategory(ACategoryName))
        if (const TRTStringProperty *s = c->FindStringByIndex(AIndex))
            return s->Value;
    if (const TRTStringCategory *native = FNativeManager.StringsCollection().FindCategory(ACategoryName))
        if (const TRTStringProperty *s = native->FindStringByIndex(AIndex))
            return s->Value;
    return NotFoundText();
}

QString TOrskTranslationEngine::MiscString(int AIndex) const
{
    return NumberedString(QStringLiteral("MiscStrings"), AIndex);
}

QString TOrskTranslationEngine::MPEGAString(int AIndex) const
{
    return NumberedString(QStringLiteral("MPEGA"), AIndex);
}

QString TOrskTranslationEngine::PropString(int AIndex) const
{
    return NumberedString(QStringLiteral("Properties"), AIndex);
}

QString TOrskTranslationEngine::FormatString(int AIndex) const
{
    return NumberedString(QStringLiteral("Formats"), AIndex);
}

int TOrskTranslationEngine::StringCount(const QString &ACategoryName) const
{
    const TRTStringCategory *c = ActiveCategory(ACategoryName);
    return c ? c->StringCount() : -1;
}

QString TOrskTranslationEngine::GetStringByIndex(const QString &ACategoryName, int AIndex) const
{
    const TRTStringCategory *c = ActiveCategory(ACategoryName);
    const TRTStringProperty *s = c ? c->StringAt(AIndex) : nullptr;
    return s ? s->Value : QString();
}

QStringList TOrskTranslationEngine::GetStrings(const QString &ACategoryName) const
{
    QStringList out;
    const int count = StringCount(ACategoryName);
    for (int i = 0; i < count; ++i)
        out << GetStringByIndex(ACategoryName, i);
    return out;
}

const TRTForm *TOrskTranslationEngine::FindForm(const QString &AFormName) const
{
    if (const TRTForm *f = FLanguageManager.FormCollection().FindForm(AFormName))
        return f;
    return FNativeManager.FormCollection().FindForm(AFormName);
}
