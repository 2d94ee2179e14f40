#pragma once
// An analysis run without windows: the list of files with one result record
// each, the bitrate distributions of the MPEG files, the worker and wait
// threads with progress and stop, and the pass/fail list. The analyser window
// shows what it holds; the join's silent analysis and the command-line tool use
// it directly.
//
//   TMPEGAnalyzeRun run;
//   for (const QString &name : names)
//       run.AddFileCallback(name, 0);
//   connect(&run, &TMPEGAnalyzeRun::Progress, ...);   // MPEGA 29 via ProgressText()
//   run.ScanFiles();                                  // returns at once
//   ... cancel: run.TerminateThread();
//   on Finished(): run.Nodes()[i], run.BitrateList()[node.BRCIndex]
#include "bitrateitem.h"
#include "integerlist.h"
#include "mpeganalyzeitem.h"
#include "mpegnode.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TMP3AnalyzeWaitThread;

class TMPEGAnalyzeRun : public QObject
{
    Q_OBJECT
public:
    // AFLACPath: the FLAC decoder of the session; by default the session's.
    explicit TMPEGAnalyzeRun(QObject *AParent = nullptr);
    TMPEGAnalyzeRun(const QString &AFLACPath, QObject *AParent);
    // A run still going is stopped after its current file and waited for.
    ~TMPEGAnalyzeRun() override;

    // Adds a row when the file exists and is an MP3/MP2 file, or a FLAC file
    // while the FLAC decoder exists; offering a FLAC file always sets
    // FLACInvolved(). Returns whether a row was added.
    bool AddFileCallback(const QString &AFilename, int AID = 0);
    int FileCount() const { return static_cast<int>(FNodes.size()); }
    // One row per added file, in the order added.
    const QList<TMPEGNode> &Nodes() const { return FNodes; }
    // The bitrate distributions of the last run; a row's BRCIndex points in here.
    const QList<TBitrateItem> &BitrateList() const { return FBRFilesList; }
    bool FLACDecoderExists() const { return FFLACEXEExists; }
    bool FLACInvolved() const { return FFLACInvolved; }
    // A FLAC file was offered but the decoder is missing: show FLACWarningText() (MPEGA 36).
    bool NeedsFLACWarning() const { return FFLACInvolved && !FFLACEXEExists; }
    static QString FLACWarningText();

    // Starts the run over every row and returns at once; false when a run is
    // going already. Progress() comes before each file, Finished() at the end.
    // Unless the run was cancelled, each row then holds its result.
    bool ScanFiles();
    // Runs ScanFiles() and waits for the end, keeping events flowing.
    bool ScanFilesAndWait();
    bool IsRunning() const { return !FWaitThread.isNull(); }
    // Asks the worker to stop after the current file; the run counts as cancelled.
    void TerminateThread();
    bool ScanAborted() const { return FScanAborted; }

    // 0 for a row rated good, 1 for any other row (also one not scanned).
    void GetResultAsList(TIntegerList &AResultList) const;
    // Analyses the MPEG and FLAC files of AFileList and fills AResultList with
    // their pass/fail values. True only when every one of them was analysed; an
    // empty or short list means "not analysed", never "passed".
    static bool AnalyseFilesSilent(const QStringList &AFileList, TIntegerList &AResultList,
                                   const std::function<void(int, int, const QString &)> &AProgress = {});

    // "Analysing file %d of %d" (MPEGA 29) for the file at AIterator (from 0),
    // and the caption of the progress dialog (MPEGA 30).
    static QString ProgressText(int AIterator, int AIteratorMax);
    static QString ProgressCaption();

signals:
    void Progress(int AIterator, int AIteratorMax, const QString &AActiveFilename);
    void Finished();

private:
    void OnFinished();

    QString FFLACPath;
    bool FFLACEXEExists = false;
    bool FFLACInvolved = false;
    bool FScanAborted = false;
    QList<TMPEGNode> FNodes;
    QList<TBitrateItem> FBRFilesList;
    QList<TMPEGAnalyzeItem> FResultList;
    QPointer<TMP3AnalyzeWaitThread> FWaitThread;
};
