#pragma once
// An encoder attached to a decoding stream: the PCM the stream decodes goes
// into it until it is moved to the next stream, so one encoder (and one output
// file) serves a whole join. Write() adds PCM of its own, such as silence.
#include "audiolibrary.h"

#include <QString>
#include <functional>

class DecodeStream;

class AudioEncoder
{
public:
    enum State { esStopped = 0, esRunning = 1, esPaused = 3 };

    virtual ~AudioEncoder();
    AudioEncoder(const AudioEncoder &) = delete;
    AudioEncoder &operator=(const AudioEncoder &) = delete;

    // The PCM format the encoder takes: the format of the stream it started on.
    PcmFormat Format() const { return FFormat; }

    // Moves the encoder to another stream, which is converted to the encoder's
    // format. False (and LastError) when the stream can no longer be converted.
    bool SetChannel(DecodeStream *AStream);
    DecodeStream *Channel() const { return FChannel; }
    void SetPaused(bool APaused) { FPaused = APaused; }
    bool IsPaused() const { return FPaused; }

    // esStopped once the encoder has failed or ended, else running or paused.
    State IsActive();
    // Passes PCM in the encoder's format on; false when the encoder has failed.
    bool Write(const char *AData, qint64 ASize);
    // Ends the output: closes the input and waits until the output is complete.
    // False when the encoder failed at any point (ErrorText() says why).
    bool Stop();
    QString ErrorText() const { return FErrorText; }

    // Called by a stream that is freed while attached.
    void StreamGone(DecodeStream *AStream);
    // Asked (from this thread) while a write waits for a slow encoder: true
    // gives the write up, so a stopped job never hangs on an encoder that
    // takes no more input.
    void SetAbortCheck(std::function<bool()> ACheck) { FAbortCheck = std::move(ACheck); }
    bool AbortRequested() const { return FAbortCheck && FAbortCheck(); }

protected:
    explicit AudioEncoder(const PcmFormat &AFormat);
    // Attaches to the first stream (in the constructor of a concrete encoder).
    void Attach(DecodeStream *AStream);
    virtual bool DoWrite(const char *AData, qint64 ASize) = 0;
    virtual bool DoStop() = 0;
    // Whether the encoder still works (a child process still runs).
    virtual bool DoIsAlive() { return true; }
    void Fail(const QString &AText);

private:
    PcmFormat FFormat;
    DecodeStream *FChannel = nullptr;
    bool FPaused = false;
    bool FFailed = false;
    bool FStopped = false;
    QString FErrorText;
    std::function<bool()> FAbortCheck;
};

// The canonical 44-byte WAV header for PCM; sizes of 0xFFFFFFFF say "unknown"
// (for an encoder reading standard input).
QByteArray MakeWavHeader(const PcmFormat &AFormat, quint64 ADataSize);
