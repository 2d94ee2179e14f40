#pragma once
// The decoding of one source, as the loaded audio backend does it: what
// DecodeStream passes its calls on to.
#include "audiolibrary.h"

class DecoderBackend
{
public:
    DecoderBackend() = default;
    virtual ~DecoderBackend() = default;
    DecoderBackend(const DecoderBackend &) = delete;
    DecoderBackend &operator=(const DecoderBackend &) = delete;

    virtual PcmFormat SourceFormat() const = 0;
    virtual PcmFormat Format() const = 0;
    // False when the format is not supported or can no longer change (after the first read).
    virtual bool SetOutputFormat(const PcmFormat &AFormat) = 0;
    virtual qint64 Length() const = 0;
    virtual qint64 Position() const = 0;
    virtual bool IsActive() const = 0;
    virtual qint64 Read(char *ABuffer, qint64 AMax) = 0;
};
