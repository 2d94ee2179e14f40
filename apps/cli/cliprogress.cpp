/*
 * Shows a join's progress on standard error. Whether stderr is a terminal is decided once, at
 * construction. Show remembers the last file and operation so it can tell a new step. Off a
 * terminal it prints one line per step; on a terminal it redraws a single line with "\r" and an
 * erase to the line's end. Finish closes a drawn line with a newline.
 */
#include "cliprogress.h"

#include "clicommand.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

CliProgress::CliProgress() : FTerminal(isatty(fileno(stderr)) != 0) {}

void CliProgress::Show(const JoinProgressView &AView)
{
    if (AView.Operation == eoUndefined)
        return;
    const bool newStep = AView.FileName != FLastFile || static_cast<int>(AView.Operation) != FLastOperation;
    FLastFile = AView.FileName;
    FLastOperation = static_cast<int>(AView.Operation);
    // While the gain tool runs there is no file counter, only what it does.
    const bool gain = AView.Operation == eoNormalizing;
    const QString what = gain ? AView.CurrentLabel : QFileInfo(AView.FileName).fileName();
    const QString counter =
        gain ? QString()
             : QStringLiteral("[%1/%2] ").arg(qMin(AView.OverallBar + 1, AView.OverallMax)).arg(AView.OverallMax);
    if (!FTerminal) {
        if (newStep)
            CliError(counter + what);
        return;
    }
    constexpr int kWidth = 30;
    // FileBar is a percentage scaled to 30 cells. For example, 50 gives 15 '#' and 15 '-'; values
    // outside 0–100 are clamped.
    const int filled = qBound(0, AView.FileBar * kWidth / 100, kWidth);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('-'));
    const QString line = QStringLiteral("\r%1[%2] %3% %4").arg(counter, bar).arg(AView.FileBar, 3).arg(what.left(40));
    const QByteArray b = line.toUtf8() + "\x1b[K";
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
    FDrawn = true;
}

void CliProgress::Finish()
{
    if (FDrawn)
        std::fputs("\n", stderr);
    FDrawn = false;
}
