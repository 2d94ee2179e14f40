/*
 * Writes the stream's PCM to a WAV file. Start writes a 44-byte header with size 0, DoWrite
 * appends data and counts its bytes, and DoStop pads to an even size and then rewrites the header
 * with the real data size.
 */
#include "wavfileencoder.h"

#include "decodestream.h"

#include "core/fileguards.h"

WavFileEncoder::WavFileEncoder(const PcmFormat &AFormat, const QString &AFilename)
    : AudioEncoder(AFormat), FFile(AFilename)
{
}

std::unique_ptr<WavFileEncoder> WavFileEncoder::Start(DecodeStream *AStream, const QString &AFilename)
{
    if (!AStream || !AStream->Format().IsValid()) {
        AudioLibrary::SetLastError(aeHandle);
        return nullptr;
    }
    std::unique_ptr<WavFileEncoder> e(new WavFileEncoder(AStream->Format(), AFilename));
    // Truncate keeps a longer old file from leaving stale bytes after the new data.
    if (!e->FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        e->FFile.write(MakeWavHeader(e->Format(), 0)) != 44) {
        AudioLibrary::SetLastError(aeFileOpen);
        return nullptr;
    }
    e->Attach(AStream);
    return e;
}

bool WavFileEncoder::DoWrite(const char *AData, qint64 ASize)
{
    QString reason;
    if (!FileGuards::WriteAll(FFile, AData, ASize, &reason)) {
        Fail(QStringLiteral("Could not write %1: %2").arg(FFile.fileName(), reason));
        return false;
    }
    FDataSize += static_cast<quint64>(ASize);
    return true;
}

bool WavFileEncoder::DoStop()
{
    bool ok = FFile.isOpen();
    // With 1001 data bytes one zero byte is appended, while the header still states 1001.
    if (ok && FDataSize & 1) // chunks are padded to even sizes
        ok = FFile.write("\0", 1) == 1;
    ok = ok && FFile.seek(0) && FFile.write(MakeWavHeader(Format(), FDataSize)) == 44 && FFile.flush();
    if (!ok)
        Fail(QStringLiteral("Could not complete %1: %2").arg(FFile.fileName(), FileGuards::DeviceErrorText(FFile)));
    // The file is closed whether or not completion succeeded.
    FFile.close();
    return ok;
}
