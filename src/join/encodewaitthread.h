#pragma once
// Owns a join's worker: starts it, forwards its progress into the thread that
// created this object (blocking the worker meanwhile), and collects its results
// when it ends. Deletes itself after its termination handler has run.
#include "encodeparams.h"

#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>

class TJoinWorker;

class TEncodeWaitThread : public QThread
{
    Q_OBJECT
public:
    // The worker is the one TJoinWorker::Create picks for AParams.
    explicit TEncodeWaitThread(const TEncodeParams &AParams, void *ACommand = nullptr);
    ~TEncodeWaitThread() override;

    // Runs in the creating thread at every progress point of the worker.
    void SetThreadMethod(std::function<void()> AMethod) { FThreadMethod = std::move(AMethod); }
    // Runs in the creating thread once the join has ended, just before this object deletes itself.
    void SetOnTerminate(std::function<void(TEncodeWaitThread *)> AHandler) { FOnTerminate = std::move(AHandler); }

    void TerminateThread();
    void PauseThread();
    void UnpauseThread();

    // Results; complete once the termination handler runs.
    QStringList ErrorList() const { return FErrorList; }
    const QList<TEncoderErrorItem> &ErrorFileList() const { return FErrorFileList; }
    QStringList CompletedFiles() const { return FCompletedFiles; }
    const TToolFileList &ResultList() const { return FResultList; }
    QStringList DestList() const { return FDestList; }
    QStringList WorkerLog() const { return FWorkerLog; }
    bool OutputWritten() const { return FOutputWritten; }
    QList<double> SourceSeconds() const { return FSourceSeconds; }

    // Copies of the worker's progress, valid inside the thread method.
    int CurrentFile() const { return FCurrentFile; }
    QString TrackLength() const { return FLength; }
    int Percent() const { return FPercent; }
    QString CurrentPosition() const { return FCurrentPosition; }
    TEncoderOperation EncoderOperation() const { return FEncoderOperation; }
    bool IsTrackGain() const { return FIsTrackGain; }
    int ActiveSplitFile() const { return FActiveSplitFile; }

protected:
    void run() override;

private:
    void OnInternalThreadUpdate();
    void OnInternalThreadDone();

    QStringList FErrorList;
    std::unique_ptr<TJoinWorker> FEncodeThread;
    std::function<void()> FThreadMethod;
    std::function<void(TEncodeWaitThread *)> FOnTerminate;
    QList<TEncoderErrorItem> FErrorFileList;
    QStringList FCompletedFiles;
    TToolFileList FResultList;
    QStringList FDestList;
    QStringList FWorkerLog;
    bool FOutputWritten = false;
    QList<double> FSourceSeconds;
    int FCurrentFile = 0;
    QString FLength;
    int FPercent = 0;
    QString FCurrentPosition;
    TEncoderOperation FEncoderOperation = eoUndefined;
    bool FIsTrackGain = false;
    int FActiveSplitFile = 0;
};
