// How long the window's event loop goes without serving events while long
// work runs: an analysis of many MP3 files in the analyser window, and a big
// folder dropped on the main window's list. Prints the longest gap and the
// total time of each; a gap of more than about 100 ms is felt as a stall.
// Runs on Qt's offscreen platform with a scratch home folder.
//
//   responsivebench [MP3_COPIES [FILES_IN_FOLDER]]     (default 200 copies, 20000 files)
#include "gapmeter.h"
#include "guibenchsetup.h"

#include "core/gui/plixapplication.h"
#include "i18n/plixstartup.h"
#include "ui/mainlistmodel.h"
#include "ui/mpeganalyzeform.h"
#include "ui/tavlomainform.h"
#include "ui/tavlomainformhooks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

bool makeMp3(const QString &APath, int ASeconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:duration=%1").arg(ASeconds),
                                            QStringLiteral("-b:a"), QStringLiteral("192k"), APath});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QFile::encodeName(scratch.path() + QLatin1Char('/') + QString::fromLatin1(name)));
    TPlixApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int copies = args.size() > 1 ? args.at(1).toInt() : 200;
    const int folderFiles = args.size() > 2 ? args.at(2).toInt() : 20000;
    TPlixStartup startup(TPlixStartup::TSettingsMode::smReadWrite);
    BenchTools::PrepareWindowsForBench();

    const QString source = scratch.filePath(QStringLiteral("tone.mp3"));
    const QString small = scratch.filePath(QStringLiteral("small.mp3"));
    if (!makeMp3(source, 120) || !makeMp3(small, 1)) {
        std::fprintf(stderr, "ffmpeg could not make the MP3 file\n");
        return 1;
    }
    QStringList mp3s;
    for (int i = 0; i < copies; ++i) {
        mp3s << scratch.filePath(QStringLiteral("copy%1.mp3").arg(i));
        QFile::copy(source, mp3s.last());
    }
    {
        TGapMeter meter;
        TMPEGAnalyzeForm::AnalyseFiles(nullptr, mp3s);
        std::printf("analysis of %d MP3 files (2 minutes each): %.2f s, longest event-loop gap %.1f ms\n", copies,
                    meter.ElapsedS(), meter.LongestMs());
    }

    const QString folder = scratch.filePath(QStringLiteral("many"));
    for (int i = 0; i < folderFiles; ++i) {
        const QString sub = QStringLiteral("%1/%2").arg(folder).arg(i / 500);
        if (i % 500 == 0)
            QDir().mkpath(sub);
        // Links to one small MP3: every file is read like a real one.
        std::error_code error;
        std::filesystem::create_hard_link(QFile::encodeName(small).toStdString(),
                                          QFile::encodeName(QStringLiteral("%1/%2.mp3").arg(sub).arg(i)).toStdString(),
                                          error);
    }
    {
        TTavloMainForm form(DefaultMainFormHooks());
        form.show();
        TGapMeter meter;
        form.AddItems({folder}, true);
        std::printf("a dropped folder of %d files (%d listed): %.2f s, longest event-loop gap %.1f ms\n", folderFiles,
                    int(form.ListModel()->rowCount()), meter.ElapsedS(), meter.LongestMs());
    }
    return 0;
}
