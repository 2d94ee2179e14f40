#pragma once
// Chapters inside a joined file: one per source that was joined, where its
// audio starts in the output (the silence after it included) and titled by its
// title tag, else by its file name without extension.
#include "audiofile/vexachapterlist.h"
#include "encodeparams.h"
#include "mainlistentry.h"
#include "tavlohelper.h"

#include <QList>
#include <QString>

struct TChapterSource {
    QString Filename;
    QString Title; // the title tag; empty when the source has none
};

// The chapter sources of the list's rows, in order.
QList<TChapterSource> ChapterSources(const QList<TMainListEntry> &ARows);

// Whether joined files of the output format keep chapters that players read.
bool ModeTakesChapters(TEncoderMode AMode);

// The chapters of a finished join. AAddedSeconds holds, per source, what it
// really added to the output (0 for a source that failed or was listed
// before); without one entry per source there are none. Times are rounded to
// the nearest millisecond, so each chapter ends exactly where the next starts.
TVexaChapterList JoinChapters(const QList<TChapterSource> &ASources, const QList<double> &AAddedSeconds);

enum class TChapterOutcome {
    Written,      // the file holds the chapters
    NotSupported, // the output format keeps no chapters
    Failed,       // writing failed; the file is as it was
    Nothing       // no source added audio
};

// Room for the ID3v2 tag that the tag values and, with AWithChapters, one
// chapter per source make, written after a join into the room it kept
// (JoinCommand::ResultTagRoom): a generous estimate with 4 KiB to spare, so
// that the tags and chapters go in without the audio being copied again; 0
// when nothing is to be written.
int ResultTagRoom(const TResultTagValues &AValues, const QList<TChapterSource> &ASources, bool AWithChapters);

// Writes the chapters of the join into AJoinedFilename; an MP3 result's go
// into the room the join kept for them when they fit. Every outcome but
// Written leaves AMessage saying why ("Chapters not written: …", text 941),
// and the journal says it too; none of them fails the join.
TChapterOutcome WriteResultChapters(const QString &AJoinedFilename, const QList<TChapterSource> &ASources,
                                    const QList<double> &AAddedSeconds, QString *AMessage = nullptr);
