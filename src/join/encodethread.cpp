/*
 * Joins the sources of FFileList into one file by decoding each in turn and feeding all of them
 * into a single encoder or WMA writer. That encoder is started for the first source that opens,
 * kept for the whole join and paused between sources. For each source, run makes a private copy,
 * and EncodeFile opens a DecodeStream on it. StartEncoder then creates or re-targets the encoder,
 * the read loop reports progress and checks the encoder's state, and WriteSilence may follow.
 * Afterwards StopEncoder completes the output, RunGainTool may rewrite it in place and FinishJoin
 * follows; a stop or a join without audio discards the output instead.
 */
#include "encodethread.h"

#include "audiofile/vexaclasshelper.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "encodinghelpers.h"
#include "outputformat.h"
#include "platform/decodestream.h"
#include "platform/processencoder.h"
#include "platform/wavfileencoder.h"
#include "platform/wmawriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
// Bytes asked of the decode stream per read; the buffer in EncodeFile has this size.
constexpr qint64 kBlockSize = 20000;
// EncodeFile calls the thread method only when the byte position is a multiple of this.
constexpr qint64 kProgressStep = 4096;
} // namespace

TEncodeThread::TEncodeThread(const TEncodeParams &AParams, void *ACommand) : TJoinWorker(AParams)
{
    // A join needs only its parameters; the command is ignored.
    Q_UNUSED(ACommand);
}

TEncodeThread::~TEncodeThread()
{
    // A join that was stopped leaves its encoder open; release it here.
    FChan.reset();
    // Only one of the encoder and the WMA writer is ever set in a join, since StartEncoder picks
    // one by the format's start kind.
    FEncoder.reset();
    FWmaWriter.reset();
}

QString TEncodeThread::ErrorCodeMessage(AudioError ACode)
{
    // Maps each message-bearing code to fixed English text; aeOK and aeHandle fall through to the
    // empty result.
    switch (ACode) {
    case aeMemory:
        return QStringLiteral("There is insufficient memory.");
    case aeFileOpen:
        return QStringLiteral("The file could not be opened.");
    case aeFormat:
        return QStringLiteral("The sample format is not supported by the device/drivers.");
    case aeInit:
        return QStringLiteral("The audio library has not been started.");
    case aeNoLength:
        return QStringLiteral("The length must be specified when streaming from memory.");
    case aeNo3D:
        return QStringLiteral("Couldn't initialize 3D support for the stream.");
    case aeNoSound:
        return QStringLiteral("Only decoding streams are allowed without a sound device.");
    case aeFileForm:
        return QStringLiteral("The file's format is not recognised/supported.");
    case aeSpeaker:
        return QStringLiteral("The device/drivers do not support the requested speaker(s), or you're attempting to "
                              "assign a stereo stream to a mono speaker.");
    case aeCodec:
        return QStringLiteral("The file uses a codec that's not available/supported.");
    case aeUnknown:
        return QStringLiteral("Some other mystery problem!");
    case aeOK:
    case aeHandle:
        break;
    }
    return {}; // also for numbers that are no AudioError
}

QString TEncodeThread::ErrorCodeMessage(int ACode)
{
    // The int is cast without a check; values outside the switch's cases give an empty string.
    return ErrorCodeMessage(static_cast<AudioError>(ACode));
}

