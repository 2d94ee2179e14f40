// Joins about 20 minutes of audio from 10 MP3 sources with nimbal and compares
// the wall time with a baseline doing the same work with the plain tools:
//   wav: ffmpeg decodes the sources into one WAV file;
//   mp3: the same, then lame encodes that WAV with the join's settings (-h -b 320).
// Prints the ratio and the peak memory of both, and the join's peak memory for
// a quarter of the audio, to show it does not grow with the length.
// "copy" times the join without re-encoding (nimbal join --copy) of the same
// sources against cat of the files and against the re-encoding MP3 join.
//
//   joinbench [SECONDS_PER_SOURCE [wav|mp3|copy]]     (default 120 wav)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct RunStats {
    int status = -1;
    double seconds = 0;
    long peakKiB = 0;
};

// AStdout: where standard output goes (empty: it stays as it is).
RunStats runMeasured(const QString &program, const QStringList &args, const QString &AStdout = QString())
{
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    RunStats stats;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray stdoutPath = AStdout.toLocal8Bit();
    if (!AStdout.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return stats;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {
    };
    wait4(pid, &status, 0, &usage);
    stats.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    stats.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    stats.peakKiB = usage.ru_maxrss;
    return stats;
}

bool makeSources(const QString &folder, int count, int seconds, QStringList &out)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/src%1.mp3").arg(i, 2, 10, QLatin1Char('0'));
        out << path;
        if (QFileInfo(path).size() > 0)
            continue;
        const RunStats r = runMeasured(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=%1:duration=%2").arg(200 + 40 * i).arg(seconds),
                                        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
                                        QStringLiteral("44100"), QStringLiteral("-b:a"), QStringLiteral("192k"), path});
        if (r.status != 0)
            return false;
    }
    return true;
}

RunStats baseline(const QStringList &sources, const QString &out)
{
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    QString graph;
    for (int i = 0; i < sources.size(); ++i) {
        args << QStringLiteral("-i") << sources.at(i);
        graph += QStringLiteral("[%1:a]").arg(i);
    }
    graph += QStringLiteral("concat=n=%1:v=0:a=1[a]").arg(sources.size());
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[a]")
         << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le") << out;
    return runMeasured(QStringLiteral("ffmpeg"), args);
}

// The median of ARuns runs (the first failed run's stats when one fails).
RunStats medianRun(int ARuns, const QString &program, const QStringList &args, const QString &AStdout = QString())
{
    QList<RunStats> runs;
    for (int i = 0; i < ARuns; ++i) {
        const RunStats r = runMeasured(program, args, AStdout);
        if (r.status != 0)
            return r;
        runs << r;
    }
    std::sort(runs.begin(), runs.end(), [](const RunStats &a, const RunStats &b) { return a.seconds < b.seconds; });
    return runs.at(runs.size() / 2);
}

