#include "encodethread.h"

#include "audiofile/vexaclasshelper.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/safefilecopy.h"
#include "encodinghelpers.h"
#include "platform/decodestream.h"
#include "platform/processencoder.h"
#include "platform/wavfileencoder.h"
#include "platform/wmawriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcJoin, "nimbal.join", QtInfoMsg)

namespace {
constexpr qint64 kBlockSize = 20000;
constexpr qint64 kProgressStep = 4096;
} // namespace

TEncodeThread::TEncodeThread(const TEncodeParams &AParams, void *ACommand) : FEncodeParams(AParams)
{
    Q_UNUSED(ACommand);
    FFileList.CopyFrom(AParams.FileList, false);
}

TEncodeThread::~TEncodeThread()
{
    // A join that was stopped leaves its encoder open; release it here.
    FChan.reset();
    FEncoder.reset();
    FWmaWriter.reset();
}

QString TEncodeThread::ErrorCodeMessage(int ACode)
{
    switch (ACode) {
    case 1: return QStringLiteral("There is insufficient memory.");
    case 2: return QStringLiteral("The file could not be opened.");
    case 6: return QStringLiteral("The sample format is not supported by the device/drivers.");
    case 8: return QStringLiteral("BASS_Init has not been successfully called.");
    case 20: return QStringLiteral("The length must be specified when streaming from memory.");
    case 21: return QStringLiteral("Couldn't initialize 3D support for the stream.");
    case 37:
        return QStringLiteral("Only decoding streams (BASS_STREAM_DECODE) are allowed when using the \"no sound\" device.");
    case 41: return QStringLiteral("The file's format is not recognised/supported.");
    case 42:
        return QStringLiteral("The device/drivers do not support the requested speaker(s), or you're attempting to assign a stereo stream to a mono speaker.");
    case 44: return QStringLiteral("The file uses a codec that's not available/supported.");
    case -1: return QStringLiteral("Some other mystery problem!");
    default: return {};
    }
}

void TEncodeThread::Pause()
{
    FPauseEvent.Close();
    FIsPaused = true;
}

void TEncodeThread::Unpause()
{
    FPauseEvent.Open();
    FIsPaused = false;
}

void TEncodeThread::Terminate()
{
    FStopRequested = true;
    requestInterruption();
    // A paused worker must be able to see the request.
    FPauseEvent.Release();
}

void TEncodeThread::GetEncodedFileNames(QStringList &AList) const
{
    AList.clear();
    for (int i = 0; i < FFileList.Count(); ++i)
        AList << FFileList.OldFilename(i);
}

void TEncodeThread::AddToLog(const QString &AText)
{
    FLog << AText;
    qCDebug(lcJoin).noquote() << AText;
}

void TEncodeThread::AddError(const QString &ALine, const QString &AItemText, const QString &AFilename)
{
    if (!ALine.isEmpty())
        FErrorList << ALine;
    FErrorFileList.append(TEncoderErrorItem{AFilename, AItemText});
}

void TEncodeThread::CallThreadMethod()
{
    if (FThreadMethod)
        FThreadMethod();
}

QString TEncodeThread::SecondsText(double ASeconds) const
{
    const qint64 total = RoundHalfEven(ASeconds);
    return Format(QStringLiteral("%.2d:%.2d"), {total / 60, total % 60});
}

