/*
 * Holds what all encoders share: the link to the DecodeStream that feeds them, kept on both sides
 * through SetEncoder and StreamGone, and the failed and stopped flags that guard the concrete
 * DoWrite, DoStop and DoIsAlive. It also builds the 44-byte PCM WAV header.
 */
#include "audioencoder.h"

#include "decodestream.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>

AudioEncoder::AudioEncoder(const PcmFormat &AFormat) : FFormat(AFormat) {}

AudioEncoder::~AudioEncoder()
{
    // Detaching keeps the stream from writing into an encoder that is being destroyed.
    if (FChannel)
        FChannel->SetEncoder(nullptr);
}

void AudioEncoder::Attach(DecodeStream *AStream)
{
    FChannel = AStream;
    if (AStream)
        AStream->SetEncoder(this);
}

bool AudioEncoder::SetChannel(DecodeStream *AStream)
{
    // The stream is converted before anything changes; if conversion fails, the encoder stays on
    // its old stream, and SetOutputFormat has already set aeFormat.
    if (!AStream || !AStream->SetOutputFormat(FFormat))
        return false;
    // The old stream is released first, so it stops feeding PCM into this encoder.
    if (FChannel)
        FChannel->SetEncoder(nullptr);
    Attach(AStream);
    return true;
}

void AudioEncoder::StreamGone(DecodeStream *AStream)
{
    if (FChannel == AStream)
        FChannel = nullptr;
}

AudioEncoder::State AudioEncoder::IsActive()
{
    if (FFailed || FStopped || !DoIsAlive())
        return esStopped;
    return FPaused ? esPaused : esRunning;
}

bool AudioEncoder::Write(const char *AData, qint64 ASize)
{
    // After a failure or Stop, every write fails with aeHandle and DoWrite is not reached.
    if (FFailed || FStopped) {
        AudioLibrary::SetLastError(aeHandle);
        return false;
    }
    // A size of 0 or less counts as success and is not passed on.
    if (ASize <= 0)
        return true;
    if (!DoWrite(AData, ASize)) {
        // One failed DoWrite fails the encoder for good: IsActive then says esStopped, and Stop
        // returns false.
        FFailed = true;
        AudioLibrary::SetLastError(aeUnknown);
        return false;
    }
    return true;
}

bool AudioEncoder::Stop()
{
    // A repeated Stop does not call DoStop again and returns the earlier outcome.
    if (FStopped)
        return !FFailed;
    FStopped = true;
    // The stream is detached before DoStop, so no decoded PCM arrives while the output is being
    // finished.
    if (FChannel) {
        FChannel->SetEncoder(nullptr);
        FChannel = nullptr;
    }
    const bool ok = DoStop();
    if (!ok)
        FFailed = true;
    return !FFailed;
}

void AudioEncoder::Fail(const QString &AText)
{
    FFailed = true;
    // Only the first failure's text is kept.
    if (FErrorText.isEmpty())
        FErrorText = AText;
}

QByteArray MakeWavHeader(const PcmFormat &AFormat, quint64 ADataSize)
{
    // Sizes that cannot fit with the 36 header bytes become 0xFFFFFFFF. For 10 s of 44100 Hz
    // stereo, data is 1764000 and riff is 1764036.
    const quint32 data = ADataSize > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu : static_cast<quint32>(ADataSize);
    const quint32 riff = ADataSize > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu : data + 36;
    QByteArray h(44, '\0');
    auto *p = reinterpret_cast<uchar *>(h.data());
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(riff, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    // Format tag 1 and 16 bits per sample at offset 34 match the 16-bit interleaved PCM that
    // PcmFormat describes.
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(static_cast<quint16>(AFormat.channels), p + 22);
    qToLittleEndian<quint32>(static_cast<quint32>(AFormat.rate), p + 24);
    qToLittleEndian<quint32>(static_cast<quint32>(AFormat.BytesPerSecond()), p + 28);
    qToLittleEndian<quint16>(static_cast<quint16>(AFormat.BlockAlign()), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(data, p + 40);
    return h;
}