// The join without re-encoding against cat, against cat with the result put
// on the disk (nimbal syncs what it writes before it replaces a file), and
// against the re-encoding join. Medians of five runs but the re-encoding.
int copyBench(const QString &nimbal, const QStringList &sources, const QTemporaryDir &out)
{
    constexpr int kRuns = 5;
    const QString catOut = out.filePath(QStringLiteral("cat.mp3"));
    const RunStats cat = medianRun(kRuns, QStringLiteral("cat"), sources, catOut);
    const RunStats catSync = medianRun(
        kRuns, QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$@\" > \"$0\" && sync \"$0\""), catOut} + sources);
    const RunStats copy =
        medianRun(kRuns, nimbal,
                  QStringList{QStringLiteral("join"), QStringLiteral("--copy"), QStringLiteral("-s"),
                              QStringLiteral("0"), QStringLiteral("-o"), out.filePath(QStringLiteral("copy.mp3"))} +
                      sources);
    const RunStats encode =
        runMeasured(nimbal, QStringList{QStringLiteral("join"), QStringLiteral("-s"), QStringLiteral("0"),
                                        QStringLiteral("--set"), QStringLiteral("MP3_EncodeInCBR=1"),
                                        QStringLiteral("--set"), QStringLiteral("MP3_CBRPreset=1"),
                                        QStringLiteral("-o"), out.filePath(QStringLiteral("encode.mp3"))} +
                                sources);
    if (cat.status != 0 || catSync.status != 0 || copy.status != 0 || encode.status != 0) {
        std::fprintf(stderr, "a run failed (cat %d, cat and sync %d, copy %d, re-encoding %d)\n", cat.status,
                     catSync.status, copy.status, encode.status);
        return 2;
    }
    std::printf("cat of the files        : %7.3f s\n", cat.seconds);
    std::printf("cat, then sync          : %7.3f s\n", catSync.seconds);
    std::printf("join without re-encoding: %7.3f s, peak %6ld KiB\n", copy.seconds, copy.peakKiB);
    std::printf("join with re-encoding   : %7.2f s, peak %6ld KiB\n", encode.seconds, encode.peakKiB);
    // The tool's own start (settings, language file) is the same for every
    // command; "formats" does nothing else.
    const RunStats start = medianRun(kRuns, nimbal, {QStringLiteral("formats")}, QStringLiteral("/dev/null"));
    std::printf("nimbal's start alone    : %7.3f s\n", start.seconds);
    std::printf("ratio copy / cat        : %7.2f (within 3 wanted)\n", copy.seconds / cat.seconds);
    std::printf("ratio copy / cat, start of the tool taken off: %7.2f\n",
                qMax(0.0, copy.seconds - start.seconds) / cat.seconds);
    std::printf("ratio copy / cat and sync: %6.2f\n", copy.seconds / catSync.seconds);
    std::printf("ratio re-encoding / copy: %7.2f (at least 20 wanted)\n", encode.seconds / copy.seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 120;
    const QString format = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("wav");
    if (seconds <= 0 ||
        (format != QLatin1String("wav") && format != QLatin1String("mp3") && format != QLatin1String("copy"))) {
        std::fprintf(stderr, "usage: joinbench [SECONDS_PER_SOURCE [wav|mp3|copy]]\n");
        return 2;
    }
    const QString nimbal = QCoreApplication::applicationDirPath() + QStringLiteral("/nimbal");
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data");
    QDir().mkpath(data);
    QTemporaryDir out;
    // Settings of the run stay out of the user's folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(out.filePath(QStringLiteral("data"))));

    QStringList full, quarter;
    if (!makeSources(data + QStringLiteral("/full"), 10, seconds, full) ||
        !makeSources(data + QStringLiteral("/quarter"), 10, qMax(1, seconds / 4), quarter)) {
        std::fprintf(stderr, "could not make the sources with ffmpeg\n");
        return 2;
    }
    std::printf("10 MP3 sources of %d s each (%.1f minutes), joined to %s\n", seconds, seconds * 10 / 60.0,
                qPrintable(format));
    if (format == QLatin1String("copy"))
        return copyBench(nimbal, full, out);

    RunStats base = baseline(full, out.filePath(QStringLiteral("base.wav")));
    if (format == QLatin1String("mp3") && base.status == 0) {
        const RunStats lame =
            runMeasured(QStringLiteral("lame"),
                        {QStringLiteral("-h"), QStringLiteral("-b"), QStringLiteral("320"),
                         out.filePath(QStringLiteral("base.wav")), out.filePath(QStringLiteral("base.mp3"))});
        base.status = lame.status;
        base.seconds += lame.seconds;
        base.peakKiB = qMax(base.peakKiB, lame.peakKiB);
    }
    const QString ext = QStringLiteral(".") + format;
    const QStringList joinArgs = {QStringLiteral("join"),
                                  QStringLiteral("--set"),
                                  QStringLiteral("MP3_EncodeInCBR=1"),
                                  QStringLiteral("--set"),
                                  QStringLiteral("MP3_CBRPreset=5"),
                                  QStringLiteral("-o"),
                                  out.filePath(QStringLiteral("join") + ext)};
    QStringList smallArgs = joinArgs;
    smallArgs.last() = out.filePath(QStringLiteral("small") + ext);
    const RunStats join = runMeasured(nimbal, joinArgs + full);
    const RunStats small = runMeasured(nimbal, smallArgs + quarter);
    if (base.status != 0 || join.status != 0 || small.status != 0) {
        std::fprintf(stderr, "a run failed (ffmpeg %d, nimbal %d / %d)\n", base.status, join.status, small.status);
        return 2;
    }
    std::printf("baseline (plain tools) : %7.2f s, peak %6ld KiB\n", base.seconds, base.peakKiB);
    std::printf("nimbal join            : %7.2f s, peak %6ld KiB\n", join.seconds, join.peakKiB);
    std::printf("ratio join / baseline  : %7.2f\n", join.seconds / base.seconds);
    std::printf("peak memory, a quarter of the audio: %ld KiB (full: %ld KiB, ratio %.2f)\n", small.peakKiB,
                join.peakKiB, static_cast<double>(join.peakKiB) / static_cast<double>(small.peakKiB));
    return 0;
}
