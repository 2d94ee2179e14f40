/*
 * Holds two translation managers, native and language, and answers each lookup from the language
 * one first, then the native one. Loading is either immediate through LoadTranslation or deferred.
 * For a deferred load, SetFilesForFirstUse stores the paths and raises FPending. Every reader then
 * calls EnsureLoaded, which performs the load once under FLoadMutex, checking the atomic flag
 * before and after locking. Errors in a deferred load are logged and kept in FLateError instead of
 * being thrown.
 */
#include "orsktranslationengine.h"

#include "core/tavlolog.h"
#include "orsktranslationerror.h"

#include <QFileInfo>

void TOrskTranslationEngine::LoadTranslation(const QString &ANativeFile, const QString &ALanguageFile)
{
    const QMutexLocker lock(&FLoadMutex);
    // Cancels any pending first-use load, so a later reader cannot replace these texts with files
    // named earlier.
    FPending.store(false);
    FLateError.clear();
    Load(ANativeFile, ALanguageFile);
}

void TOrskTranslationEngine::SetFilesForFirstUse(const QString &ANativeFile, const QString &ALanguageFile)
{
    const QMutexLocker lock(&FLoadMutex);
    FLoaded = false;
    FNativeManager.Clear();
    FLanguageManager.Clear();
    FLateError.clear();
    // This is checked after clearing, so a throw leaves both managers empty.
    if (!QFileInfo::exists(ANativeFile))
        throw EOrskTranslationError(QStringLiteral("File not found: %1").arg(ANativeFile));
    FPendingNative = ANativeFile;
    FPendingLanguage = ALanguageFile;
    // The release store pairs with the acquire in EnsureLoaded: a reader that sees true also sees
    // the stored paths.
    FPending.store(true, std::memory_order_release);
}

void TOrskTranslationEngine::EnsureLoaded() const
{
    // Fast path that skips the mutex once loading has run or when nothing was named.
    if (!FPending.load(std::memory_order_acquire))
        return;
    const QMutexLocker lock(&FLoadMutex);
    // Checked again under the lock, because another thread may have finished the load while this
    // one waited.
    if (!FPending.load(std::memory_order_relaxed))
        return;
    // The texts are this object's state even where the callers see it as const.
    auto *self = const_cast<TOrskTranslationEngine *>(this);
    try {
        self->Load(FPendingNative, FPendingLanguage);
    } catch (const EOrskTranslationError &e) {
        self->FLateError = e.Message();
        TTavloLog::WriteLogEvent(e.Message(), TLogEventLevel::lelError);
    }
    // The flag is cleared after a failure as well, so a broken file is tried only once.
    FPending.store(false, std::memory_order_release);
}

QString TOrskTranslationEngine::LateError() const
{
    const QMutexLocker lock(&FLoadMutex);
    return FLateError;
}

void TOrskTranslationEngine::Load(const QString &ANativeFile, const QString &ALanguageFile)
{
    // Cleared first, so a failing load leaves FLoaded false and never mixes old texts with new
    // ones.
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
    // Set before the language file loads, so a throw from the language file still leaves the
    // native texts usable and Loaded() true.
    FLoaded = true;
    // A language file that is named but does not exist is skipped without an error.
    if (!ALanguageFile.isEmpty() && QFileInfo(ALanguageFile).isFile())
        FLanguageManager.LoadFromFile(ALanguageFile);
}

const TRTStringCategory *TOrskTranslationEngine::ActiveCategory(const QString &ACategoryName) const
{
    EnsureLoaded();
    if (const TRTStringCategory *c = FLanguageManager.StringsCollection().FindCategory(ACategoryName))
        return c;
    return FNativeManager.StringsCollection().FindCategory(ACategoryName);
}

QString TOrskTranslationEngine::NumberedString(const QString &ACategoryName, int AIndex) const
{
    EnsureLoaded();
    // The native lookup below covers a language file that has the category but not this index.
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
    // -1 when neither file has the category, which makes GetStrings return an empty list.
    return c ? c->StringCount() : -1;
}

QString TOrskTranslationEngine::GetStringByIndex(const QString &ACategoryName, int AIndex) const
{
    // Positions are counted in the same category that StringCount measured, so GetStrings never
    // mixes the two files within a category.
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
    EnsureLoaded();
    // A form in the language file replaces the native form entirely; the two are not merged.
    if (const TRTForm *f = FLanguageManager.FormCollection().FindForm(AFormName))
        return f;
    return FNativeManager.FormCollection().FindForm(AFormName);
}