void TEncodeThread::run()
{
    FJoinedFilename.clear();
    AddToLog(QStringLiteral("Start of encoding"));
    AddToLog(QStringLiteral("BASS already running"));
    AddToLog(QStringLiteral("Bass is inited"));

    FSourceSeconds = QList<double>(FFileList.Count(), 0.0);
    FSourcesWithAudio = 0;
    FWorkFolder = TPlixGlobal::GetTempPath() + TPlixGlobal::GetNewGUID() + QLatin1Char('/');
    QDir().mkpath(FWorkFolder);
    const QString ext = TEncodingHelpers::GetFileExtByType(FEncodeParams.EncoderMode);

    for (int i = 0; i < FFileList.Count(); ++i) {
        AddToLog(QStringLiteral("Processing file: ") + QString::number(i + 1));
        FActiveIndex = i;
        FPauseEvent.Wait();
        FEncoderOperation = eoTranscoding;
        FCurrentFile = i;

        FSourceFile = FFileList.Filename(i);
        FActiveCDTrackIndex = FFileList.DatabaseID(i);
        AddToLog(Format(QStringLiteral("source: %s, index: %d"), {FSourceFile, i}));
        AddToLog(QStringLiteral("SourceContainsUnicode"));
        FRenameNeeded = true;

        QString destination = FWorkFolder + TPlixGlobal::GetNewGUID() + ext;
        AddToLog(QStringLiteral("DestFile(1): ") + destination);
        AddToLog(QStringLiteral("DestFile(2): ") + destination);
        AddToLog(QStringLiteral("DestFile(3): ") + destination);
        if (QFileInfo::exists(destination)) {
            AddToLog(QStringLiteral("DestFile exists"));
            destination = TVexaClassHelper::GetUniqueFilename(destination);
            AddToLog(QStringLiteral("DestFile(4): ") + destination);
        }
        const QString source = FSourceFile;
        FFileList.SetCopyOriginalContents(
            i, QLatin1Char('.') + QFileInfo(source).suffix().toLower() == ext && !ext.isEmpty());
        FFileList.UpdateFilenames(i, destination, source);

        AddToLog(QStringLiteral("Before get encoder string"));
        FEncoderString = GetEncoderCommandLine(FEncodeParams, destination);
        AddToLog(FEncoderString.Tag);
        AddToLog(QStringLiteral("After get encoder string"));
        AddToLog(QStringLiteral("CmdLine: ") + FEncoderString.Line);

        FOrgSourceName = source;
        AddToLog(QStringLiteral("OrgSourceName: ") + FOrgSourceName);
        // Decode from a private copy, so the source may change or go away meanwhile.
        // When the copy cannot be made, the source itself is read.
        const QString copy = TPlixGlobal::GetTempPath() + TPlixGlobal::GetNewGUID() + QLatin1Char('.') +
                             QFileInfo(source).suffix();
        QFile::remove(copy);
        const bool copied = QFileInfo(source).isFile() && QFile::copy(source, copy);
        FSourceFile = copied ? copy : source;
        AddToLog(QStringLiteral("NewSourceName: ") + FOrgSourceName);

        AddToLog(QStringLiteral("-->Start to encode file"));
        FEncodedFileName = destination;
        EncodeFile();
        AddToLog(QStringLiteral("-->End of encode file: ") + destination);

        if (copied) {
            AddToLog(QStringLiteral("Delete temp sourcefile: ") + copy);
            QFile::remove(copy);
        }
        FSourceFile = FOrgSourceName;
        if (Terminated())
            break;
    }

    if (Terminated() || FSourcesWithAudio == 0) {
        // Stopped, or no source gave audio: release the encoder and leave the
        // user's file alone (every source already has its error).
        DiscardEncoder();
        QDir(FWorkFolder).removeRecursively();
        return;
    }
    StopEncoder();
    RunGainTool();
    FinishJoin();
}

