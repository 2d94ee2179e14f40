#pragma once
// The ID3v2 property getter: answers the facade's questions from the ID3v2
// model (Part 3.3, algorithm 7; which frame each property reads is Part 3.13).
// This issue provides the skeleton and the frame look-ups of algorithm 7; the
// getters that follow the table of Part 3.13 build on them.
#include "audiofile/vexaaudiofileabstractpropertygetter.h"

class TID3v2TagIterator;

class TVexaAudioFileID3v2PropertyGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    explicit TVexaAudioFileID3v2PropertyGetter(TID3v2TagIterator *AIterator);

    QString GetArtist() const override { return TextFrame("TPE1"); }
    QString GetTitle() const override { return TextFrame("TIT2"); }
    QString GetAlbum() const override { return TextFrame("TALB"); }

    // Algorithm 7: the content of the first text frame with that ID.
    QString TextFrame(const QByteArray &AID) const;
    // The content of the first user text frame with that description.
    QString UserText(const QString &ADescription) const;
    // The content of the first comment with that description.
    QString CommentText(const QString &ADescription) const;
    // The URL of the first URL frame with that ID.
    QString URLFrame(const QByteArray &AID) const;
    // The text of the first lyrics frame.
    QString FirstLyrics() const;
    // The rating of the first popularimeter frame (0 when none).
    qint32 FirstRating() const;

protected:
    TID3v2TagIterator *FID3v2Iterator = nullptr;
};
