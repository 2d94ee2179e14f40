#pragma once
// CUE sheets beside joined files: the joined file once, and one track per
// source with the time its audio starts.
#include <QList>
#include <QString>

struct TCueItem {
    QString Title;
    QString Performer;
    double Length = 0; // seconds
};

class TCueCreator
{
public:
    // The sheet's lines (each ended by CR LF when written).
    static QStringList CueLines(const QString &APerformer, const QString &ATitle, const QString &AGenre,
                                const QString &ASourceFilename, int AYear, int ASilence, const QList<TCueItem> &AList,
                                const QString &ACreateApp);
    // Writes the sheet to AFilename through a temporary file and a rename;
    // false (and the reason) when it could not be written.
    static bool CreateCueFile(const QString &AFilename, const QString &APerformer, const QString &ATitle,
                              const QString &AGenre, const QString &ASourceFilename, int AYear, int ASilence,
                              const QList<TCueItem> &AList, const QString &ACreateApp, QString *AError = nullptr);
};

// One row of the join list as the CUE sheet needs it.
struct TCueRow {
    QString Title;
    QString Artist;
    double PlayLength = 0; // the decoded length; 0 when unknown
};

// The CUE sheet of a finished join: beside AJoinedFilename with the extension
// ".cue". AAddedSeconds, when given (one entry per row), holds what each row
// really added to the output, audio and the silence after it; it replaces the
// rows' own lengths, so rows that failed or were converted still land right.
bool CreateResultCueSheet(const QString &AJoinedFilename, const QList<TCueRow> &ARows,
                          const QList<double> &AAddedSeconds, const QString &AArtist, const QString &ATitle,
                          const QString &AGenre, int AYear, int ASilence, QString *AError = nullptr);
