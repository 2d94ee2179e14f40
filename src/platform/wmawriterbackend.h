#pragma once
// The WMA encoding and writing of one file, as the loaded audio backend does
// it: what WmaWriter passes its calls on to.
#include "audiolibrary.h"

class WmaWriterBackend
{
public:
    WmaWriterBackend() = default;
    virtual ~WmaWriterBackend() = default;
    WmaWriterBackend(const WmaWriterBackend &) = delete;
    WmaWriterBackend &operator=(const WmaWriterBackend &) = delete;

    virtual PcmFormat Format() const = 0;
    // aeOK, or the error code of the failure.
    virtual int Write(const char *AData, qint64 ASize) = 0;
    virtual int Close() = 0;
};