bool TEncodeThread::StartEncoder(const QString &ADestination)
{
    switch (FEncodeParams.EncoderMode) {
    case emToWAVE:
        if (!FEncoder) {
            FEncoder = WavFileEncoder::Start(FChan.get(), ADestination);
            return FEncoder != nullptr;
        }
        break;
    case emToMP3:
    case emToFLAC:
    case emToOgg:
    case emToMPC:
    case emToWAVPack:
    case emToAAC:
    case emToMP4:
    case emToM4A:
        if (!FEncoder) {
            if (!FEncoderString.HasProgram())
                return false;
            FEncoder = ProcessEncoder::Start(FChan.get(), FEncoderString.Program, FEncoderString.Arguments);
            if (FEncoder)
                FEncoder->SetAbortCheck([this] { return Terminated(); });
            return FEncoder != nullptr;
        }
        break;
    case emToWMA: {
        if (!FWmaWriter) {
            const TWMAEncodeParams &w = FEncodeParams.WMAEncodeParams;
            FWmaWriter = WmaWriter::Open(w.Frequency, w.Channels, w.IsCBR,
                                         w.IsCBR ? w.CBRBitrate * 1000 : w.VBRBitrate, ADestination);
            if (!FWmaWriter)
                return false;
        }
        // The writer takes PCM in its own rate and channel count.
        return FChan->SetOutputFormat(FWmaWriter->Format());
    }
    case emUnknown:
        return false;
    }
    // An encoder runs: move it to this source (converted to the encoder's format).
    if (!FEncoder->SetChannel(FChan.get()))
        return false;
    FEncoder->SetPaused(false);
    return true;
}

void TEncodeThread::EncodeFile()
{
    const int i = FActiveIndex;
    FActiveSplitFile = 0;
    FFileList.SetModified(i, false);
    AddToLog(QStringLiteral("EncodeFile::"));

    FChan = DecodeStream::Open(FSourceFile);
    if (!FChan) {
        const QString message = ErrorCodeMessage(AudioLibrary::LastError());
        FErrorList << Format(QStringLiteral("Unable to create source stream. File: %s"), {FOrgSourceName});
        if (!message.isEmpty()) {
            FErrorList << message;
            AddToLog(QStringLiteral("EncodeError: ") + message);
        }
        FErrorFileList.append(TEncoderErrorItem{FOrgSourceName, message});
        return;
    }

    if (!StartEncoder(FEncodedFileName)) {
        FChan.reset();
        const QString text = QStringLiteral("Could not start encoder");
        AddToLog(QStringLiteral("Res0: ") + text);
        AddError(text, text, FOrgSourceName);
        return;
    }
    if (FJoinedFilename.isEmpty())
        FJoinedFilename = FEncodedFileName;
    // The length in the format that is actually delivered (after any conversion).
    FPos = FChan->Length();
    FLength = SecondsText(FChan->BytesToSeconds(FPos));

    QByteArray buffer(kBlockSize, Qt::Uninitialized);
    bool failed = false;
    while (FChan->IsActive() && !Terminated()) {
        FPauseEvent.Wait();
        const qint64 position = FChan->Position();
        FCurrentPosition = SecondsText(FChan->BytesToSeconds(position));
        FPercent = FPos > 0 ? static_cast<int>(qBound(qint64(0), RoundHalfEven(100.0 * static_cast<double>(position) / static_cast<double>(FPos)), qint64(100)))
                            : 0;
        if (position % kProgressStep == 0)
            CallThreadMethod();

        const qint64 got = FChan->Read(buffer.data(), kBlockSize);

        QString line, item, log;
        if (FWmaWriter) {
            if (got > 0 && !FWmaWriter->Write(buffer.constData(), got)) {
                switch (AudioLibrary::LastError()) {
                case aeUnknown:
                    line = QStringLiteral("Some other mystery problem. File: %s");
                    item = QStringLiteral("Some other mystery problem");
                    log = QStringLiteral("BASS_ERROR_UNKNOWN");
                    break;
                case aeMemory:
                    line = QStringLiteral("There is insufficent memory. File: %s");
                    item = QStringLiteral("There is insufficent memory");
                    log = QStringLiteral("BASS_ERROR_MEM");
                    break;
                case aeHandle:
                    line = QStringLiteral("The encoder handle is not valid. File: %s");
                    item = QStringLiteral("The encoder handle is not valid");
                    log = QStringLiteral("BASS_ERROR_HANDLE");
                    break;
                default:
                    break;
                }
            }
        } else if (FEncoder) {
            switch (FEncoder->IsActive()) {
            case AudioEncoder::esStopped:
                line = QStringLiteral("The encoder is not running. File: %s");
                item = QStringLiteral("The encoder is not running");
                log = QStringLiteral("BASS_ACTIVE_STOPPED");
                break;
            case AudioEncoder::esPaused:
                line = QStringLiteral("The encoder is paused. File: %s");
                item = QStringLiteral("The encoder is paused");
                log = QStringLiteral("BASS_ACTIVE_PAUSED");
                break;
            case AudioEncoder::esRunning:
                break;
            }
        }
        if (!line.isEmpty()) {
            FErrorList << Format(line, {FOrgSourceName});
            FErrorFileList.append(TEncoderErrorItem{FOrgSourceName, item});
            AddToLog(log);
            if (FEncoder && !FEncoder->ErrorText().isEmpty())
                FErrorList << FEncoder->ErrorText();
            failed = true;
            break;
        }
    }

    if (!failed && !Terminated() && FChan->Position() == 0) {
        // A source that opened but decoded to nothing (an empty or damaged
        // file) adds nothing; it fails like one that cannot be opened.
        AddError(Format(QStringLiteral("The file contains no audio. File: %s"), {FOrgSourceName}),
                 QStringLiteral("The file contains no audio."), FOrgSourceName);
        AddToLog(QStringLiteral("EncodeError: no audio"));
        FChan.reset();
        if (FSourcesWithAudio == 0)
            DiscardEncoder(); // it took this source's format: the next source starts afresh
        return;
    }
    if (!failed) {
        ++FSourcesWithAudio;
        FFileList.SetModified(i, true);
        if (FCompletedFiles)
            FCompletedFiles->append(FOrgSourceName);
    }
    if (FEncoder)
        FEncoder->SetPaused(true);
    FSourceSeconds[i] = FChan->BytesToSeconds(FChan->Position());
    FChan.reset();
    if (FEncodeParams.InsertSilenceBetweenTracks > 0 && i < FFileList.Count() - 1)
        WriteSilence();
    AddToLog(QStringLiteral("EncDone"));
}

