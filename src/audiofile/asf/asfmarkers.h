#pragma once
// Chapters of ASF (WMA) files: the markers of the header's Marker object.
#include "audiofile/vexachapterlist.h"

class QIODevice;

class TASFMarkers
{
public:
    // The markers of the file in AStream as chapters (each ends where the next
    // starts, the last at the end of the audio: from the File Properties
    // object, else ADuration), cleaned. A marker's presentation time counts
    // the preroll, which is taken off. Markers that run past the object are
    // dropped. Never throws.
    static TVexaChapterList Read(QIODevice &AStream, qint64 ADuration);
    // Replaces the file's markers by AChapters (cleaned against the duration);
    // an empty list removes the Marker object. Each marker names the data
    // packet that plays at its time, where all packets have one size. The
    // header is written anew (TASFAttributeStore), the data object and the
    // index behind it stay as they are. Throws EVexaAudioFile; the file is
    // then unchanged.
    static void Write(const QString &AFilename, const TVexaChapterList &AChapters);
};
