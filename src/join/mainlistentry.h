#pragma once
// One row of the main list: what the audio file library and the decoder say
// about a source file, read once when the file is added.
#include <QString>

class TVexaAudioFile;

struct TMainListEntry {
    QString Filename;
    QString Artist;
    QString Title; // title [subtitle] (remix)
    QString Album; // album [album subtitle]
    QString Genre;
    int Year = -1;         // release year, else recording year; -1 when neither
    int Duration = 0;      // seconds, as the audio file library reports them
    double PlayLength = 0; // exact length in seconds from the decoder; 0 when it cannot open the file
    int Bitrate = 0;       // kbit/s
    QString FileType;
    qint64 FileSize = 0;

    // Loads AFilename into AAudio (tags included) and fills a row from it; the
    // one place where list rows are made. Throws EVexaAudioFile when the
    // library raises (a missing file).
    // Without AMeasurePlayLength, PlayLength stays 0 (for callers that measure
    // the sources themselves, as a join does).
    static TMainListEntry FromFile(TVexaAudioFile &AAudio, const QString &AFilename, bool AMeasurePlayLength = true);
    // The exact decoded length of a file in seconds; 0 when it cannot be opened.
    static double MeasurePlayLength(const QString &AFilename);
};