void TEncodeThread::run()
{
    // Cleared so that EncodeFile can record the first source that starts the encoder as the joined
    // output's name.
    FJoinedFilename.clear();
    AddToLog(Format(QStringLiteral("Join of %d files into %s"), {FFileList.Count(), FEncodeParams.JoinedFilename}));

    // One length per source, in list order; a source that fails keeps 0.
    FSourceSeconds = QList<double>(FFileList.Count(), 0.0);
    FSourcesWithAudio = 0;
    MakeWorkFolder();
    const QString ext = TEncodingHelpers::GetFileExtByType(FEncodeParams.EncoderMode);

    for (int i = 0; i < FFileList.Count(); ++i) {
        FActiveIndex = i;
        // Blocks here while paused, before the next source is set up.
        FPauseEvent.Wait();
        FEncoderOperation = eoTranscoding;
        FCurrentFile = i;

        FSourceFile = FFileList.Filename(i);
        FActiveCDTrackIndex = FFileList.DatabaseID(i);
        AddToLog(Format(QStringLiteral("Source %d of %d: %s"), {i + 1, FFileList.Count(), FSourceFile}));
        FRenameNeeded = true;

        // Each source gets its own working name from a fresh GUID, but only the first one that
        // starts the encoder becomes the actual output (see FJoinedFilename in EncodeFile).
        QString destination = FWorkFolder + TPlixGlobal::GetNewGUID() + ext;
        if (QFileInfo::exists(destination)) {
            destination = TVexaClassHelper::GetUniqueFilename(destination);
            AddToLog(QStringLiteral("Working output taken, using: ") + destination);
        }
        const QString source = FSourceFile;
        // Marks the source when its lower-cased suffix matches the output extension, e.g.
        // "Song.MP3" with ".mp3"; an unknown mode gives an empty extension, which never matches.
        FFileList.SetCopyOriginalContents(i, QLatin1Char('.') + QFileInfo(source).suffix().toLower() == ext &&
                                                 !ext.isEmpty());
        FFileList.UpdateFilenames(i, destination, source);

        FEncoderString = GetEncoderCommandLine(FEncodeParams, destination);
        AddToLog(FEncoderString.Tag + QStringLiteral(": ") + FEncoderString.Line);

        FOrgSourceName = source;
        // Decode from a private copy, so the source may change or go away meanwhile.
        // When the copy cannot be made, the source itself is read.
        const QString copy =
            TPlixGlobal::GetTempPath() + TPlixGlobal::GetNewGUID() + QLatin1Char('.') + QFileInfo(source).suffix();
        // QFile::copy does not overwrite an existing file, so any leftover of that name is removed
        // first.
        QFile::remove(copy);
        // Only regular files are copied; when there is no copy, decoding reads the source path
        // itself.
        const bool copied = QFileInfo(source).isFile() && QFile::copy(source, copy);
        FSourceFile = copied ? copy : source;
        AddToLog(copied ? QStringLiteral("Decoding the copy ") + copy
                        : QStringLiteral("Decoding the source itself (no copy could be made)"));

        FEncodedFileName = destination;
        EncodeFile();

        if (copied)
            QFile::remove(copy);
        // Restores the source's own name once the temporary copy is gone.
        FSourceFile = FOrgSourceName;
        // A stop breaks out only after the current source's copy has been removed.
        if (Terminated())
            break;
    }

    if (Terminated() || FSourcesWithAudio == 0) {
        // Stopped, or no source gave audio: release the encoder and leave the
        // user's file alone (every source already has its error).
        DiscardEncoder();
        // The work folder goes together with any working outputs left in it.
        QDir(FWorkFolder).removeRecursively();
        return;
    }
    // The order matters: the encoder must finish and close the output before the gain tool changes
    // that file in place, and both come before FinishJoin.
    StopEncoder();
    RunGainTool();
    FinishJoin();
}

bool TEncodeThread::StartEncoder(const QString &ADestination)
{
    // A mode without an output format cannot start.
    const TOutputFormat *format = TOutputFormat::Find(FEncodeParams.EncoderMode);
    if (!format)
        return false;
    // The first source with a channel creates the encoder at ADestination. For later sources the
    // WavWriter and Process cases break out, and the existing encoder is moved to the new channel
    // below, so ADestination is then unused.
    switch (format->Start) {
    case TEncoderStart::WavWriter:
        if (!FEncoder) {
            FEncoder = WavFileEncoder::Start(FChan.get(), ADestination);
            return FEncoder != nullptr;
        }
        break;
    case TEncoderStart::Process:
        if (!FEncoder) {
            // A process encoder needs the program from the command line that run built.
            if (!FEncoderString.HasProgram())
                return false;
            FEncoder = ProcessEncoder::Start(FChan.get(), FEncoderString.Program, FEncoderString.Arguments);
            // Lets the process encoder see a stop request.
            if (FEncoder)
                FEncoder->SetAbortCheck([this] { return Terminated(); });
            return FEncoder != nullptr;
        }
        break;
    case TEncoderStart::WmaWriter: {
        if (!FWmaWriter) {
            const TWMAEncodeParams &w = FEncodeParams.WMAEncodeParams;
            // A constant bitrate is stored in thousands, so a CBRBitrate of 128 passes 128000; a
            // VBR value is passed as stored.
            FWmaWriter = WmaWriter::Open(w.Frequency, w.Channels, w.IsCBR, w.IsCBR ? w.CBRBitrate * 1000 : w.VBRBitrate,
                                         ADestination);
            if (!FWmaWriter)
                return false;
        }
        // The writer takes PCM in its own rate and channel count.
        return FChan->SetOutputFormat(FWmaWriter->Format());
    }
    }
    // An encoder runs: move it to this source (converted to the encoder's format).
    if (!FEncoder->SetChannel(FChan.get()))
        return false;
    // Undoes the pause that EncodeFile set at the end of the previous source.
    FEncoder->SetPaused(false);
    return true;
}

