/*
 * Passes WMA writing on to the writer that the loaded audio backend opens, turning each backend
 * error code into AudioLibrary's last error and a false or null result. Open checks three things
 * in order: that the library is initialised with a backend, that constant bitrate was asked for,
 * and that there are one or two channels. Only then does it ask the backend for a writer. Format,
 * Write and Close then go to the backend writer kept in Private.
 */
#include "wmawriter.h"

#include "audiobackend.h"
#include "audiobackendloader.h"

struct WmaWriter::Private {
    std::unique_ptr<WmaWriterBackend> writer;
};

WmaWriter::WmaWriter() : d(std::make_unique<Private>()) {}
WmaWriter::~WmaWriter() = default;

QList<int> WmaWriter::GetRates(int ARate, int AChannels, bool AVBR)
{
    AudioBackend *backend = AudioBackendLoader::Backend();
    // VBR gives an empty list, and so does a missing backend; CBR rates come from the backend.
    if (AVBR || !backend)
        return {};
    return backend->WmaRates(ARate, AChannels);
}

std::unique_ptr<WmaWriter> WmaWriter::Open(int ARate, int AChannels, bool ACBR, int ABitrateOrQuality,
                                           const QString &AFilename)
{
    AudioBackend *backend = AudioLibrary::IsInitialised() ? AudioBackendLoader::Backend() : nullptr;
    if (!backend) {
        AudioLibrary::SetLastError(aeInit);
        return nullptr;
    }
    if (!ACBR) {
        AudioLibrary::SetLastError(aeFormat);
        return nullptr;
    }
    if (AChannels < 1 || AChannels > 2) {
        AudioLibrary::SetLastError(aeSpeaker);
        return nullptr;
    }
    // If the backend returns no writer without setting error, aeUnknown is what gets reported.
    int error = aeUnknown;
    std::unique_ptr<WmaWriterBackend> writer =
        backend->OpenWmaWriter(ARate, AChannels, ABitrateOrQuality, AFilename, error);
    if (!writer) {
        AudioLibrary::SetLastError(error);
        return nullptr;
    }
    // Plain new because the constructor is private, which make_unique cannot reach.
    std::unique_ptr<WmaWriter> w(new WmaWriter);
    w->d->writer = std::move(writer);
    return w;
}

PcmFormat WmaWriter::Format() const
{
    return d->writer->Format();
}

bool WmaWriter::Write(const char *AData, qint64 ASize)
{
    const int error = d->writer->Write(AData, ASize);
    if (error != aeOK)
        AudioLibrary::SetLastError(error);
    return error == aeOK;
}

bool WmaWriter::Close()
{
    const int error = d->writer->Close();
    if (error != aeOK)
        AudioLibrary::SetLastError(error);
    return error == aeOK;
}
