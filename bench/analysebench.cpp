// Times nimbal analyse over a set of MP3 files (an hour of audio or more, CBR
// and VBR) against mp3val checking the same files, and prints the ratio of the
// medians of five runs.
//
//   analysebench [MINUTES_PER_FILE [FILES]]     (default 10 minutes, 6 files)
#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchTools;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int minutes = args.size() > 1 ? args.at(1).toInt() : 10;
    const int count = args.size() > 2 ? args.at(2).toInt() : 6;
    const QString nimbal = QCoreApplication::applicationDirPath() + QStringLiteral("/nimbal");
    const QString mp3val = QStandardPaths::findExecutable(QStringLiteral("mp3val"));
    if (minutes <= 0 || count <= 0 || mp3val.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "usage: analysebench [MINUTES_PER_FILE [FILES]]; needs lame and mp3val\n");
        return 2;
    }
    QTemporaryDir dir;
    // Settings and logs of the runs stay in the benchmark's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    std::fprintf(stderr, "making %d MP3 files of %d minutes...\n", count, minutes);
    if (!WriteToneWav(wav, minutes * 60))
        return 2;
    QStringList files;
    const QStringList settings[] = {{"-b", "128"}, {"-V", "2"}, {"-b", "320"}, {"-V", "5"}};
    for (int i = 0; i < count; ++i) {
        const QString mp3 = dir.filePath(QStringLiteral("file%1.mp3").arg(i));
        if (!EncodeMp3(wav, mp3, settings[i % 4]))
            return 2;
        files << mp3;
    }
    QFile::remove(wav);

    // Medians of five runs each: the machine is shared.
    const double ours =
        MedianTimed(5, nimbal, QStringList{QStringLiteral("analyse"), QStringLiteral("--json")} + files);
    const double theirs = MedianTimed(5, mp3val, files);
    if (ours < 0 || theirs <= 0)
        return 2;
    std::printf("%d files, %d minutes of audio\n", count, count * minutes);
    std::printf("nimbal analyse: %.2f s   mp3val: %.2f s   ratio: %.2f\n", ours, theirs, ours / theirs);
    return 0;
}