void TEncodeThread::EncodeFile()
{
    // FActiveIndex is the list index set by run.
    const int i = FActiveIndex;
    FActiveSplitFile = 0;
    // The source counts as modified only once its audio has been encoded.
    FFileList.SetModified(i, false);

    FChan = DecodeStream::Open(FSourceFile);
    if (!FChan) {
        // The message is empty for codes without text; then only the file line is added to the
        // error list.
        const QString message = ErrorCodeMessage(AudioLibrary::LastError());
        FErrorList << Format(QStringLiteral("Unable to create source stream. File: %s"), {FOrgSourceName});
        if (!message.isEmpty()) {
            FErrorList << message;
            AddToLog(QStringLiteral("EncodeError: ") + message);
        }
        FErrorFileList.append(TEncoderErrorItem{FOrgSourceName, message});
        return;
    }

    // On failure the opened channel is dropped and the source is reported; the join goes on with
    // the next one.
    if (!StartEncoder(FEncodedFileName)) {
        FChan.reset();
        const QString text = QStringLiteral("Could not start encoder");
        AddToLog(QStringLiteral("EncodeError: ") + text);
        AddError(text, text, FOrgSourceName);
        return;
    }
    // The first source that starts the encoder names the single output written for the whole join.
    if (FJoinedFilename.isEmpty())
        FJoinedFilename = FEncodedFileName;
    // The length in the format that is actually delivered (after any conversion).
    FPos = FChan->Length();
    FLength = SecondsText(FChan->BytesToSeconds(FPos));

    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    bool failed = false;
    // Reads until the channel reports it is inactive or a stop is requested; a pause blocks inside
    // each pass.
    while (FChan->IsActive() && !Terminated()) {
        FPauseEvent.Wait();
        const qint64 position = FChan->Position();
        FCurrentPosition = SecondsText(FChan->BytesToSeconds(position));
        // Percent of the bytes delivered, rounded half to even and clamped to 0..100: 5000 of
        // 20000 bytes gives 25, and a length of 0 gives 0.
        FPercent =
            FPos > 0 ? static_cast<int>(qBound(
                           qint64(0), RoundHalfEven(100.0 * static_cast<double>(position) / static_cast<double>(FPos)),
                           qint64(100)))
                     : 0;
        if (position % kProgressStep == 0)
            CallThreadMethod();

        // Only the WMA writer is handed the bytes read here; for the other encoders the loop only
        // checks their state after the read.
        const qint64 got = FChan->Read(buffer.data(), kBlockSize);

        QString line, item, log;
        if (FWmaWriter) {
            if (got > 0 && !FWmaWriter->Write(buffer.constData(), got)) {
                // The writer's failure is classed by the audio library's last error.
                switch (AudioLibrary::LastError()) {
                case aeUnknown:
                    line = QStringLiteral("Some other mystery problem. File: %s");
                    item = QStringLiteral("Some other mystery problem");
                    log = QStringLiteral("writer error: unknown");
                    break;
                case aeMemory:
                    line = QStringLiteral("There is insufficent memory. File: %s");
                    item = QStringLiteral("There is insufficent memory");
                    log = QStringLiteral("writer error: out of memory");
                    break;
                case aeHandle:
                    line = QStringLiteral("The encoder handle is not valid. File: %s");
                    item = QStringLiteral("The encoder handle is not valid");
                    log = QStringLiteral("writer error: not a valid handle");
                    break;
                default:
                    break;
                }
            }
        } else if (FEncoder) {
            // Any state other than running ends this source with an error.
            switch (FEncoder->IsActive()) {
            case AudioEncoder::esStopped:
                line = QStringLiteral("The encoder is not running. File: %s");
                item = QStringLiteral("The encoder is not running");
                log = QStringLiteral("encoder stopped");
                break;
            case AudioEncoder::esPaused:
                line = QStringLiteral("The encoder is paused. File: %s");
                item = QStringLiteral("The encoder is paused");
                log = QStringLiteral("encoder paused");
                break;
            case AudioEncoder::esRunning:
                break;
            }
        }
        // The three strings are declared inside the loop, so each pass starts with none set; a
        // non-empty line means this source failed.
        if (!line.isEmpty()) {
            FErrorList << Format(line, {FOrgSourceName});
            FErrorFileList.append(TEncoderErrorItem{FOrgSourceName, item});
            AddToLog(log);
            // The encoder's own error text, when it has one, follows the generic line.
            if (FEncoder && !FEncoder->ErrorText().isEmpty())
                FErrorList << FEncoder->ErrorText();
            failed = true;
            break;
        }
    }

    // A position of 0 after a clean run means that no byte was ever decoded.
    if (!failed && !Terminated() && FChan->Position() == 0) {
        // A source that opened but decoded to nothing (an empty or damaged
        // file) adds nothing; it fails like one that cannot be opened.
        AddError(Format(QStringLiteral("The file contains no audio. File: %s"), {FOrgSourceName}),
                 QStringLiteral("The file contains no audio."), FOrgSourceName);
        AddToLog(QStringLiteral("EncodeError: no audio"));
        FChan.reset();
        // When an earlier source gave audio, the encoder and its output are kept for the next
        // source.
        if (FSourcesWithAudio == 0)
            DiscardEncoder(); // it took this source's format: the next source starts afresh
        return;
    }
    if (!failed) {
        // Counts the sources that reached the output; run discards the output when this stays 0.
        ++FSourcesWithAudio;
        FFileList.SetModified(i, true);
        if (FCompletedFiles)
            FCompletedFiles->append(FOrgSourceName);
    }
    // Paused so it idles through the gap until StartEncoder unpauses it for the next source.
    if (FEncoder)
        FEncoder->SetPaused(true);
    // Seconds actually decoded, read from the channel before it is released.
    FSourceSeconds[i] = FChan->BytesToSeconds(FChan->Position());
    FChan.reset();
    // No silence follows the last source; silence is written after the channel is gone, in the
    // encoder's own format.
    if (FEncodeParams.InsertSilenceBetweenTracks > 0 && i < FFileList.Count() - 1)
        WriteSilence();
    AddToLog(QStringLiteral("Source done"));
}

