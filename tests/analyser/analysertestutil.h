#pragma once
// Shared set-up of the analyser tests: an isolated home, the program's texts,
// and MPEG files put together from frames.
#include "../audiofile/audiofixtures.h"
#include "../core/isolatedhome.h"
#include "testsupport.h"

#include "i18n/plixstartup.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace analysertest {

// The start-up routine (texts, labeling.xsl, session), once per test binary.
inline void EnsureStartup()
{
    static std::unique_ptr<TPlixStartup> startup;
    if (!startup)
        startup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadOnly);
}

// MPEG 1 Layer III 44.1 kHz joint stereo frames, by bitrate index.
inline fixtures::FrameSpec Spec(int ABitrateIndex = 9, bool APadding = false)
{
    fixtures::FrameSpec s;
    s.bitrateIndex = ABitrateIndex;
    s.padding = APadding;
    return s;
}

// ACount frames of one bitrate with a body that never looks like a header.
inline QByteArray Frames(int ACount, int ABitrateIndex = 9)
{
    QByteArray data;
    for (int i = 0; i < ACount; ++i)
        data += fixtures::frame(Spec(ABitrateIndex), 0x55);
    return data;
}

} // namespace analysertest
