// How fast nimbal info lists files: makes 1,000 tagged MP3 files (an ID3v2.3
// tag with a 30 KB cover, 5 s of audio) and 200 each of FLAC, Ogg Vorbis and
// M4A with tags, and times `nimbal info --json` over each set against a small
// TagLib reader (listbench-taglib, built beside this program) and against
// mutagen, in whole processes, medians of five runs. Prints the start-up (the
// same for a single file) first, then files per second and the ratios
// (nimbal's time over the baseline's) of each set, and the ratio of the time
// beyond each program's start-up against the TagLib reader.
//
//   listbench [MP3_FILES [OTHER_FILES]]     (default 1000, 200)
#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace BenchTools;

namespace {

constexpr int kRuns = 5;

const char kMutagenReader[] = "import sys, mutagen\n"
                              "for name in sys.argv[1:]:\n"
                              "    f = mutagen.File(name)\n"
                              "    print(name, f.info.length, f.info.bitrate, dict(f.tags or {}).keys())\n";

struct TReader {
    QString Name;
    QString Program;
    QStringList Args;
};

bool run(const QString &AProgram, const QStringList &AArgs)
{
    return Timed(AProgram, AArgs) >= 0;
}

// Copies of one file, as NAME0001.EXT ...
QStringList copies(const QString &AFolder, const QString &ASource, const QString &AExtension, int ACount)
{
    QStringList files;
    for (int i = 0; i < ACount; ++i) {
        const QString name =
            QStringLiteral("%1/%2%3.%4").arg(AFolder, AExtension).arg(i, 4, 10, QLatin1Char('0')).arg(AExtension);
        if (!QFile::copy(ASource, name))
            return {};
        files << name;
    }
    return files;
}

// The medians of each reader over AFiles; with AStartUp (the medians for one
// file), also the ratio of the time beyond the start of each program.
QList<double> compare(const QString &ASet, const QStringList &AFiles, const QList<TReader> &AReaders,
                      const QList<double> &AStartUp = {})
{
    QList<double> times;
    for (const TReader &reader : AReaders)
        times << MedianTimed(kRuns, reader.Program, reader.Args + AFiles);
    std::printf("%-22s", qPrintable(ASet));
    for (qsizetype i = 0; i < AReaders.size(); ++i) {
        if (times.at(i) <= 0)
            std::printf("  %s: failed", qPrintable(AReaders.at(i).Name));
        else
            std::printf("  %s: %.3f s (%.0f files/s)", qPrintable(AReaders.at(i).Name), times.at(i),
                        double(AFiles.size()) / times.at(i));
    }
    std::printf("\n");
    for (qsizetype i = 1; i < AReaders.size(); ++i)
        if (times.first() > 0 && times.at(i) > 0)
            std::printf("%-22s  ratio nimbal/%s: %.2f\n", "", qPrintable(AReaders.at(i).Name),
                        times.first() / times.at(i));
    if (AStartUp.size() == times.size() && AStartUp.size() > 1) {
        const double nimbal = times.first() - AStartUp.first();
        const double other = times.at(1) - AStartUp.at(1);
        if (nimbal > 0 && other > 0)
            std::printf("%-22s  ratio nimbal/%s beyond the start of each: %.2f\n", "", qPrintable(AReaders.at(1).Name),
                        nimbal / other);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int mp3Count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int otherCount = args.size() > 2 ? args.at(2).toInt() : 200;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString nimbal = bin + QStringLiteral("/nimbal");
    const QString taglib = bin + QStringLiteral("/listbench-taglib");
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (mp3Count <= 0 || otherCount < 0 || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "usage: listbench [MP3_FILES [OTHER_FILES]]; needs lame\n");
        return 2;
    }
    QTemporaryDir dir;
    UseScratchHome(dir.path());

    QList<TReader> readers{{QStringLiteral("nimbal"), nimbal, {QStringLiteral("info"), QStringLiteral("--json")}},
                           {QStringLiteral("taglib"), taglib, {}}};
    if (!python.isEmpty() && run(python, {QStringLiteral("-c"), QStringLiteral("import mutagen")}))
        readers << TReader{
            QStringLiteral("mutagen"), python, {QStringLiteral("-c"), QString::fromLatin1(kMutagenReader)}};
    else
        std::fprintf(stderr, "python3 with mutagen not found: no mutagen baseline\n");

    std::fprintf(stderr, "making %d MP3 files and %d each of FLAC, Ogg Vorbis and M4A...\n", mp3Count, otherCount);
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    if (!WriteToneWav(wav, 5) || !EncodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")}))
        return 2;
    QFile mp3File(mp3);
    if (!mp3File.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray audio = mp3File.readAll();
    QDir().mkpath(dir.filePath(QStringLiteral("mp3")));
    QStringList mp3s;
    for (int i = 0; i < mp3Count; ++i) {
        mp3s << dir.filePath(QStringLiteral("mp3/song%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
        if (!WriteTagged(mp3s.last(), Id3v23Tag(QStringLiteral("Song %1").arg(i), i % 99 + 1, 30 * 1024), audio))
            return 2;
    }

    // The other formats: one file encoded with tags, then copied.
    const QStringList tags{QStringLiteral("TITLE=A Song"), QStringLiteral("ARTIST=The Bench Players"),
                           QStringLiteral("ALBUM=Listing Speed"), QStringLiteral("DATE=2001"),
                           QStringLiteral("TRACKNUMBER=7")};
    struct TOther {
        QString Extension;
        QString Program;
        QStringList Args;
    };
    QStringList flacArgs{QStringLiteral("--silent"), QStringLiteral("-f")};
    for (const QString &t : tags)
        flacArgs << QStringLiteral("-T") << t;
    QStringList oggArgs{QStringLiteral("-Q")};
    for (const QString &t : tags)
        oggArgs << QStringLiteral("-c") << t;
    const QList<TOther> others{
        {QStringLiteral("flac"), QStringLiteral("flac"), flacArgs + QStringList{QStringLiteral("-o")}},
        {QStringLiteral("ogg"), QStringLiteral("oggenc"), oggArgs + QStringList{QStringLiteral("-o")}},
        {QStringLiteral("m4a"), bin + QStringLiteral("/Encoders/faac"), {QStringLiteral("-w"), QStringLiteral("-o")}}};
    QList<QPair<QString, QStringList>> sets{{QStringLiteral("%1 MP3 (ID3v2.3+cover)").arg(mp3Count), mp3s}};
    for (const TOther &other : others) {
        if (otherCount == 0)
            break;
        const QString source = dir.filePath(QStringLiteral("tone.") + other.Extension);
        if (!run(other.Program, other.Args + QStringList{source, wav}) || !QFileInfo::exists(source)) {
            std::fprintf(stderr, "%s could not make the %s file: left out\n", qPrintable(other.Program),
                         qPrintable(other.Extension));
            continue;
        }
        if (other.Extension == QLatin1String("m4a"))
            run(nimbal, {QStringLiteral("tag"), QStringLiteral("--title"), QStringLiteral("A Song"),
                         QStringLiteral("--artist"), QStringLiteral("The Bench Players"), QStringLiteral("--album"),
                         QStringLiteral("Listing Speed"), QStringLiteral("--year"), QStringLiteral("2001"),
                         QStringLiteral("--track"), QStringLiteral("7"), source});
        QDir().mkpath(dir.filePath(other.Extension));
        const QStringList files = copies(dir.filePath(other.Extension), source, other.Extension, otherCount);
        if (!files.isEmpty())
            sets << qMakePair(QStringLiteral("%1 %2").arg(otherCount).arg(other.Extension.toUpper()), files);
    }
    QFile::remove(wav);

    // Warm the page cache and the programs once.
    for (const auto &set : std::as_const(sets))
        for (const TReader &reader : std::as_const(readers))
            Timed(reader.Program, reader.Args + set.second);

    std::printf("medians of %d runs, whole processes\n", kRuns);
    const QList<double> startUp = compare(QStringLiteral("start-up (1 MP3)"), {mp3s.first()}, readers);
    for (const auto &set : std::as_const(sets))
        compare(set.first, set.second, readers, startUp);
    return 0;
}
