#include "texts.h"

#include "core/plixglobal.h"
#include "orsktranslationengine.h"

QString Text(TMiscText AText)
{
    const TPlixGlobal *global = PlixGlobal();
    return global && global->TM() ? global->TM()->MiscString(static_cast<int>(AText))
                                  : TOrskTranslationEngine::NotFoundText();
}

QString Text(TMPEGAText AText)
{
    const TPlixGlobal *global = PlixGlobal();
    return global && global->TM() ? global->TM()->MPEGAString(static_cast<int>(AText))
                                  : TOrskTranslationEngine::NotFoundText();
}
