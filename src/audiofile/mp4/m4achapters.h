#pragma once
// Chapters of MP4 files, in both forms players read: a chapter track (a text
// track the sound track references by "chap") and a "chpl" atom in moov/udta.
#include "audiofile/vexachapterlist.h"

class QIODevice;
class TM4AFile;

class TM4AChapters
{
public:
    // The chapters of a loaded file: those of the first chapter track a
    // track's "chap" reference names (its samples: a 16-bit length and the
    // title), else those of its "chpl" atom; each ends where the next starts,
    // the last with the movie; cleaned (TVexaChapterListHelper::Cleaned).
    // Counts and positions from the file are checked against the bytes there;
    // a chapter whose title cannot be read is dropped. Never throws.
    static TVexaChapterList Read(QIODevice &AStream, const TM4AFile &AFile);
    // Replaces the file's chapters (both forms) by AChapters; an empty list
    // removes them. The list is cleaned against the movie's duration; the
    // first chapter starts at 0 and each lasts up to the next (the chapter
    // track cannot leave gaps), the last up to the end of the movie. The
    // chapter track (a disabled text track with a millisecond time scale)
    // follows the first sound track, which refers to it; its titles lie in a
    // media data atom of their own at the end of the file; the "chpl" atom
    // (version 1, at most 255 chapters, titles cut to 255 UTF-8 bytes) ends
    // the movie's user data. Old chapter tracks go, with a media data atom
    // that held only their samples. The audio, its chunk offsets and the
    // metadata stay right. Throws EVexaAudioFile; the file is then unchanged.
    static void Write(const QString &AFilename, const TVexaChapterList &AChapters);
};
