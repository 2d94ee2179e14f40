#pragma once
// Writes the PCM it receives into a WAV file; the RIFF and data sizes are put
// right when it stops.
#include "audioencoder.h"

#include <QFile>
#include <memory>

class WavFileEncoder : public AudioEncoder
{
public:
    // nullptr (LastError aeFileOpen) when the file cannot be created.
    static std::unique_ptr<WavFileEncoder> Start(DecodeStream *AStream, const QString &AFilename);

protected:
    bool DoWrite(const char *AData, qint64 ASize) override;
    bool DoStop() override;

private:
    WavFileEncoder(const PcmFormat &AFormat, const QString &AFilename);
    QFile FFile;
    quint64 FDataSize = 0;
};
