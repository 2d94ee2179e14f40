#pragma once
// Chapters of ASF (WMA) files: the markers of the header's Marker object.
#include "audiofile/vexachapterlist.h"

class QIODevice;

class TASFMarkers
{
public:
    // The markers of the file in AStream as chapters (each ends where the next
    // starts, the last at ADuration), cleaned. Never throws.
    static TVexaChapterList Read(QIODevice &AStream, qint64 ADuration);
    // Replaces the file's markers by AChapters; an empty list removes them.
    // Throws EVexaAudioFile; the file is then unchanged.
    static void Write(const QString &AFilename, const TVexaChapterList &AChapters);
};
