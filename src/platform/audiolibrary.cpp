#include "audiolibrary.h"

#include "audiobackendloader.h"

#include <atomic>

namespace {
std::atomic<bool> g_initialised{false};
thread_local int t_lastError = aeOK;
} // namespace

bool AudioLibrary::Init()
{
    // The decoders themselves are loaded with the first stream or writer
    // (AudioBackendLoader); here only whether they are there.
    g_initialised = !AudioBackendLoader::ModulePath().isEmpty();
    return g_initialised;
}

bool AudioLibrary::IsInitialised()
{
    return g_initialised;
}

int AudioLibrary::LastError()
{
    return t_lastError;
}

void AudioLibrary::SetLastError(int ACode)
{
    t_lastError = ACode;
}
