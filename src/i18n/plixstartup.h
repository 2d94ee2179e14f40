#pragma once
// The start-up routine shared by both programs. In this order: the journal
// opens (in the user's "Corvantis Software" folder); the global context is
// created and loads Options.dat (a proxy password found there moves into the
// system keychain); the translation engine loads the native file
// "Languages/native.xml" beside the program and the active language file;
// labeling.xsl is written from the "MP3AXSL" texts; the journal learns the
// detailed-logging flag. A command that shows no texts may leave the language
// files for their first use (TTextsMode::tmOnFirstUse): they are then parsed
// only if a text is asked for, and labeling.xsl is left as it is. Destroying it undoes this in reverse order, saving
// Options.dat first when the mode allows.
//
//   TPlixStartup startup(TPlixStartup::TSettingsMode::smReadWrite);  // GUI
//   TPlixStartup startup(TPlixStartup::TSettingsMode::smReadOnly);   // nimbal
//   PlixGlobal()->Reg()->GetInteger("MP3_CBRPreset", -1);
//   PlixGlobal()->TM()->MiscString(35);
#include <QStringList>

#include <memory>

class TOrskTranslationEngine;
class TPlixGlobal;

class TPlixStartup
{
public:
    enum class TSettingsMode {
        smReadWrite, // Options.dat is written back when the program ends
        smReadOnly   // Options.dat is only read
    };

    enum class TTextsMode {
        tmAtStart,   // the language files are parsed now
        tmOnFirstUse // parsed when a text is first asked for
    };

    // Throws EOrskTranslationError when the native file is missing ("File not
    // found: <path>") or, parsed at start, broken; nothing is left running
    // then. A broken active language file is not fatal: the native texts are
    // used and Warnings() says why. Parsed on first use, a broken file is
    // logged and TOrskTranslationEngine::LateError() says why.
    explicit TPlixStartup(TSettingsMode AMode, TTextsMode ATexts = TTextsMode::tmAtStart);
    ~TPlixStartup();
    TPlixStartup(const TPlixStartup &) = delete;
    TPlixStartup &operator=(const TPlixStartup &) = delete;

    TPlixGlobal &Global() const { return *FGlobal; }
    TOrskTranslationEngine &Engine() const { return *FEngine; }
    // Problems that did not stop start-up, for the user.
    QStringList Warnings() const { return FWarnings; }

private:
    TSettingsMode FMode;
    std::unique_ptr<TOrskTranslationEngine> FEngine;
    std::unique_ptr<TPlixGlobal> FGlobal;
    QStringList FWarnings;
};
