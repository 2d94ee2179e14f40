#pragma once
// What every kind of join worker shares: the job record, pause and cancel,
// the progress fields read at progress points, the log and error lists, what
// each source added to the output, and handing the finished working file to
// the user's chosen name. TEncodeThread re-encodes; TFrameCopyThread copies
// MP3 frames. Create() picks the one a job asks for.
#include "encodeparams.h"
#include "pausegate.h"

#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class TJoinWorker : public QThread
{
    Q_OBJECT
public:
    // The worker for AParams: a frame copy for MP3 output with
    // MP3EncodeParams.JoinWithoutReencoding, else the encoder join.
    static std::unique_ptr<TJoinWorker> Create(const TEncodeParams &AParams);

    QString EncodedFileName() const { return FEncodedFileName; }
    bool IsPaused() const { return FIsPaused; }
    QStringList *CompletedFiles() const { return FCompletedFiles; }
    void SetCompletedFiles(QStringList *AList) { FCompletedFiles = AList; }
    TEncoderOperation EncoderOperation() const { return FEncoderOperation; }
    // Called in this thread at progress points; the thread waits until it returns.
    void SetThreadMethod(std::function<void()> AMethod) { FThreadMethod = std::move(AMethod); }
    QString TrackLength() const { return FLength; }
    QString CurrentPosition() const { return FCurrentPosition; }
    int Percent() const { return FPercent; }
    bool IsTrackGain() const { return FIsTrackGain; }
    int ActiveSplitFile() const { return FActiveSplitFile; }
    QStringList ErrorList() const { return FErrorList; }
    int CurrentFile() const { return FCurrentFile; }
    bool ReplaceWS() const { return FReplaceWS; }
    const QList<TEncoderErrorItem> &ErrorFileList() const { return FErrorFileList; }
    const TToolFileList &FileList() const { return FFileList; }
    const QStringList &Log() const { return FLog; }
    // Seconds of output each source added: its audio and the silence after it
    // (0 for a source that could not be read). The frame copy gives them frame-exact.
    const QList<double> &SourceSeconds() const { return FSourceSeconds; }
    // Whether the joined file reached the user's chosen name.
    bool JoinedFileWritten() const { return FJoinedFileWritten; }

    void Pause();
    void Unpause();
    // Asks the worker to stop at its next check (between blocks or files).
    void Terminate();
    // Also true when the stop came before the thread started (starting a
    // thread clears its interruption request).
    bool Terminated() const { return FStopRequested || isInterruptionRequested(); }
    // Clears the list, then adds every entry's OldFilename.
    void GetEncodedFileNames(QStringList &AList) const;

protected:
    explicit TJoinWorker(const TEncodeParams &AParams);

    void CallThreadMethod();
    void AddToLog(const QString &AText);
    void AddError(const QString &ALine, const QString &AItemText, const QString &AFilename);
    // "Could not write the joined file", with AReason when there is one.
    void AddWriteError(const QString &AReason = QString());
    QString SecondsText(double ASeconds) const;
    // The progress fields of one source: AFraction of it done, of ALength seconds.
    void SetSourceProgress(double AFraction, double APosition, double ALength);
    // Makes the private folder the working output is written into.
    void MakeWorkFolder();
    // Copies the working output FJoinedFilename to the user's chosen name and
    // removes the working folder.
    void FinishJoin();

    QString FJoinedFilename; // the working output, empty while there is none
    QString FWorkFolder;
    PauseGate FPauseEvent;
    QList<TEncoderErrorItem> FErrorFileList;
    int FActiveSplitFile = 0;
    QStringList *FCompletedFiles = nullptr;
    TToolFileList FFileList;
    TEncodeParams FEncodeParams;
    bool FIsTrackGain = false;
    QStringList FErrorList;
    QString FLength;
    QString FCurrentPosition;
    std::function<void()> FThreadMethod;
    int FPercent = 0;
    int FCurrentFile = 0;
    TEncoderOperation FEncoderOperation = eoUndefined;
    bool FIsPaused = false;
    QStringList FLog;
    QString FEncodedFileName;
    bool FReplaceWS = false;
    bool FJoinedFileWritten = false;
    std::atomic<bool> FStopRequested{false};
    QList<double> FSourceSeconds;
};
