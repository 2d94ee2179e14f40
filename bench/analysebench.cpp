// Times nimbal analyse over a set of MP3 files (an hour of audio or more, CBR
// and VBR) against mp3val checking the same files, and prints the ratio.
//
//   analysebench [MINUTES_PER_FILE [FILES]]     (default 10 minutes, 6 files)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstdio>

namespace {

// Runs a program to its end; returns the wall time in seconds, or -1 when it could not run.
double timed(const QString &AProgram, const QStringList &AArgs)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(AProgram, AArgs);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

// A stereo 44.1 kHz WAV of two slowly gliding tones, written in blocks.
bool writeTone(const QString &APath, int ASeconds)
{
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 dataSize = quint32(ASeconds) * 44100 * 4;
    QByteArray header(44, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    qToLittleEndian<quint32>(36 + dataSize, h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);
    qToLittleEndian<quint16>(2, h + 22);
    qToLittleEndian<quint32>(44100, h + 24);
    qToLittleEndian<quint32>(44100 * 4, h + 28);
    qToLittleEndian<quint16>(4, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, h + 40);
    file.write(header);
    QByteArray block(44100 * 4, '\0');
    for (int s = 0; s < ASeconds; ++s) {
        for (int i = 0; i < 44100; ++i) {
            const double t = s + i / 44100.0;
            const auto left = qint16(8000 * std::sin(2 * M_PI * (220 + 20 * std::sin(t / 7)) * t));
            const auto right = qint16(6000 * std::sin(2 * M_PI * (330 + 30 * std::sin(t / 5)) * t));
            qToLittleEndian<qint16>(left, block.data() + i * 4);
            qToLittleEndian<qint16>(right, block.data() + i * 4 + 2);
        }
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

} // namespace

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
    if (!writeTone(wav, minutes * 60))
        return 2;
    QStringList files;
    const QStringList settings[] = {{"-b", "128"}, {"-V", "2"}, {"-b", "320"}, {"-V", "5"}};
    for (int i = 0; i < count; ++i) {
        const QString mp3 = dir.filePath(QStringLiteral("file%1.mp3").arg(i));
        if (timed(QStringLiteral("lame"), QStringList{"--quiet"} + settings[i % 4] + QStringList{wav, mp3}) < 0)
            return 2;
        files << mp3;
    }
    QFile::remove(wav);

    const double ours = timed(nimbal, QStringList{QStringLiteral("analyse"), QStringLiteral("--json")} + files);
    const double theirs = timed(mp3val, files);
    if (ours < 0 || theirs <= 0)
        return 2;
    std::printf("%d files, %d minutes of audio\n", count, count * minutes);
    std::printf("nimbal analyse: %.2f s   mp3val: %.2f s   ratio: %.2f\n", ours, theirs, ours / theirs);
    return 0;
}