void TEncodeThread::WriteSilence()
{
    // Exactly the asked seconds in the output's own PCM format.
    const PcmFormat format = FWmaWriter ? FWmaWriter->Format() : FEncoder ? FEncoder->Format() : PcmFormat{};
    if (!format.IsValid())
        return;
    qint64 remaining = format.BytesPerSecond() * FEncodeParams.InsertSilenceBetweenTracks;
    const qint64 chunk = 65536 - 65536 % format.BlockAlign();
    const QByteArray zeros(chunk, '\0');
    while (remaining > 0) {
        const qint64 n = qMin(remaining, chunk);
        const bool ok = FWmaWriter ? FWmaWriter->Write(zeros.constData(), n) : FEncoder->Write(zeros.constData(), n);
        if (!ok)
            return;
        remaining -= n;
        FSourceSeconds[FActiveIndex] += static_cast<double>(n) / static_cast<double>(format.BytesPerSecond());
    }
}

void TEncodeThread::DiscardEncoder()
{
    FChan.reset();
    FEncoder.reset(); // ends an encoder process without waiting for its output
    FWmaWriter.reset();
    if (!FJoinedFilename.isEmpty())
        QFile::remove(FJoinedFilename);
    FJoinedFilename.clear();
}

void TEncodeThread::StopEncoder()
{
    bool ok = true;
    QString reason;
    if (FWmaWriter) {
        ok = FWmaWriter->Close();
        reason = QStringLiteral("the WMA writer could not complete the file");
        FWmaWriter.reset();
    } else if (FEncoder) {
        ok = FEncoder->Stop();
        reason = FEncoder->ErrorText();
        FEncoder.reset();
    } else {
        return; // nothing was started: every source already has its error
    }
    const QFileInfo output(FJoinedFilename);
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
    FIsTrackGain = false;
    struct GainTool {
        bool run = false;
        bool trackMode = false;
        QString program;
        QStringList trackArgs;
        QStringList albumArgs;
        QString pattern;
        bool verbose = false;
    } g;
    const TEncodeParams &p = FEncodeParams;
    switch (p.EncoderMode) {
    case emToMP3:
        g = {p.MP3EncodeParams.UseMP3Gain, p.MP3EncodeParams.UseMP3TrackGain, p.MP3EncodeParams.MP3GainPath,
             {QStringLiteral("-r"), QStringLiteral("-c")}, {QStringLiteral("-a"), QStringLiteral("-c")},
             QStringLiteral("*.mp3"), p.MP3EncodeParams.VerboseMP3Gain};
        break;
    case emToFLAC:
        g = {p.FLACEncodeParams.UseFLACGain, true, p.FLACEncodeParams.MetaFlacPath,
             {QStringLiteral("--add-replay-gain")}, {}, {}, p.FLACEncodeParams.VerboseFLACGain};
        break;
    case emToOgg:
        g = {p.OggEncodeParams.UseVorbisGain, p.OggEncodeParams.UseVorbisTrackGain, p.OggEncodeParams.VorbisGainPath,
             {}, {QStringLiteral("-a")}, QStringLiteral("*.ogg"), p.OggEncodeParams.VerboseVorbisGain};
        break;
    case emToWAVPack:
        g = {p.WAVPackEncodeParams.UseWVPackGain, p.WAVPackEncodeParams.UseWVPackTrackGain,
             p.WAVPackEncodeParams.WVPackGainPath, {}, {QStringLiteral("-a")}, QStringLiteral("*.wv"),
             p.WAVPackEncodeParams.VerboseWVPackGain};
        break;
    default:
        return;
    }
    if (!g.run || FFileList.Count() == 0)
        return;
    // The tools change the files in place; their exit codes say nothing we act on.
    // Without a console to show, the verbose flag only adds the tool's output to the log.
    auto runTool = [this, &g](const QStringList &AArgs) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(ProcessEncoder::ResolveProgram(g.program), AArgs);
        if (!tool.waitForStarted())
            return; // a tool that cannot be started is skipped
        tool.closeWriteChannel();
        tool.waitForFinished(-1);
        if (g.verbose)
            AddToLog(QString::fromLocal8Bit(tool.readAll()));
    };
    FEncoderOperation = eoNormalizing;
    if (g.trackMode) {
        FIsTrackGain = true;
        for (int i = 0; i < FFileList.Count(); ++i) {
            FCurrentFile = i;
            FPercent = static_cast<int>(RoundHalfEven(100.0 * (i + 1) / FFileList.Count()));
            CallThreadMethod();
            // In a join only the working output exists among these names.
            const QString name = FFileList.OldFilename(i);
            if (QFileInfo::exists(name))
                runTool(g.trackArgs + QStringList{name});
        }
    } else {
        FPercent = 100;
        CallThreadMethod();
        const QDir folder = QFileInfo(FFileList.OldFilename(0)).absoluteDir();
        QStringList files;
        for (const QString &name : folder.entryList({g.pattern}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
        if (!files.isEmpty())
            runTool(g.albumArgs + files);
    }
}

void TEncodeThread::FinishJoin()
{
    if (!FJoinedFilename.isEmpty()) {
        QString reason;
        FJoinedFileWritten = SafeCopyFile(FJoinedFilename, FEncodeParams.JoinedFilename, &reason);
        if (!FJoinedFileWritten)
            AddError(Format(QStringLiteral("Could not write the joined file. File: %s"),
                            {FEncodeParams.JoinedFilename}) +
                         QStringLiteral(" (") + reason + QLatin1Char(')'),
                     QStringLiteral("Could not write the joined file"), FEncodeParams.JoinedFilename);
    }
    QDir(FWorkFolder).removeRecursively();
}
