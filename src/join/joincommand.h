#pragma once
// The join command of the main window without the windows: the checks before
// a join, the job record, the progress texts, completion and cancel. Whatever
// shows it (the main window, the command-line tool, tests) supplies the
// dialogs as callbacks.
#include "encodeparams.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class TEncodeWaitThread;

// What the progress window shows; the join command keeps it up to date.
struct JoinProgressView {
    QString Caption;
    QString CurrentLabel; // "Current file:"
    QString FileName;     // the source being worked on
    int FileBar = 0;      // 0..100 (maximum 101)
    QString PositionText;
    int OverallBar = 0;
    int OverallMax = 0;
    QString OverallText;
    bool OverallVisible = true; // the overall bar, its caption and text
    bool FileVisible = true;    // the file bar, file name and position text
    bool TaskbarShown = false;
    int TaskbarPosition = 0;
    int TaskbarMax = 0;
    TEncoderOperation Operation = eoUndefined;
};

class JoinCommand : public QObject
{
    Q_OBJECT
public:
    struct Callbacks {
        // An error box (error icon, OK).
        std::function<void(const QString &)> ShowError;
        // A question with Yes and No; true for Yes.
        std::function<bool(const QString &)> AskYesNo;
        // The save dialog: default name, default extension, filter; empty when cancelled.
        std::function<QString(const QString &, const QString &, const QString &)> ChooseOutputFile;
        // The progress view changed (opened, updated); ProgressClosed when it goes away.
        std::function<void(const JoinProgressView &)> ProgressChanged;
        std::function<void()> ProgressClosed;
        // After a join that was not cancelled, once its errors were shown:
        // the follow-up steps (tags, CUE sheet, analysis, summary).
        std::function<void(const QString &AResultFilename)> AfterJoin;
    };

    explicit JoinCommand(Callbacks ACallbacks, QObject *AParent = nullptr);
    ~JoinCommand() override;

    // The window's state the join reads.
    QStringList Rows; // the main list, top to bottom
    TEncoderMode ActiveEncoderMode = emUnknown;
    TEncodeParams Settings; // the per-format records of the window
    bool WarnMixedFileModes = true;
    int InsertSilenceSeconds = 0;
    QString EncoderFolder; // with a trailing separator
    // Room a join without re-encoding keeps at the head of the result for
    // the tags and chapters written after it (ResultTagRoom()); 0 for none.
    int ResultTagRoom = 0;

    // "Join files...": true when a join was started. An MP3 join with
    // MP3_JoinWithoutReencoding copies frames when every source qualifies;
    // when one does not, AskYesNo offers to re-encode instead (without it,
    // ShowError says why and nothing is joined).
    bool JoinActionExecute();
    // "Cancel": pauses, asks, and stops the join on Yes.
    void StopThreadActionExecute();
    // Stops the join without asking (the program is asked to end): the
    // current source is given up, the working files are removed and the
    // user's files are left as they were. JoinFinished follows.
    void AbortJoin();
    void PauseJoin();
    void UnpauseJoin();
    bool IsRunning() const { return !FEncodeThread.isNull(); }
    bool Aborted() const { return FAborted; }
    QString ResultFilename() const { return FResultFilename; }
    const JoinProgressView &Progress() const { return FView; }
    // Results of the last finished join.
    QStringList LastErrors() const { return FLastErrors; }
    QList<TEncoderErrorItem> LastErrorItems() const { return FLastErrorItems; }
    bool LastOutputWritten() const { return FLastOutputWritten; }
    // Seconds each row added to the output (audio and the silence after it).
    QList<double> LastSourceSeconds() const { return FLastSourceSeconds; }
    // Whether the last join copied MP3 frames instead of re-encoding.
    bool LastJoinedWithoutReencoding() const { return FLastCopiedFrames; }

    // Asks before joining lossless and lossy files together; true to go on.
    static bool ConfirmMixedFileTypes(const QStringList &ARows, const std::function<bool(const QString &)> &AAsk);
    // Why AOutput cannot take the joined file, empty when it can: it is one
    // of the rows (compared as files: links and other spellings of the same
    // file count), or its folder cannot be written to.
    static QString CheckOutputFile(const QString &AOutput, const QStringList &ARows);
    // The job record for a join, from the window's settings.
    static TEncodeParams BuildEncodeParams(const TEncodeParams &ASettings, TEncoderMode AMode,
                                           const TToolFileList &AFileList, const QString &AResultFilename,
                                           int ASilenceSeconds, const QString &AEncoderFolder);

signals:
    void JoinFinished();

private:
    void OnEncodeProgress();
    void OnEncodeDone(TEncodeWaitThread *AThread);
    void Publish();

    Callbacks FCallbacks;
    TToolFileList FFileList;
    TEncoderMode FEncodeMode = emUnknown;
    bool FAborted = false;
    QString FResultFilename;
    int FTotalFiles = 0;
    QPointer<TEncodeWaitThread> FEncodeThread;
    JoinProgressView FView;
    bool FProgressOpen = false;
    QStringList FLastErrors;
    QList<TEncoderErrorItem> FLastErrorItems;
    bool FLastOutputWritten = false;
    QList<double> FLastSourceSeconds;
    bool FLastCopiedFrames = false;
};
