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
    // In the worker's thread, which goes on with the file at once: the
    // progress travels with the call and is handed out in the creating thread,
    // in the order the files were taken.
    if (!FThreadMethod || FAnalyzeThread->isInterruptionRequested())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, iterator = FAnalyzeThread->Iterator(), file = FAnalyzeThread->ActiveFilename()] {
            // A stop asked for meanwhile: no further file is reported.
            if (FAnalyzeThread->isInterruptionRequested())
                return;
            FIterator = iterator;
            FActiveFilename = file;
            FThreadMethod();
        },
        Qt::QueuedConnection);
}

void TMP3AnalyzeWaitThread::TerminateThread()
{
    FAnalyzeThread->Terminate();
}
