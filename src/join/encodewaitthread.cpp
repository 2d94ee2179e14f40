/*
 * Runs a join's worker from this thread, waits for it, and copies the worker's progress and
 * results into its own fields. The worker calls OnInternalThreadUpdate at each progress point.
 * OnInternalThreadDone runs after the worker has ended and before finished is emitted, so the
 * termination handler sees complete results.
 */
#include "encodewaitthread.h"

#include "joinworker.h"

TEncodeWaitThread::TEncodeWaitThread(const TEncodeParams &AParams, void *ACommand)
    : FEncodeThread(TJoinWorker::Create(AParams))
{
    Q_UNUSED(ACommand);
    // The worker calls this from its own thread at each progress point.
    FEncodeThread->SetThreadMethod([this] { OnInternalThreadUpdate(); });
    FEncodeThread->SetCompletedFiles(&FCompletedFiles);
    // This object lives in the creating thread, so the handler runs there.
    connect(this, &QThread::finished, this, [this] {
        if (FOnTerminate)
            FOnTerminate(this);
        // The handler runs first; the event loop then deletes the object.
        deleteLater();
    });
}

TEncodeWaitThread::~TEncodeWaitThread()
{
    if (FEncodeThread) {
        // Stops and joins the worker before this thread, whose run waits on it.
        FEncodeThread->Terminate();
        FEncodeThread->wait();
    }
    wait();
}

void TEncodeWaitThread::run()
{
    FEncodeThread->start();
    FEncodeThread->wait();
    OnInternalThreadDone();
}

void TEncodeWaitThread::OnInternalThreadUpdate()
{
    // In the worker's thread; the worker waits until the creator's thread is done.
    FEncoderOperation = FEncodeThread->EncoderOperation();
    FCurrentFile = FEncodeThread->CurrentFile();
    FLength = FEncodeThread->TrackLength();
    FPercent = FEncodeThread->Percent();
    FCurrentPosition = FEncodeThread->CurrentPosition();
    FIsTrackGain = FEncodeThread->IsTrackGain();
    FActiveSplitFile = FEncodeThread->ActiveSplitFile();
    if (FThreadMethod && !FEncodeThread->Terminated())
        QMetaObject::invokeMethod(
            this, [this] { FThreadMethod(); }, Qt::BlockingQueuedConnection);
}

void TEncodeWaitThread::OnInternalThreadDone()
{
    // The worker has ended; its fields are ours to read.
    FErrorList = FEncodeThread->ErrorList();
    FEncodeThread->GetEncodedFileNames(FDestList);
    FResultList.CopyFrom(FEncodeThread->FileList(), false);
    FErrorFileList = FEncodeThread->ErrorFileList();
    FWorkerLog = FEncodeThread->Log();
    FOutputWritten = FEncodeThread->JoinedFileWritten();
    FSourceSeconds = FEncodeThread->SourceSeconds();
}

void TEncodeWaitThread::TerminateThread()
{
    if (FEncodeThread && !FEncodeThread->Terminated())
        FEncodeThread->Terminate();
}

void TEncodeWaitThread::PauseThread()
{
    FEncodeThread->Pause();
}

void TEncodeWaitThread::UnpauseThread()
{
    FEncodeThread->Unpause();
}
