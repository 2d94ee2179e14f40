/*
 * Runs the main window's join command without any window. JoinActionExecute checks the rows and
 * decides between a frame copy and a re-encode. It then asks for the output name, checks it,
 * builds the job record with BuildEncodeParams and starts a TEncodeWaitThread. While the thread
 * runs, OnEncodeProgress turns the thread's operation and counters into the shared
 * JoinProgressView, which Publish hands to ProgressChanged. OnEncodeDone copies the thread's
 * results into the Last… fields and clears FEncodeThread; unless the join was aborted, it closes
 * the progress and calls AfterJoin before JoinFinished is emitted. Only one join runs at a time,
 * keyed on FEncodeThread, and FProgressOpen and FAborted keep late progress calls from reopening a
 * closed view.
 */
#include "joincommand.h"

#include "audiofile/vexaclasshelper.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "encoderpresets.h"
#include "encodewaitthread.h"
#include "encodinghelpers.h"
#include "framecopythread.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "outputformat.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

JoinCommand::JoinCommand(Callbacks ACallbacks, QObject *AParent) : QObject(AParent), FCallbacks(std::move(ACallbacks))
{
}

JoinCommand::~JoinCommand()
{
    // The threads end on their own; nothing of ours may be called any more.
    if (FEncodeThread) {
        FEncodeThread->SetThreadMethod({});
        FEncodeThread->SetOnTerminate({});
        FEncodeThread->TerminateThread();
    }
}

// Each row counts as lossless when IsLosslessFile accepts it, else as lossy. AAsk is consulted
// only when both kinds appear, and a missing AAsk means No. Two lossy rows, or an empty list,
// return true without asking.
bool JoinCommand::ConfirmMixedFileTypes(const QStringList &ARows, const std::function<bool(const QString &)> &AAsk)
{
    bool lossless = false;
    bool lossy = false;
    for (const QString &row : ARows) {
        if (TVexaClassHelper::IsLosslessFile(row))
            lossless = true;
        else
            lossy = true;
    }
    if (lossless && lossy)
        return AAsk && AAsk(QStringLiteral("Mixed file types. Continue?"));
    return true;
}

