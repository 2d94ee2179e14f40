#pragma once
// Chapters inside a joined file: one per source that was joined, where its
// audio starts in the output (the silence after it included) and titled by its
// title tag, else by its file name without extension.
#include "audiofile/vexachapterlist.h"
#include "encodeparams.h"

#include <QList>
#include <QString>

struct TChapterSource {
    QString Filename;
    QString Title; // the title tag; empty when the source has none
};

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

// Writes the chapters of the join into AJoinedFilename. Every outcome but
// Written leaves AMessage saying why ("Chapters not written: …", text 941),
// and the journal says it too; none of them fails the join.
TChapterOutcome WriteResultChapters(const QString &AJoinedFilename, const QList<TChapterSource> &ASources,
                                    const QList<double> &AAddedSeconds, QString *AMessage = nullptr);
