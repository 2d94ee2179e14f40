/*
 * Builds the shared program context in a fixed order and tears it down in reverse: the journal,
 * cleanup of stale work files, the engine and the global settings, the language texts, then the
 * detailed-logging flag. If a step fails after the journal opens, what was built is released and
 * the journal is closed before the exception goes on.
 */
#include "plixstartup.h"

#include "core/plixglobal.h"
#include "core/plixsession.h"
#include "core/proxypasswordstore.h"
#include "core/tavlolog.h"
#include "orsktranslationengine.h"
#include "orsktranslationerror.h"

#include <QFileInfo>

TPlixStartup::TPlixStartup(TSettingsMode AMode, TTextsMode ATexts) : FMode(AMode)
{
    TTavloLog::Open(TPlixGlobal::GetUserBasePath(true));
    // Working files of runs that were killed or crashed.
    if (const int removed = TPlixGlobal::RemoveStaleWorkFiles(); removed > 0)
        TTavloLog::WriteLogEvent(QStringLiteral("Removed %1 working files of ended runs").arg(removed));
    // A constructor that throws runs no destructor, so the catch-all below must release the
    // global, the engine and the journal itself.
    try {
        FEngine = std::make_unique<TOrskTranslationEngine>();
        FGlobal = std::make_unique<TPlixGlobal>();
        FGlobal->LoadSettings();
        // Earlier versions kept the proxy password in Options.dat.
        TProxyPasswordStore::MoveFromSettings(*FGlobal->Reg());
        FGlobal->SetTM(FEngine.get());

        const QString nativeFile = TPlixGlobal::GetLanguagePath() + QStringLiteral("native.xml");
        const QString languageFile = FGlobal->ActiveLanguage();
        if (ATexts == TTextsMode::tmOnFirstUse) {
            FEngine->SetFilesForFirstUse(nativeFile, languageFile);
        } else {
            try {
                FEngine->LoadTranslation(nativeFile, languageFile);
            } catch (const EOrskTranslationError &e) {
                // Loaded() is false when the native file itself failed, and that is fatal;
                // otherwise only the active language file failed, and start-up goes on with a
                // warning.
                if (!FEngine->Loaded())
                    throw;
                FWarnings << e.Message();
                TTavloLog::WriteLogEvent(e.Message(), TLogEventLevel::lelError);
            }
            if (!FGlobal->CreateMP3ALabelingFile(FEngine->GetStrings(QStringLiteral("MP3AXSL"))))
                TTavloLog::WriteLogEvent(QStringLiteral("Could not write ") + TPlixGlobal::GetTemplatePath() +
                                             QStringLiteral("labeling.xsl"),
                                         TLogEventLevel::lelWarning);
        }
        TTavloLog::SetDetailedLogging(FGlobal->Session()->DetailedLogging());
    } catch (...) {
        FGlobal.reset();
        FEngine.reset();
        TTavloLog::Close();
        throw;
    }
}

// Settings are saved before anything is released, and the global goes before the engine it was
// handed through SetTM.
TPlixStartup::~TPlixStartup()
{
    if (FMode == TSettingsMode::smReadWrite)
        FGlobal->SaveSettings();
    FGlobal.reset();
    FEngine.reset();
    TTavloLog::Close();
}
