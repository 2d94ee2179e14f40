#pragma once
// What the benchmarks share: running a program and timing it, medians, and
// the audio files they work on (tones written here, encoded by the Debian
// tools, tags written by hand so that every file is alike).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace BenchTools {

// Runs a program to its end, its output thrown away; the wall time in
// seconds, or -1 when it could not run or did not end normally.
double Timed(const QString &AProgram, const QStringList &AArgs);
// The median of ARuns runs of Timed(); -1 when any run failed.
double MedianTimed(int ARuns, const QString &AProgram, const QStringList &AArgs);
double Median(QList<double> AValues);

// A stereo 44.1 kHz WAV of two slowly gliding tones, written in blocks.
bool WriteToneWav(const QString &APath, int ASeconds);
// Encodes a WAV file with lame and the given settings ("-b", "128").
bool EncodeMp3(const QString &AWav, const QString &AMp3, const QStringList &ASettings);
// An ID3v2.3 tag with title, artist, album, track, year, genre and a front
// cover of ACoverBytes bytes (a JPEG start and filler).
QByteArray Id3v23Tag(const QString &ATitle, int ATrack, int ACoverBytes);
// Writes ATag followed by the bytes of AAudioFile to APath.
bool WriteTagged(const QString &APath, const QByteArray &ATag, const QByteArray &AAudio);

// Settings and logs of the programs run go to a scratch folder.
void UseScratchHome(const QString &AFolder);

} // namespace BenchTools
