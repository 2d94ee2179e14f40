#pragma once
// Chapters of an audio file: where each part starts and ends, in milliseconds
// from the start of the audio, and its title. The same list is read from and
// written to every format that keeps chapters (ID3v2 CHAP/CTOC frames, Vorbis
// comments, MP4 chapter tracks and "chpl" atoms, ASF markers).
#include <QList>
#include <QString>

struct TVexaChapter {
    qint64 Start = 0; // milliseconds
    qint64 End = 0;   // milliseconds, not before Start
    QString Title;

    bool operator==(const TVexaChapter &) const = default;
};

using TVexaChapterList = QList<TVexaChapter>;

class TVexaChapterListHelper
{
public:
    // What a reader keeps of the chapters it found, in their order: a chapter
    // whose times are negative, whose end lies before its start or whose start
    // lies before the start of the chapter kept before it is dropped, and so is
    // one that starts after ADuration when that is known (above 0). The rest
    // are kept as they are.
    static TVexaChapterList Cleaned(const TVexaChapterList &AChapters, qint64 ADuration = 0);
    // "HH:MM:SS.mmm" (hours as many digits as they need, at least two).
    static QString TimeText(qint64 AMilliseconds);
    // The reverse of TimeText; also "MM:SS.mmm", "HH:MM:SS" and fewer than
    // three fraction digits. -1 for a text that is none of these.
    static qint64 ParseTime(const QString &AText);
};
