#pragma once
// The one global context object: folders, unique temporary names and the
// program's location. Created once at start-up (see Startup) and reached
// everywhere through PlixGlobal().
#include <QString>

class TOrskTranslationEngine;

class TPlixGlobal
{
public:
    TPlixGlobal();
    ~TPlixGlobal();
    TPlixGlobal(const TPlixGlobal &) = delete;
    TPlixGlobal &operator=(const TPlixGlobal &) = delete;

    // Folder of the running program, with a trailing separator.
    static QString GetProgramPath();
    // Program folder + "Encoders/": the encoders and gain tools.
    static QString GetEncoderPaths();
    // Program folder + "Languages/".
    static QString GetLanguagePath();
    // A private, per-user temporary folder (mode 0700), created when missing; trailing separator.
    static QString GetTempPath();
    // A new identifier in braces form: {8-4-4-4-12}, upper-case hexadecimal.
    static QString GetNewGUID();

    // The translation engine; owned by whoever starts the program up (core
    // knows it only by name, so that the language layer can build on core).
    TOrskTranslationEngine *TM() const { return FTM; }
    void SetTM(TOrskTranslationEngine *ATM) { FTM = ATM; }

private:
    TOrskTranslationEngine *FTM = nullptr;
};

// The instance created at start-up; nullptr before.
TPlixGlobal *PlixGlobal();
