#pragma once
// Owns the worker of an analysis run: starts it, forwards its progress into
// the thread that created this object (the worker does not wait), and runs
// the end handler there once the worker has ended. Deletes itself after that
// handler has run.
#include "bitrateitem.h"
#include "mpeganalyzeitem.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

class TMP3AnalyzeThread;

class TMP3AnalyzeWaitThread : public QThread
{
    Q_OBJECT
public:
    TMP3AnalyzeWaitThread(const QStringList &AFileList, QList<TBitrateItem> *ABitrateList,
                          QList<TMPEGAnalyzeItem> *AResultList, const QString &AFLACPath = QString());
    ~TMP3AnalyzeWaitThread() override;

    // Runs in the creating thread before each file.
    void SetThreadMethod(std::function<void()> AMethod) { FThreadMethod = std::move(AMethod); }
    // Runs in the creating thread once the worker has ended, just before this object deletes itself.
    void SetOnTerminate(std::function<void()> AHandler) { FOnTerminate = std::move(AHandler); }
    // Asks the worker to stop after the current file.
    void TerminateThread();

    // Copies of the worker's progress, valid inside the thread method.
    int Iterator() const { return FIterator; }
    int IteratorMax() const { return FIteratorMax; }
    QString ActiveFilename() const { return FActiveFilename; }

protected:
    void run() override;

private:
    void Forward();

    int FIterator = 0;
    int FIteratorMax = 0;
    std::unique_ptr<TMP3AnalyzeThread> FAnalyzeThread;
    std::function<void()> FThreadMethod;
    std::function<void()> FOnTerminate;
    QString FActiveFilename;
};
