// How long the window's event loop stalls while files are added: 5,000
// tagged MP3 files (an ID3v2.3 tag with a 30 KB cover, 5 s of audio) dropped
// on the main window's list, with a 10 ms timer noting when the loop turns.
// Prints the longest gap between two turns and the time the adding took; a
// gap of more than about 100 ms is felt as a stall. Runs on Qt's offscreen
// platform with a scratch home folder.
//
//   guiaddbench [FILES]     (default 5000)
#include "benchtools.h"
#include "gapmeter.h"
#include "guibenchsetup.h"

#include "core/gui/plixapplication.h"
#include "i18n/plixstartup.h"
#include "ui/mainlistmodel.h"
#include "ui/tavlomainform.h"
#include "ui/tavlomainformhooks.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace BenchTools;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    UseScratchHome(scratch.path());
    TPlixApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 5000;
    TPlixStartup startup(TPlixStartup::TSettingsMode::smReadWrite);
    PrepareWindowsForBench();

    const QString wav = scratch.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = scratch.filePath(QStringLiteral("tone.mp3"));
    QFile audio(mp3);
    if (count <= 0 || !WriteToneWav(wav, 5) || !EncodeMp3(wav, mp3, {QStringLiteral("-b"), QStringLiteral("128")}) ||
        !audio.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: guiaddbench [FILES]; needs lame\n");
        return 2;
    }
    // Each file its own tag; the files of a folder of 500 share nothing but their audio.
    QStringList files;
    const QByteArray audioBytes = audio.readAll();
    for (int i = 0; i < count; ++i) {
        const QString folder = scratch.filePath(QStringLiteral("songs/%1").arg(i / 500));
        if (i % 500 == 0)
            QDir().mkpath(folder);
        files << QStringLiteral("%1/song%2.mp3").arg(folder).arg(i);
        if (!WriteTagged(files.last(), Id3v23Tag(QStringLiteral("Song %1").arg(i), i % 99 + 1, 30 * 1024), audioBytes))
            return 2;
    }

    TTavloMainForm form(DefaultMainFormHooks());
    form.show();
    // The window is painted first: that is no part of the adding.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    TGapMeter meter(10);
    form.AddItems(files, true);
    std::printf("%d files dropped (%d listed): %.2f s, longest event-loop gap %.1f ms (target 100 ms), ending at "
                "%.2f s\n",
                count, int(form.ListModel()->rowCount()), meter.ElapsedS(), meter.LongestMs(), meter.LongestEndS());
    return 0;
}
