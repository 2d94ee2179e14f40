/*
 * Serves reads from a readable source through one window of at most kBlockSize bytes, refilled
 * from the source only when the read position leaves it.
 */
#include "bufferedfilereader.h"

#include <algorithm>
#include <cstring>

TBufferedFileReader::TBufferedFileReader(QIODevice &ASource) : FSource(ASource) {}

bool TBufferedFileReader::open(OpenMode AMode)
{
    if ((AMode & WriteOnly) || !FSource.isReadable())
        return false;
    FWindow.clear();
    FWindowStart = 0;
    FSize = FSource.size();
    return QIODevice::open(ReadOnly | Unbuffered);
}

qint64 TBufferedFileReader::readData(char *AData, qint64 AMaxSize)
{
    qint64 done = 0;
    qint64 at = pos();
    while (done < AMaxSize) {
        // Outside the window, this seeks the source there and reads a fresh block; a failed seek
        // or empty block returns the bytes copied so far.
        if (at < FWindowStart || at >= FWindowStart + FWindow.size()) {
            if (!FSource.seek(at))
                break;
            FWindow = FSource.read(kBlockSize);
            FWindowStart = at;
            if (FWindow.isEmpty())
                break;
        }
        const qint64 offset = at - FWindowStart;
        const qint64 count = std::min(AMaxSize - done, qint64(FWindow.size()) - offset);
        std::memcpy(AData + done, FWindow.constData() + offset, static_cast<size_t>(count));
        done += count;
        at += count;
    }
    return done;
}
