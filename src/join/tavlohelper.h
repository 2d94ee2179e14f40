#pragma once
// The tag panel's values and their prefill from the listed files.
#include "mainlistentry.h"

#include <QList>
#include <QString>

enum TWeightenedField { wfUndefined = 0, wfAlbum = 1, wfGenre = 2, wfYear = 3 };

// What the tag panel holds when a join's follow-up steps run.
struct TResultTagValues {
    QString Title;
    QString Artist;
    QString Album;
    QString Genre; // for the CUE sheet only; not written as a tag
    QString Comment;
    int Year = -1;  // > 0: written
    int Track = -1; // >= 0: written

    // Whether any value would be written as a tag (the genre is not).
    bool HasTagValue() const
    {
        return !Title.isEmpty() || !Artist.isEmpty() || !Album.isEmpty() || !Comment.isEmpty() || Year > 0 ||
               Track >= 0;
    }
};

class TTavloHelper
{
public:
    // The Album (wfAlbum) or Genre (wfGenre) text met most often among the rows,
    // when it occurs at least twice; else empty. Among equally frequent texts the
    // one met first wins.
    static QString GetWeightenedString(const QList<TMainListEntry> &AVST, TWeightenedField AType);
    // The same over the rows' Year (wfYear); -1 when no year occurs twice.
    static int GetWeightenedInteger(const QList<TMainListEntry> &AVST, TWeightenedField AType);
    // Fills the empty album and genre and a year of 0 or less from the rows;
    // what was typed stays.
    static void PrefillTagValues(const QList<TMainListEntry> &AVST, TResultTagValues &AValues);
};
