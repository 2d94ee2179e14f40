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
    // FFmpeg registers its formats itself. Its messages about damaged input would
    // only clutter the console: every failure reaches the user as an error code.
    av_log_set_level(AV_LOG_FATAL);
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
