/*
 * Holds what every join worker shares. Create picks the frame copy for an MP3 job that asks for no
 * re-encoding and the encoder join otherwise. The base keeps pause, stop, the log, the error lists
 * and the progress fields a worker sets for the command to read. A worker writes its output into
 * the private folder from MakeWorkFolder and ends with FinishJoin, which copies that output to the
 * chosen name and removes the folder.
 */
#include "joinworker.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "core/safefilecopy.h"
#include "encodethread.h"
#include "framecopythread.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcJoin, "nimbal.join", QtInfoMsg)

std::unique_ptr<TJoinWorker> TJoinWorker::Create(const TEncodeParams &AParams)
{
    if (AParams.EncoderMode == emToMP3 && AParams.MP3EncodeParams.JoinWithoutReencoding)
        return std::make_unique<TFrameCopyThread>(AParams);
    return std::make_unique<TEncodeThread>(AParams);
}

TJoinWorker::TJoinWorker(const TEncodeParams &AParams) : FEncodeParams(AParams)
{
    FFileList.CopyFrom(AParams.FileList, false);
}

void TJoinWorker::Pause()
{
    FPauseEvent.Close();
    FIsPaused = true;
}

void TJoinWorker::Unpause()
{
    FPauseEvent.Open();
    FIsPaused = false;
}

void TJoinWorker::Terminate()
{
    FStopRequested = true;
    requestInterruption();
    // A paused worker must be able to see the request.
    FPauseEvent.Release();
}

void TJoinWorker::GetEncodedFileNames(QStringList &AList) const
{
    AList.clear();
    for (int i = 0; i < FFileList.Count(); ++i)
        AList << FFileList.OldFilename(i);
}

void TJoinWorker::AddToLog(const QString &AText)
{
    FLog << AText;
    qCDebug(lcJoin).noquote() << AText;
}

void TJoinWorker::AddError(const QString &ALine, const QString &AItemText, const QString &AFilename)
{
    if (!ALine.isEmpty())
        FErrorList << ALine;
    FErrorFileList.append(TEncoderErrorItem{AFilename, AItemText});
}

void TJoinWorker::CallThreadMethod()
{
    if (FThreadMethod)
        FThreadMethod();
}

QString TJoinWorker::SecondsText(double ASeconds) const
{
    // Rounded half to even, then split into minutes and seconds: 89.5 s rounds to 90 and gives 1
    // minute 30 seconds. Minutes are not wrapped at an hour.
    const qint64 total = RoundHalfEven(ASeconds);
    return Format(QStringLiteral("%.2d:%.2d"), {total / 60, total % 60});
}

void TJoinWorker::SetSourceProgress(double AFraction, double APosition, double ALength)
{
    // The fraction is clamped after rounding: 1.2 gives 100, and a negative fraction gives 0.
    FPercent = static_cast<int>(qBound(qint64(0), RoundHalfEven(100.0 * AFraction), qint64(100)));
    FCurrentPosition = SecondsText(APosition);
    FLength = SecondsText(ALength);
}

void TJoinWorker::MakeWorkFolder()
{
    FWorkFolder = TPlixGlobal::GetTempPath() + TPlixGlobal::GetNewGUID() + QLatin1Char('/');
    QDir().mkpath(FWorkFolder);
}

void TJoinWorker::AddWriteError(const QString &AReason)
{
    QString line = Format(QStringLiteral("Could not write the joined file. File: %s"), {FEncodeParams.JoinedFilename});
    if (!AReason.isEmpty())
        line += QStringLiteral(" (") + AReason + QLatin1Char(')');
    AddError(line, QStringLiteral("Could not write the joined file"), FEncodeParams.JoinedFilename);
}

void TJoinWorker::FinishJoin()
{
    // With no working output nothing is copied and FJoinedFileWritten stays false; the work folder
    // is removed either way.
    if (!FJoinedFilename.isEmpty()) {
        QString reason;
        FJoinedFileWritten = SafeCopyFile(FJoinedFilename, FEncodeParams.JoinedFilename, &reason);
        if (!FJoinedFileWritten)
            AddWriteError(reason);
    }
    QDir(FWorkFolder).removeRecursively();
}
