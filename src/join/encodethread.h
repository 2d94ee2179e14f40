#pragma once
// The worker of a join: decodes each source in turn and feeds one encoder that
// lives for the whole join, with silence between sources; then the gain step
// and the copy of the finished file to the user's chosen name.
#include "encodeparams.h"
#include "encodercommand.h"
#include "pausegate.h"
#include "platform/audiolibrary.h"

#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class AudioEncoder;
class DecodeStream;
class WmaWriter;

class TEncodeThread : public QThread
{
    Q_OBJECT
public:
    // ACommand belongs to other kinds of jobs; a join passes nullptr.
    explicit TEncodeThread(const TEncodeParams &AParams, void *ACommand = nullptr);
    ~TEncodeThread() override;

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
    // (0 for a source that could not be read).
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
    // The message for an audio layer error code when a source cannot be opened;
    // empty for codes without one.
    static QString ErrorCodeMessage(AudioError ACode);
    static QString ErrorCodeMessage(int ACode);

protected:
    void run() override;

private:
    void EncodeFile();
    bool StartEncoder(const QString &ADestination);
    void WriteSilence();
    void StopEncoder();
    // Ends the encoder without completing its output and deletes that output.
    void DiscardEncoder();
    void FinishJoin();
    void RunGainTool();
    void CallThreadMethod();
    void AddToLog(const QString &AText);
    void AddError(const QString &ALine, const QString &AItemText, const QString &AFilename);
    QString SecondsText(double ASeconds) const;

    QString FJoinedFilename;
    QString FWorkFolder;
    QString FOrgSourceName;
    int FActiveIndex = 0;
    PauseGate FPauseEvent;
    int FActiveCDTrackIndex = 0;
    QList<TEncoderErrorItem> FErrorFileList;
    int FActiveSplitFile = 0;
    QStringList *FCompletedFiles = nullptr;
    bool FRenameNeeded = true;
    TToolFileList FFileList;
    std::unique_ptr<DecodeStream> FChan;
    std::unique_ptr<AudioEncoder> FEncoder;
    std::unique_ptr<WmaWriter> FWmaWriter;
    qint64 FPos = 0;
    QString FSourceFile;
    TEncoderCommand FEncoderString;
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
    int FSourcesWithAudio = 0;
    std::atomic<bool> FStopRequested{false};
    QList<double> FSourceSeconds;
};
