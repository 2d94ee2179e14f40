/*
 * Joins MPEG audio sources without re-encoding by copying their frames into one QSaveFile for the
 * chosen name. CheckSources can compare the sources' rate and channel mode in advance. run scans
 * each source with TMPEGFrameScanner, hands its frames to TMPEGStreamWriter, adds silent frames
 * between sources and reports progress. After the last source, Finish writes the header from the
 * first joined source's delay and LAME tag and the last one's padding. The sync-behind then
 * completes and commit replaces the chosen file; a stop, no joined source or any write error
 * cancels the temporary file instead.
 */
#include "framecopythread.h"

#include "audiofile/mpeg/mpegframescanner.h"
#include "audiofile/mpeg/mpegstreamwriter.h"
#include "audiofile/vexaaudiofile.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

namespace {
// Frames between two looks at pause and cancel; the progress goes out at most
// every kProgressMs.
constexpr int kProgressFrames = 256;
// Milliseconds between two progress calls, checked only on every kProgressFrames-th frame.
constexpr qint64 kProgressMs = 100;
// The disk starts on the frames every this many bytes, and a sync follows
// behind, while the next are copied, so that the result's final sync has
// little left to wait for.
constexpr qint64 kWriteBackBytes = 4 << 20;

// The rate as a number with no decimals, for the source mismatch messages.
QString rateText(quint32 ARate)
{
    return Format(QStringLiteral("%.0n"), {double(ARate)});
}
} // namespace

TFrameCopyThread::TFrameCopyThread(const TEncodeParams &AParams) : TJoinWorker(AParams) {}

qint64 TFrameCopyThread::SilentFrames(double ASeconds, int ASampleRate, int ASamplesPerFrame)
{
    // Any non-positive input gives no silence.
    if (ASeconds <= 0 || ASampleRate <= 0 || ASamplesPerFrame <= 0)
        return 0;
    // Rounded half to even: 2 seconds at 44100 Hz with 1152 samples per frame is 88200 / 1152 =
    // 76.56, so 77 frames.
    return RoundHalfEven(ASeconds * ASampleRate / ASamplesPerFrame);
}

// Returns the first problem as a message for the user, or empty when all sources match; each
// source is compared with the first one that opens.
QString TFrameCopyThread::CheckSources(const QStringList &AFiles)
{
    TMPEGStreamFormat first;
    for (const QString &file : AFiles) {
        const QString name = QDir::toNativeSeparators(file);
        TMPEGFrameScanner scanner;
        // A source that cannot be opened gets the CopyJoinCannotRead text; any other open problem
        // gets the CopyJoinNotLayer3 text.
        if (!scanner.OpenFile(file)) {
            if (scanner.Problem() == TMPEGFrameScanner::TProblem::CannotOpen)
                return Format(Text(TMiscText::CopyJoinCannotRead), {name});
            return Format(Text(TMiscText::CopyJoinNotLayer3), {name});
        }
        const TMPEGStreamFormat &format = scanner.Format();
        if (!first.IsValid()) {
            first = format;
            continue;
        }
        if (format.SampleRate != first.SampleRate)
            return Format(Text(TMiscText::CopyJoinOtherRate),
                          {name, rateText(format.SampleRate), rateText(first.SampleRate)});
        // The message says which side the source is on: a mono source among stereo ones, or the
        // reverse.
        if (format.Mono != first.Mono)
            return Format(Text(format.Mono ? TMiscText::CopyJoinMonoSource : TMiscText::CopyJoinStereoSource), {name});
    }
    return {};
}