void TEncodeThread::WriteSilence()
{
    // Exactly the asked seconds in the output's own PCM format.
    const PcmFormat format = FWmaWriter ? FWmaWriter->Format() : FEncoder ? FEncoder->Format() : PcmFormat{};
    // Without a started writer or encoder there is no format, and so no silence.
    if (!format.IsValid())
        return;
    // For 44100 Hz 16-bit stereo, 176400 bytes per second, 2 seconds needs 352800 bytes.
    qint64 remaining = format.BytesPerSecond() * FEncodeParams.InsertSilenceBetweenTracks;
    // The chunk is the largest multiple of BlockAlign not above 65536, so no sample frame is
    // split: BlockAlign 4 gives 65536 and BlockAlign 6 gives 65532.
    const qint64 chunk = 65536 - 65536 % format.BlockAlign();
    const QByteArray zeros(chunk, '\0');
    while (remaining > 0) {
        const qint64 n = qMin(remaining, chunk);
        const bool ok = FWmaWriter ? FWmaWriter->Write(zeros.constData(), n) : FEncoder->Write(zeros.constData(), n);
        // A failed write ends the silence early; what was already written stays counted.
        if (!ok)
            return;
        remaining -= n;
        // The silence is added to this source's length, so the next source starts after the gap:
        // 352800 bytes at 176400 per second adds 2.0.
        FSourceSeconds[FActiveIndex] += static_cast<double>(n) / static_cast<double>(format.BytesPerSecond());
    }
}

