/*
 * Maps each named text enum to the matching accessor of the active translation engine, passing the
 * enum's value as the entry number.
 */
#include "texts.h"

#include "core/plixglobal.h"
#include "orsktranslationengine.h"

namespace {

// Entry AIndex of the active language's category, through the engine's accessor.
QString Numbered(QString (TOrskTranslationEngine::*AAccessor)(int) const, int AIndex)
{
    // With no global context or no engine, the result is the not-found text instead of a failure.
    // For example, Text(TMiscText::FilesJoined) asks MiscString(36).
    const TPlixGlobal *global = PlixGlobal();
    return global && global->TM() ? (global->TM()->*AAccessor)(AIndex) : TOrskTranslationEngine::NotFoundText();
}

} // namespace

QString Text(TMiscText AText)
{
    return Numbered(&TOrskTranslationEngine::MiscString, static_cast<int>(AText));
}

QString Text(TFormatText AText)
{
    return Numbered(&TOrskTranslationEngine::FormatString, static_cast<int>(AText));
}

QString Text(TMPEGAText AText)
{
    return Numbered(&TOrskTranslationEngine::MPEGAString, static_cast<int>(AText));
}

QString Text(TPropText AText)
{
    return Numbered(&TOrskTranslationEngine::PropString, static_cast<int>(AText));
}
