#include "mp3analyzewaitthread.h"

#include "mp3analyzethread.h"

TMP3AnalyzeWaitThread::TMP3AnalyzeWaitThread(const QStringList &AFileList, QList<TBitrateItem> *ABitrateList,
                                             QList<TMPEGAnalyzeItem> *AResultList, const QString &AFLACPath)
    : FIteratorMax(static_cast<int>(AFileList.size())),
      FAnalyzeThread(std::make_unique<TMP3AnalyzeThread>(AFileList, ABitrateList, AResultList, AFLACPath))
{
    FAnalyzeThread->SetThreadMethod([this] { Forward(); });
    // This object lives in the creating thread, so the handler runs there.
    connect(this, &QThread::finished, this, [this] {
        if (FOnTerminate)
            FOnTerminate();
        deleteLater();
    });
}

TMP3AnalyzeWaitThread::~TMP3AnalyzeWaitThread()
{
    FAnalyzeThread->Terminate();
    FAnalyzeThread->wait();
    wait();
}

void TMP3AnalyzeWaitThread::run()
{
    FAnalyzeThread->start();
    FAnalyzeThread->wait();
}

void TMP3AnalyzeWaitThread::Forward()
{
    // In the worker's thread; the worker waits until the creating thread is done.
    FActiveFilename = FAnalyzeThread->ActiveFilename();
    FIterator = FAnalyzeThread->Iterator();
    if (FThreadMethod && !FAnalyzeThread->isInterruptionRequested())
        QMetaObject::invokeMethod(
            this, [this] { FThreadMethod(); }, Qt::BlockingQueuedConnection);
}

void TMP3AnalyzeWaitThread::TerminateThread()
{
    FAnalyzeThread->Terminate();
}
