/*
 * Loads the audio backend module under a fixed name and keeps one backend for the program.
 */
#include "audiobackendloader.h"

#include "audiobackend.h"
#include "core/moduleloader.h"

namespace {
QString moduleName()
{
    return QStringLiteral("nimbal_ffmpeg");
}
} // namespace

QString AudioBackendLoader::ModulePath()
{
    return TModuleLoader::ModulePath(moduleName());
}

AudioBackend *AudioBackendLoader::Backend()
{
    // Loaded once for the whole program.
    static AudioBackend *const backend = TModuleLoader::Create<AudioBackend>(moduleName(), NIMBAL_AUDIO_BACKEND_ENTRY);
    // The static is set once, even under concurrent calls; a nullptr from a failed load is kept,
    // so later calls do not retry.
    return backend;
}