void TEncodeThread::DiscardEncoder()
{
    FChan.reset();
    FEncoder.reset(); // ends an encoder process without waiting for its output
    FWmaWriter.reset();
    // Deletes whatever the discarded encoder had written to the joined output.
    if (!FJoinedFilename.isEmpty())
        QFile::remove(FJoinedFilename);
    // Cleared so that no later step hands on the deleted file.
    FJoinedFilename.clear();
}

void TEncodeThread::StopEncoder()
{
    bool ok = true;
    QString reason;
    if (FWmaWriter) {
        // Close completes the WMA file; the reason is set in advance and used only when ok is
        // false.
        ok = FWmaWriter->Close();
        reason = QStringLiteral("the WMA writer could not complete the file");
        FWmaWriter.reset();
    } else if (FEncoder) {
        // Stop lets the encoder finish; its error text is kept before the encoder is freed.
        ok = FEncoder->Stop();
        reason = FEncoder->ErrorText();
        FEncoder.reset();
    } else {
        return; // nothing was started: every source already has its error
    }
    const QFileInfo output(FJoinedFilename);
    // A successful stop still fails when the output is missing or has 0 bytes.
    if (ok && (!output.exists() || output.size() == 0)) {
        ok = false;
        reason = QStringLiteral("the encoder wrote no output");
    }
    if (!ok) {
        AddError(Format(QStringLiteral("The encoder did not complete the joined file. File: %s"),
                        {FEncodeParams.JoinedFilename}) +
                     (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')),
                 QStringLiteral("The encoder did not complete the joined file"), FEncodeParams.JoinedFilename);
        FJoinedFilename.clear(); // nothing sound to hand on
    }
}

void TEncodeThread::RunGainTool()
{
    // Reset so that progress reports track gain only while track mode runs below.
    FIsTrackGain = false;
    const TOutputFormat *format = TOutputFormat::Find(FEncodeParams.EncoderMode);
    if (!format || !format->HasGainTool())
        return;
    const TGainTool &gain = format->Gain;
    // Use decides from the settings whether gain is applied at all.
    if (!gain.Use(FEncodeParams) || FFileList.Count() == 0)
        return;
    // A tool without an album mode always works file by file.
    const bool trackMode = !gain.TrackMode || gain.TrackMode(FEncodeParams);
    const QString program = gain.Path(FEncodeParams);
    const bool verbose = gain.Verbose(FEncodeParams);
    // The tools change the files in place; their exit codes say nothing we act on.
    // Without a console to show, the verbose flag only adds the tool's output to the log.
    auto runTool = [this, &program, verbose](const QStringList &AArgs) {
        // Merged channels, so readAll also returns the tool's error output.
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(ProcessEncoder::ResolveProgram(program), AArgs);
        if (!tool.waitForStarted())
            return; // a tool that cannot be started is skipped
        // Closing stdin lets a tool that reads input see its end instead of waiting.
        tool.closeWriteChannel();
        // Waits with no time limit; no stop check runs while the tool works.
        tool.waitForFinished(-1);
        if (verbose)
            AddToLog(QString::fromLocal8Bit(tool.readAll()));
    };
    FEncoderOperation = eoNormalizing;
    if (trackMode) {
        FIsTrackGain = true;
        for (int i = 0; i < FFileList.Count(); ++i) {
            FCurrentFile = i;
            // Percent counts files started: with 3 files, index 0 gives 33, index 1 gives 67 and
            // index 2 gives 100.
            FPercent = static_cast<int>(RoundHalfEven(100.0 * (i + 1) / FFileList.Count()));
            CallThreadMethod();
            // In a join only the working output exists among these names.
            const QString name = FFileList.OldFilename(i);
            // Names that do not exist are skipped.
            if (QFileInfo::exists(name))
                runTool(gain.TrackArguments() + QStringList{name});
        }
    } else {
        FPercent = 100;
        CallThreadMethod();
        // Album mode runs the tool once, on every file that matches the format's pattern in the
        // first entry's folder, sorted by name.
        const QDir folder = QFileInfo(FFileList.OldFilename(0)).absoluteDir();
        QStringList files;
        for (const QString &name : folder.entryList({format->GainFilePattern()}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
        if (!files.isEmpty())
            runTool(gain.AlbumArguments() + files);
    }
}
