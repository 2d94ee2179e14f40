/*
 * Keeps the rows of an analysis run and drives one background analysis at a time through a wait
 * thread that deletes itself. ScanFiles gives that thread the file names and pointers to this
 * object's result and bitrate lists. Progress comes back as the Progress signal, and the end comes
 * back as OnFinished in this object's thread. OnFinished copies each result into its row unless
 * the run was cancelled, then emits Finished. ScanFilesAndWait and the destructor run a local
 * event loop until Finished, so the queued calls can still arrive.
 */
#include "mpeganalyzerun.h"

#include "mp3analyzewaitthread.h"

#include "audiofile/vexaclasshelper.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/plixsession.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>

namespace {
QString sessionFLACPath()
{
    const TPlixGlobal *global = PlixGlobal();
    // With no global or no session the path is empty, and FLAC files are then not accepted as
    // rows.
    return global && global->Session() ? global->Session()->FLACPath() : QString();
}

} // namespace

TMPEGAnalyzeRun::TMPEGAnalyzeRun(QObject *AParent) : TMPEGAnalyzeRun(sessionFLACPath(), AParent) {}

TMPEGAnalyzeRun::TMPEGAnalyzeRun(const QString &AFLACPath, QObject *AParent)
    : QObject(AParent), FFLACPath(AFLACPath), FFLACEXEExists(!AFLACPath.isEmpty() && QFileInfo(AFLACPath).isFile())
{
}

TMPEGAnalyzeRun::~TMPEGAnalyzeRun()
{
    if (!FWaitThread.isNull()) {
        // The worker may be waiting for a progress call in this thread: keep events flowing.
        FWaitThread->TerminateThread();
        // The loop quits on Finished, which comes from the wait thread's end handler through this
        // thread's events.
        QEventLoop loop;
        connect(this, &TMPEGAnalyzeRun::Finished, &loop, &QEventLoop::quit);
        // Checked again just before exec, so no loop is entered when no Finished can come.
        if (!FWaitThread.isNull())
            loop.exec();
    }
}

QString TMPEGAnalyzeRun::FLACWarningText()
{
    return Text(TMPEGAText::FLACDecoderMissing);
}

QString TMPEGAnalyzeRun::ProgressText(int AIterator, int AIteratorMax)
{
    // AIterator counts from 0, so the first of five files reads "1 of 5".
    return Format(Text(TMPEGAText::AnalysingFileOfFiles), {AIterator + 1, AIteratorMax});
}

QString TMPEGAnalyzeRun::ProgressCaption()
{
    return Text(TMPEGAText::AnalysingFiles);
}

bool TMPEGAnalyzeRun::AddFileCallback(const QString &AFilename, int)
{
    const bool isFLAC = TVexaClassHelper::IsFLACFile(AFilename);
    // Set before the existence check, so even a missing FLAC file triggers the warning when there
    // is no decoder.
    if (isFLAC)
        FFLACInvolved = true;
    if (!QFileInfo(AFilename).isFile())
        return false;
    if (!TVexaClassHelper::IsMPEGFile(AFilename) && !(isFLAC && FFLACEXEExists))
        return false;
    TMPEGNode node;
    node.Filename = AFilename;
    FNodes.append(node);
    return true;
}

bool TMPEGAnalyzeRun::ScanFiles()
{
    // Only one run at a time: the wait thread clears FWaitThread through its self-deletion and
    // OnFinished.
    if (IsRunning())
        return false;
    FScanAborted = false;
    // Cleared because the worker only appends.
    FBRFilesList.clear();
    FResultList.clear();
    QStringList files;
    for (const TMPEGNode &node : FNodes)
        files << node.Filename;

    // The worker writes into FBRFilesList and FResultList until OnFinished, so nothing here may
    // touch them while IsRunning().
    auto *wait = new TMP3AnalyzeWaitThread(files, &FBRFilesList, &FResultList, FFLACPath);
    wait->SetThreadMethod(
        [this, wait] { emit Progress(wait->Iterator(), wait->IteratorMax(), wait->ActiveFilename()); });
    wait->SetOnTerminate([this] { OnFinished(); });
    FWaitThread = wait;
    wait->start();
    return true;
}

bool TMPEGAnalyzeRun::ScanFilesAndWait()
{
    QEventLoop loop;
    connect(this, &TMPEGAnalyzeRun::Finished, &loop, &QEventLoop::quit);
    // If a run is already going, this returns false without waiting.
    if (!ScanFiles())
        return false;
    loop.exec();
    return !FScanAborted;
}

void TMPEGAnalyzeRun::TerminateThread()
{
    if (FWaitThread.isNull())
        return;
    // Set before the request, so OnFinished leaves every row as it was.
    FScanAborted = true;
    FWaitThread->TerminateThread();
}

void TMPEGAnalyzeRun::OnFinished()
{
    // The worker has ended; its lists are ours to read.
    FWaitThread = nullptr;
    if (!FScanAborted) {
        // Bounded by both lists, since a run can deliver fewer results than there are rows.
        for (qsizetype i = 0; i < FNodes.size() && i < FResultList.size(); ++i) {
            TMPEGNode node = FResultList.at(i).Item;
            if (node.HasFLACError) {
                if (node.FLACError.isEmpty())
                    node.FLACError = QStringLiteral("<Undefined>");
                if (node.FLACState.isEmpty())
                    node.FLACState = QStringLiteral("<Undefined>");
            }
            // The whole row is replaced, filename and quality included.
            FNodes[i] = node;
        }
    }
    emit Finished();
}

void TMPEGAnalyzeRun::GetResultAsList(TIntegerList &AResultList) const
{
    AResultList.clear();
    // Example: ratings good, poor, not scanned give 0, 1, 1.
    for (const TMPEGNode &node : FNodes)
        AResultList.append(node.Quality == qrGood ? 0 : 1);
}

bool TMPEGAnalyzeRun::AnalyseFilesSilent(const QStringList &AFileList, TIntegerList &AResultList,
                                         const std::function<void(int, int, const QString &)> &AProgress)
{
    AResultList.clear();
    TMPEGAnalyzeRun run;
    int wanted = 0;
    for (const QString &name : AFileList) {
        // Other file types are neither counted nor offered, so they cannot make the result false.
        if (!TVexaClassHelper::IsMPEGFile(name) && !TVexaClassHelper::IsFLACFile(name))
            continue;
        ++wanted;
        // This can still refuse a file (missing, or FLAC without a decoder); FileCount then falls
        // short of wanted and the call returns false.
        run.AddFileCallback(name, 0);
    }
    if (run.FileCount() == 0)
        return false;
    if (AProgress)
        connect(&run, &TMPEGAnalyzeRun::Progress, &run, AProgress);
    const bool completed = run.ScanFilesAndWait();
    run.GetResultAsList(AResultList);
    // A cancelled run, a refused file or any row left unscanned all give false.
    return completed && run.FileCount() == wanted &&
           std::none_of(run.Nodes().cbegin(), run.Nodes().cend(),
                        [](const TMPEGNode &ANode) { return ANode.Quality == qrNotScanned; });
}
