#pragma once
// The part of the audio layer that links the decoding libraries. It lives in
// a module of its own that is loaded on first use (AudioBackendLoader), so
// that programs and commands that decode nothing never load those libraries.
#include "decoderbackend.h"
#include "wmawriterbackend.h"

#include <QList>
#include <QString>

#include <memory>

class AudioBackend
{
public:
    AudioBackend() = default;
    virtual ~AudioBackend() = default;
    AudioBackend(const AudioBackend &) = delete;
    AudioBackend &operator=(const AudioBackend &) = delete;

    // A decoder for a plain, readable file; nullptr with AError set on failure.
    virtual std::unique_ptr<DecoderBackend> OpenDecoder(const QString &AFilename, int &AError) = 0;
    // A constant-bitrate WMA writer; nullptr with AError set on failure.
    virtual std::unique_ptr<WmaWriterBackend> OpenWmaWriter(int ARate, int AChannels, int ABitrate,
                                                            const QString &AFilename, int &AError) = 0;
    // The constant bitrates (bit/s) the WMA encoder accepts, ascending.
    virtual QList<int> WmaRates(int ARate, int AChannels) = 0;
};

// The module's one exported function: its backend, which lives as long as the program.
extern "C" {
using AudioBackendEntry = AudioBackend *(*)();
}
#define NIMBAL_AUDIO_BACKEND_ENTRY "NimbalAudioBackend"
