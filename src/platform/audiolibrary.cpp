#include "audiolibrary.h"

#include <atomic>

extern "C" {
#include <libavutil/log.h>
}

namespace {
std::atomic<bool> g_initialised{false};
thread_local int t_lastError = aeOK;
} // namespace

bool AudioLibrary::Init()
{
    // FFmpeg registers its formats itself; keep its console chatter to real errors.
    av_log_set_level(AV_LOG_ERROR);
    g_initialised = true;
    return true;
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
