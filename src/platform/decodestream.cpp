/*
 * Wraps a backend decoder for one source file and passes each decoded block to an attached encoder
 * as it is read. Open checks, in order, initialisation, the file and the loaded backend, and each
 * failure sets LastError. The encoder pointer is set by AudioEncoder, and the stream's destructor
 * tells the encoder so it drops its pointer.
 */
#include "decodestream.h"

#include "audiobackend.h"
#include "audiobackendloader.h"
#include "audioencoder.h"

#include <QFileInfo>

#include <cstring>

struct DecodeStream::Private {
    // The decoder is owned here; the encoder is not.
    std::unique_ptr<DecoderBackend> decoder;
    AudioEncoder *encoder = nullptr;
};

DecodeStream::DecodeStream() : d(std::make_unique<Private>()) {}

DecodeStream::~DecodeStream()
{
    if (d->encoder)
        d->encoder->StreamGone(this);
}

std::unique_ptr<DecodeStream> DecodeStream::Open(const QString &AFilename)
{
    if (!AudioLibrary::IsInitialised()) {
        AudioLibrary::SetLastError(aeInit);
        return nullptr;
    }
    const QFileInfo info(AFilename);
    if (!info.isFile() || !info.isReadable()) { // no folders, FIFOs or devices
        AudioLibrary::SetLastError(aeFileOpen);
        return nullptr;
    }
    // The decoders are loaded with the first stream.
    AudioBackend *backend = AudioBackendLoader::Backend();
    if (!backend) {
        AudioLibrary::SetLastError(aeInit);
        return nullptr;
    }
    // The backend's code becomes LastError whether or not a decoder comes back.
    int error = aeUnknown;
    std::unique_ptr<DecoderBackend> decoder = backend->OpenDecoder(AFilename, error);
    AudioLibrary::SetLastError(error);
    if (!decoder)
        return nullptr;
    std::unique_ptr<DecodeStream> s(new DecodeStream);
    s->d->decoder = std::move(decoder);
    return s;
}

PcmFormat DecodeStream::SourceFormat() const
{
    // Only Open sets the decoder, so these calls need a stream made by Open.
    return d->decoder->SourceFormat();
}

PcmFormat DecodeStream::Format() const
{
    return d->decoder->Format();
}

bool DecodeStream::SetOutputFormat(const PcmFormat &AFormat)
{
    const bool set = d->decoder->SetOutputFormat(AFormat);
    if (!set)
        AudioLibrary::SetLastError(aeFormat);
    return set;
}

qint64 DecodeStream::Length() const
{
    return d->decoder->Length();
}

qint64 DecodeStream::Position() const
{
    return d->decoder->Position();
}

bool DecodeStream::IsActive() const
{
    return d->decoder->IsActive();
}

qint64 DecodeStream::Read(char *ABuffer, qint64 AMax)
{
    const qint64 n = d->decoder->Read(ABuffer, AMax);
    // A paused encoder skips these bytes, and they are not kept for later. A failed Write is not
    // reported here: the encoder marks itself failed, and the read still returns n.
    if (n > 0 && d->encoder && !d->encoder->IsPaused())
        d->encoder->Write(ABuffer, n);
    return n;
}

double DecodeStream::BytesToSeconds(qint64 ABytes) const
{
    const qint64 bps = Format().BytesPerSecond();
    // For 44100 Hz stereo (176400 B/s), 352800 bytes give 2.0 s; a format with 0 bytes per second
    // gives 0.
    return bps > 0 ? static_cast<double>(ABytes) / static_cast<double>(bps) : 0.0;
}

AudioEncoder *DecodeStream::Encoder() const
{
    return d->encoder;
}

void DecodeStream::SetEncoder(AudioEncoder *AEncoder)
{
    // AudioEncoder calls this to keep both sides of the link the same.
    d->encoder = AEncoder;
}
