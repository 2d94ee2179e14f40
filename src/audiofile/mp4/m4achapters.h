#pragma once
// Chapters of MP4 files, in both forms players read: a chapter track (a text
// track the sound track references by "chap") and a "chpl" atom in moov/udta.
#include "audiofile/vexachapterlist.h"

class QIODevice;
class TM4AFile;

class TM4AChapters
{
public:
    // The chapters of a loaded file: those of its chapter track, else those
    // of its "chpl" atom; cleaned (TVexaChapterListHelper::Cleaned). Never throws.
    static TVexaChapterList Read(QIODevice &AStream, const TM4AFile &AFile);
    // Replaces the file's chapters (both forms) by AChapters; an empty list
    // removes them. The audio and every chunk offset stay right. Throws
    // EVexaAudioFile; the file is then unchanged.
    static void Write(const QString &AFilename, const TVexaChapterList &AChapters);
};