// The source check comes first, so an output that is also a source reports that even when its
// folder is unwritable too. The folder comes from the absolute path, so a bare name is checked
// against the current directory.
QString JoinCommand::CheckOutputFile(const QString &AOutput, const QStringList &ARows)
{
    for (const QString &row : ARows)
        if (FileGuards::IsSameFile(AOutput, row))
            return Format(Text(TMiscText::OutputIsASource), {QDir::toNativeSeparators(row)});
    const QFileInfo folder(QFileInfo(AOutput).absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return Format(Text(TMiscText::FolderNotWritable), {QDir::toNativeSeparators(folder.filePath())});
    return {};
}

// Starts from a default record and takes only the per-format records from ASettings. The MP3
// record gets its preset resolved by GetLamePreset and loses its custom LAME parameters, and
// Vorbis gain is made non-verbose.
TEncodeParams JoinCommand::BuildEncodeParams(const TEncodeParams &ASettings, TEncoderMode AMode,
                                             const TToolFileList &AFileList, const QString &AResultFilename,
                                             int ASilenceSeconds, const QString &AEncoderFolder)
{
    TEncodeParams p;
    p.MP3EncodeParams = ASettings.MP3EncodeParams;
    p.MP3EncodeParams.LamePreset = GetLamePreset(ASettings.MP3EncodeParams);
    p.MP3EncodeParams.CustomLameParams.clear();
    p.MPCEncodeParams = ASettings.MPCEncodeParams;
    p.OggEncodeParams = ASettings.OggEncodeParams;
    p.OggEncodeParams.VerboseVorbisGain = false;
    p.FLACEncodeParams = ASettings.FLACEncodeParams;
    p.WAVPackEncodeParams = ASettings.WAVPackEncodeParams;
    p.WMAEncodeParams = ASettings.WMAEncodeParams;
    p.AACEncodeParams = ASettings.AACEncodeParams;
    p.MP4EncodeParams = ASettings.MP4EncodeParams;
    p.M4AEncodeParams = ASettings.M4AEncodeParams;
    // Every encoder and gain tool from the encoder folder, by the names the program uses.
    for (const TOutputFormat &format : TOutputFormat::All()) {
        // Formats without an encoder path or gain tool are skipped. AEncoderFolder is joined
        // directly to the tool name, so it must end with a separator.
        if (format.EncoderPath)
            format.EncoderPath(p) = AEncoderFolder + QLatin1String(format.EncoderTool);
        if (format.HasGainTool())
            format.Gain.Path(p) = AEncoderFolder + QLatin1String(format.Gain.Name);
    }
    p.JoinedFilename = AResultFilename;
    p.JoinMode = true;
    p.InsertSilenceBetweenTracks = ASilenceSeconds;
    p.EncoderMode = AMode;
    p.FileList.CopyFrom(AFileList, false);
    p.OverwriteExistingFiles = true;
    p.AppendNumberOnExistingFiles = true;
    return p;
}

// Returns false with nothing started when a join is already running, fewer than two rows are
// listed, the user answers No, or the output name is missing or unusable. Every refusal except a
// running join or a No answer shows its reason through ShowError when that callback is set.
bool JoinCommand::JoinActionExecute()
{
    if (FEncodeThread)
        return false; // one join at a time
    FEncodeMode = ActiveEncoderMode;
    if (Rows.size() < 2) {
        if (FCallbacks.ShowError)
            FCallbacks.ShowError(Text(TMiscText::AddTwoFiles));
        return false;
    }
    if (WarnMixedFileModes && !ConfirmMixedFileTypes(Rows, FCallbacks.AskYesNo))
        return false;

    // A join without re-encoding needs sources whose frames fit together.
    bool copyFrames = FEncodeMode == emToMP3 && Settings.MP3EncodeParams.JoinWithoutReencoding;
    if (copyFrames) {
        const QString problem = TFrameCopyThread::CheckSources(Rows);
        if (!problem.isEmpty()) {
            // Without a question callback re-encoding cannot be offered, so the join is refused
            // and the reason shown.
            if (!FCallbacks.AskYesNo) {
                if (FCallbacks.ShowError)
                    FCallbacks.ShowError(problem);
                return false;
            }
            if (!FCallbacks.AskYesNo(problem + QStringLiteral("\r\n\r\n") + Text(TMiscText::CopyJoinOfferReencoding)))
                return false;
            // On Yes the join goes on as a re-encode; copyFrames false later overrides
            // JoinWithoutReencoding in the job record.
            copyFrames = false;
        }
    }

    FAborted = false;
    FFileList.ClearList();
    for (const QString &row : Rows)
        FFileList.AddFile(row, -1, true);
    // The count is taken from the built list, not from Rows; it is what the caption, the overall
    // bar and the "file of files" texts use.
    FTotalFiles = FFileList.Count();
    // Cleared so that a missing or cancelled save dialog leaves an empty name, which is refused
    // below.
    FResultFilename.clear();

    const QString ext = TEncodingHelpers::GetFileExtByType(FEncodeMode);
    const QString name = TEncodingHelpers::GetOutputFormatName(FEncodeMode);
    if (FCallbacks.ChooseOutputFile)
        FResultFilename =
            FCallbacks.ChooseOutputFile(QStringLiteral("joined") + ext, ext,
                                        Format(QStringLiteral("%s %s|*%s"), {name, Text(TMiscText::Files), ext}));
    // A name of only whitespace counts as cancelled.
    if (FResultFilename.trimmed().isEmpty()) {
        if (FCallbacks.ShowError)
            FCallbacks.ShowError(Text(TMiscText::NoOutputChosen));
        return false;
    }
    // Found out now, not after the whole encode: the joined file must not
    // replace a source, and its folder must take it.
    if (const QString problem = CheckOutputFile(FResultFilename, Rows); !problem.isEmpty()) {
        if (FCallbacks.ShowError)
            FCallbacks.ShowError(problem);
        return false;
    }

    TEncodeParams params =
        BuildEncodeParams(Settings, FEncodeMode, FFileList, FResultFilename, InsertSilenceSeconds, EncoderFolder);
    // BuildEncodeParams copies the window's JoinWithoutReencoding; it is replaced by the decision
    // above. That decision is false outside MP3 mode or after the user chose re-encoding. Room for
    // tags is kept only for a frame copy.
    params.MP3EncodeParams.JoinWithoutReencoding = copyFrames;
    params.MP3EncodeParams.ResultTagRoom = copyFrames ? ResultTagRoom : 0;
    // Reset so that rows hidden by a previous join's normalizing step are visible again.
    FView = JoinProgressView{};
    FView.OverallMax = FTotalFiles;
    FView.Caption = Format(Text(TMiscText::JoiningCaption), {FTotalFiles, name});
    FView.CurrentLabel = QStringLiteral("Current file:");
    FProgressOpen = true;
    FLastErrors.clear();
    FLastErrorItems.clear();
    FLastOutputWritten = false;
    FLastCopiedFrames = copyFrames;

    // FEncodeThread is a QPointer, so it reads null once the thread object is destroyed. Both
    // callbacks are set before start, so the first progress point already reaches this object.
    auto *thread = new TEncodeWaitThread(params);
    FEncodeThread = thread;
    thread->SetThreadMethod([this] { OnEncodeProgress(); });
    thread->SetOnTerminate([this](TEncodeWaitThread *t) { OnEncodeDone(t); });
    // Published before start, so the view opens with its caption and OverallMax before any
    // progress arrives.
    Publish();
    thread->start();
    return true;
}

void JoinCommand::Publish()
{
    if (FProgressOpen && FCallbacks.ProgressChanged)
        FCallbacks.ProgressChanged(FView);
}

void JoinCommand::OnEncodeProgress()
{
    // Progress arriving after the view closed or an abort is dropped.
    if (!FProgressOpen || FAborted || !FEncodeThread)
        return;
    const TEncodeWaitThread &t = *FEncodeThread;
    const int index = t.CurrentFile();
    // An index outside the file list gives an empty file name instead of reading past the list.
    const QString path = index >= 0 && index < FFileList.Count() ? FFileList.Filename(index) : QString();
    FView.Operation = t.EncoderOperation();
    switch (t.EncoderOperation()) {
    case eoTranscoding:
        FView.CurrentLabel = Text(TMiscText::CurrentFile);
        // The bar counts finished files while the texts and taskbar count from one: at index 2 of
        // 5 the bar stands at 2 and the text reads file 3 of 5.
        FView.OverallBar = index;
        FView.OverallText = Format(Text(TMiscText::FileOfFiles), {index + 1, FTotalFiles});
        FView.FileBar = t.Percent();
        FView.FileName = path;
        FView.PositionText = Format(Text(TMiscText::PositionOf), {t.CurrentPosition(), t.TrackLength()});
        FView.TaskbarShown = true;
        FView.TaskbarPosition = index + 1;
        FView.TaskbarMax = FTotalFiles;
        break;
    // Normalizing fills the overall bar. Track gain shows per-file progress and hides the overall
    // row; album gain hides both rows.
    case eoNormalizing:
        FView.OverallBar = FView.OverallMax;
        if (t.IsTrackGain()) {
            FView.CurrentLabel = Text(TMiscText::NormalizingFile);
            FView.PositionText = Format(Text(TMiscText::NormalizingFileOfFiles), {index + 1, FTotalFiles});
            FView.FileBar = t.Percent();
            FView.FileName = path;
            FView.OverallText.clear();
            FView.OverallVisible = false;
        } else {
            FView.CurrentLabel = Text(TMiscText::NormalizingAlbum);
            FView.OverallVisible = false;
            FView.FileVisible = false;
        }
        break;
    case eoTranscodingTags:
        FView.OverallBar = index;
        FView.PositionText = Text(TMiscText::WritingTags);
        break;
    case eoApplyTags:
        FView.OverallBar = index;
        FView.PositionText = Text(TMiscText::ApplyingTags);
        break;
    case eoUndefined:
        break;
    }
    Publish();
}

void JoinCommand::OnEncodeDone(TEncodeWaitThread *AThread)
{
    FLastErrors = AThread->ErrorList();
    FLastErrorItems = AThread->ErrorFileList();
    FLastOutputWritten = AThread->OutputWritten();
    // Per row of the list: a path listed twice was joined once, at its first row.
    const QList<double> perSource = AThread->SourceSeconds();
    FLastSourceSeconds.clear();
    QSet<QString> seen;
    qsizetype next = 0;
    for (const QString &row : std::as_const(Rows)) {
        const bool first = !seen.contains(row);
        seen.insert(row);
        FLastSourceSeconds << (first && next < perSource.size() ? perSource.at(next++) : 0.0);
    }
    // Cleared before the callbacks, so IsRunning is false inside them and AfterJoin may start
    // another join.
    FEncodeThread = nullptr;
    // Read once, because a join started from one of the callbacks resets FAborted.
    const bool aborted = FAborted;
    // After an abort, AbortJoin already closed the progress, so it is not closed twice, and the
    // error box and AfterJoin are skipped.
    if (!aborted) {
        FProgressOpen = false;
        if (FCallbacks.ProgressClosed)
            FCallbacks.ProgressClosed();
        if (!FLastErrors.isEmpty() && FCallbacks.ShowError)
            FCallbacks.ShowError(FLastErrors.join(QStringLiteral("\r\n")));
    }
    FView.TaskbarShown = false;
    FView.TaskbarPosition = 0;
    FView.TaskbarMax = 0;
    if (!aborted && FCallbacks.AfterJoin)
        FCallbacks.AfterJoin(FResultFilename);
    emit JoinFinished();
}

void JoinCommand::StopThreadActionExecute()
{
    if (!FEncodeThread)
        return;
    FEncodeThread->PauseThread();
    // A missing AskYesNo counts as No, and the join simply resumes.
    const bool yes = FCallbacks.AskYesNo && FCallbacks.AskYesNo(Text(TMiscText::StopJoiningQuestion));
    if (!FEncodeThread)
        return; // ended while the question was open
    FEncodeThread->UnpauseThread();
    if (yes)
        AbortJoin();
}

// Does nothing without a thread or after an abort. The worker is unpaused first so it can reach
// its stop check. The progress closes at once, and OnEncodeDone later sees FAborted.
void JoinCommand::AbortJoin()
{
    if (!FEncodeThread || FAborted)
        return;
    FEncodeThread->UnpauseThread();
    FEncodeThread->TerminateThread();
    FProgressOpen = false;
    if (FCallbacks.ProgressClosed)
        FCallbacks.ProgressClosed();
    FAborted = true;
}

// Pause and unpause do nothing when no join is running.
void JoinCommand::PauseJoin()
{
    if (FEncodeThread)
        FEncodeThread->PauseThread();
}

void JoinCommand::UnpauseJoin()
{
    if (FEncodeThread)
        FEncodeThread->UnpauseThread();
}