void TFrameCopyThread::run()
{
    const int count = FFileList.Count();
    AddToLog(
        Format(QStringLiteral("Join of %d files into %s without re-encoding"), {count, FEncodeParams.JoinedFilename}));
    FSourceSeconds = QList<double>(count, 0.0);
    // Frames need no working copy: they go straight into a temporary file
    // beside the chosen name, which replaces it only once complete.
    QSaveFile out(FEncodeParams.JoinedFilename);
    // Without the direct-write fallback, QSaveFile fails rather than writing straight into the
    // chosen file, so that file stays untouched until commit.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        AddWriteError(out.errorString());
        return;
    }
    FEncodedFileName = FEncodeParams.JoinedFilename;
    // Room for the tags and chapters written after the join: they go into it
    // without the frames being copied once more.
    if (const int room = FEncodeParams.MP3EncodeParams.ResultTagRoom; room > 0) {
        QString reason;
        if (!FileGuards::WriteAll(out, TVexaAudioFile::RoomForTag(room), &reason)) {
            AddWriteError(reason);
            // cancelWriting drops the temporary file.
            out.cancelWriting();
            return;
        }
    }

    TMPEGStreamWriter writer(out);
    FileGuards::TSyncBehind syncBehind(out);
    TMPEGStreamFormat format; // the first joined source's; every other must match it
    bool begun = false;
    bool writeFailed = false;
    // The defaults hold until the first joined source gives its own values.
    int encoderDelay = TMPEGStreamWriter::kDefaultEncoderDelay;
    int padding = TMPEGStreamWriter::kDefaultPadding;
    QByteArray lameTemplate;
    int joined = 0;
    // Index of the last source that joined, for the padding trim after Finish.
    int lastJoined = -1;
    QElapsedTimer progressClock;
    qint64 writtenBack = 0;

    // Ends early on a stop or a write error.
    for (int i = 0; i < count && !Terminated() && !writeFailed; ++i) {
        FPauseEvent.Wait();
        FEncoderOperation = eoTranscoding;
        FCurrentFile = i;
        FPercent = 0;
        const QString source = FFileList.Filename(i);
        FFileList.SetModified(i, false);
        FFileList.UpdateFilenames(i, FEncodeParams.JoinedFilename, source);
        AddToLog(Format(QStringLiteral("Source %d of %d: %s"), {i + 1, count, source}));

        TMPEGFrameScanner scanner;
        // The scanner is given the first joined source's format, which stays empty until the first
        // frame is written.
        if (!scanner.OpenFile(source, format)) {
            const bool unreadable = scanner.Problem() == TMPEGFrameScanner::TProblem::CannotOpen;
            const QString item = unreadable ? QStringLiteral("The file could not be opened.")
                                            : QStringLiteral("The file contains no audio.");
            AddError(Format(unreadable ? QStringLiteral("Unable to create source stream. File: %s")
                                       : QStringLiteral("The file contains no audio. File: %s"),
                            {source}),
                     item, source);
            AddToLog(QStringLiteral("CopyError: ") + item);
            continue;
        }
        const TMPEGStreamFormat &sourceFormat = scanner.Format();
        const double rate = sourceFormat.SampleRate;
        const int samplesPerFrame = sourceFormat.SamplesPerFrame();
        // At least 1, so the progress fraction never divides by zero.
        const qint64 range = qMax<qint64>(1, scanner.AudioEnd() - scanner.AudioStart());

        TMPEGAudioFrame frame;
        qint64 frames = 0;
        while (!writeFailed && scanner.Next(frame)) {
            // The first frame of the first source that yields one fixes the format and starts the
            // writer.
            if (!begun) {
                format = sourceFormat;
                writeFailed = !writer.Begin(frame.Header);
                begun = true;
            }
            // Once a write fails, no further frame is written and the loop ends.
            writeFailed = writeFailed || !writer.WriteFrame(scanner.FrameBytes(), frame.Header);
            if (++frames % kProgressFrames == 0) {
                // Every 4194304 bytes written, the sync-behind takes a step while copying goes on.
                if (writer.Bytes() - writtenBack >= kWriteBackBytes) {
                    syncBehind.Step();
                    writtenBack = writer.Bytes();
                }
                // Progress is the share of the source's audio bytes scanned, and the estimated
                // length divides the time so far by it: 30 s at 0.25 gives 120 s.
                const double fraction = double(scanner.Position() - scanner.AudioStart()) / double(range);
                const double position = double(frames) * samplesPerFrame / rate;
                SetSourceProgress(fraction, position, fraction > 0 ? position / fraction : 0);
                // The progress display waits for the window's thread: a few times a second is enough.
                if (!progressClock.isValid() || progressClock.elapsed() >= kProgressMs) {
                    CallThreadMethod();
                    progressClock.start();
                }
                FPauseEvent.Wait();
                // A stop is seen only here, every kProgressFrames frames.
                if (Terminated())
                    break;
            }
        }
        if (Terminated())
            break;
        if (writeFailed) {
            AddWriteError(FileGuards::DeviceErrorText(out));
            break;
        }

        const TMPEGScanStats &stats = scanner.Stats();
        // A source that opened but gave no frames is reported and skipped.
        if (stats.Frames == 0) {
            AddError(Format(QStringLiteral("The file contains no audio. File: %s"), {source}),
                     QStringLiteral("The file contains no audio."), source);
            AddToLog(QStringLiteral("CopyError: no audio"));
            continue;
        }
        AddToLog(Format(QStringLiteral("Copied %d frames (%d bytes) from %d to %d"),
                        {stats.Frames, stats.FrameBytes, scanner.AudioStart(), scanner.AudioEnd()}));
        if (stats.VBRHeader)
            AddToLog(
                Format(QStringLiteral("Left out the source's %s frame"), {QString::fromLatin1(stats.VBRHeaderID)}));
        if (stats.GarbageBytes > 0)
            AddToLog(Format(QStringLiteral("Skipped %d bytes of garbage in %d places"),
                            {stats.GarbageBytes, stats.GarbageRuns}));
        if (stats.ForeignFrames > 0)
            AddToLog(Format(QStringLiteral("Dropped %d frames of another layer, rate or channel count"),
                            {stats.ForeignFrames}));
        if (stats.TruncatedFrames > 0)
            AddToLog(QStringLiteral("Dropped the truncated last frame"));
        if (stats.FirstMainDataBegin > 0)
            AddToLog(Format(QStringLiteral("The first frame takes %d bytes from before the source "
                                           "(cut from a longer stream): it is lost on decoding"),
                            {stats.FirstMainDataBegin}));

        // The first source's delay and the last source's padding make the
        // joined stream's gapless start and end.
        if (joined == 0) {
            // A negative delay from the scanner means none was found, so the default is kept.
            encoderDelay = stats.EncoderDelay >= 0 ? stats.EncoderDelay : TMPEGStreamWriter::kDefaultEncoderDelay;
            lameTemplate = scanner.LAMETag();
        }
        // Each joined source overwrites this, so the last one's padding remains.
        padding = stats.Padding >= 0 ? stats.Padding : TMPEGStreamWriter::kDefaultPadding;
        ++joined;
        lastJoined = i;
        // Where the next source begins in the decoded audio, frame-exact: a
        // gapless player trims the encoder delay at the start.
        double samples = double(stats.Frames) * samplesPerFrame;
        // Only the first joined source loses its delay: 1000 frames of 1152 samples minus a 576
        // delay is 1151424 samples, 26.11 s at 44100 Hz.
        if (joined == 1)
            samples -= encoderDelay;
        // No silence follows the list's last entry.
        if (FEncodeParams.InsertSilenceBetweenTracks > 0 && i < count - 1) {
            const qint64 silent = SilentFrames(FEncodeParams.InsertSilenceBetweenTracks, int(rate), samplesPerFrame);
            if (!writer.WriteSilence(silent)) {
                writeFailed = true;
                AddWriteError(FileGuards::DeviceErrorText(out));
                break;
            }
            // The silence counts toward this source, so the next one starts after the gap.
            samples += double(silent) * samplesPerFrame;
            AddToLog(Format(QStringLiteral("%d silent frames"), {silent}));
        }
        // Clamped at 0 when the delay exceeds the frames.
        FSourceSeconds[i] = qMax(0.0, samples) / rate;
        SetSourceProgress(1.0, FSourceSeconds[i], FSourceSeconds[i]);
        CallThreadMethod();
        FFileList.SetModified(i, true);
        if (FCompletedFiles)
            FCompletedFiles->append(source);
        AddToLog(QStringLiteral("Source done"));
    }

    // Finish writes the header only when everything before it succeeded.
    if (Terminated() || joined == 0 || writeFailed || !writer.Finish(encoderDelay, padding, lameTemplate)) {
        // Stopped, nothing to join or a write error: the user's file stays unwritten.
        if (!Terminated() && joined > 0 && !writeFailed)
            AddWriteError();
        out.cancelWriting(); // the temporary file goes, the chosen name is untouched
        return;
    }
    // The last source's padding is trimmed at the end.
    if (lastJoined >= 0)
        FSourceSeconds[lastJoined] = qMax(0.0, FSourceSeconds[lastJoined] - double(padding) / format.SampleRate);
    AddToLog(Format(QStringLiteral("%s header: %d frames, %d bytes, encoder delay %d, padding %d"),
                    {writer.ConstantBitrate() ? QStringLiteral("Info") : QStringLiteral("Xing"), writer.AudioFrames(),
                     writer.Bytes(), encoderDelay, padding}));
    // Waits for the outstanding syncs; on failure the file is cancelled rather than committed.
    if (QString reason; !syncBehind.Finish(&reason)) {
        AddWriteError(reason);
        out.cancelWriting();
        return;
    }
    // commit puts the temporary file in place of the chosen name; only then does the join count as
    // written.
    FJoinedFileWritten = out.commit();
    if (!FJoinedFileWritten)
        AddWriteError(FileGuards::DeviceErrorText(out));
}
