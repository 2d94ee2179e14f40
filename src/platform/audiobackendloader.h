#pragma once
// Finds and loads the audio backend module once, on first use, from the
// program's folder (or the library folder of an installed program).
#include <QString>

class AudioBackend;

class AudioBackendLoader
{
public:
    // The backend; nullptr when the module cannot be loaded. Thread-safe.
    static AudioBackend *Backend();
    // The module's file where it would be loaded from, or empty when it is not there.
    static QString ModulePath();
};
