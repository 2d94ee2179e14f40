#pragma once
// Finds and loads one of our modules (the parts that link large libraries:
// decoding, the network, the keychain) once, on first use, from the program's
// folder or the library folder of an installed program. A module is never
// unloaded.
#include <QString>

class TModuleLoader
{
public:
    // Where the module AName ("nimbal_ffmpeg") would be loaded from, or empty
    // when it is not there.
    static QString ModulePath(const QString &AName);
    // The module's exported function AEntry; nullptr, with a warning, when the
    // module or the function cannot be loaded. Thread-safe.
    static QFunctionPointer Resolve(const QString &AName, const char *AEntry);
    // What the module's entry AEntry, a function taking nothing, gives: a
    // T made or kept by the module; nullptr when it cannot be loaded.
    template <class T>
    static T *Create(const QString &AName, const char *AEntry)
    {
        const auto entry = reinterpret_cast<T *(*)()>(Resolve(AName, AEntry));
        return entry ? entry() : nullptr;
    }
};
