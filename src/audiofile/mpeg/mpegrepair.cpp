/*
 * Rebuilds one Layer III file in a single pass. A TMPEGFrameScanner picks the frames to keep, and
 * a second handle on the input supplies the bytes in front of and behind the audio range. A
 * TMPEGStreamWriter writes everything into a QSaveFile behind a fresh header frame. AOutput
 * changes only on commit, and each failing path sets AReport.Problem.
 */
#include "mpegrepair.h"

#include "mpegstreamwriter.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr qint64 kCopyBlock = 65536;

// Copies [AFrom, ATo) of AIn to AOut in blocks.
bool copyRange(QFile &AIn, qint64 AFrom, qint64 ATo, QIODevice &AOut)
{
    // A failed seek, an empty read or a short write gives false. An empty range copies nothing and
    // succeeds.
    if (!AIn.seek(AFrom))
        return false;
    for (qint64 left = ATo - AFrom; left > 0;) {
        const QByteArray block = AIn.read(std::min(left, kCopyBlock));
        if (block.isEmpty() || AOut.write(block) != block.size())
            return false;
        left -= block.size();
    }
    return true;
}
} // namespace

bool TMPEGRepair::Repair(const QString &AInput, const QString &AOutput, TMPEGRepairReport &AReport)
{
    AReport = TMPEGRepairReport();
    TMPEGFrameScanner scanner;
    if (!scanner.OpenFile(AInput)) {
        switch (scanner.Problem()) {
        case TMPEGFrameScanner::TProblem::CannotOpen:
            AReport.Problem = QStringLiteral("the file cannot be read");
            break;
        case TMPEGFrameScanner::TProblem::NotLayer3:
            AReport.Problem = QStringLiteral("the file is not MPEG Layer III audio");
            break;
        default:
            AReport.Problem = QStringLiteral("the file holds no MPEG audio frames");
            break;
        }
        AReport.Stats = scanner.Stats();
        return false;
    }
    // This is a separate handle, so the tag copies can seek without touching the scanner's own
    // file position.
    QFile tags(AInput);
    if (!tags.open(QIODevice::ReadOnly)) {
        AReport.Problem = QStringLiteral("the file cannot be read");
        return false;
    }
    QSaveFile out(AOutput);
    if (!out.open(QIODevice::WriteOnly)) {
        AReport.Problem = out.errorString();
        return false;
    }
    // The leading ID3v2 tag stays in front.
    const QByteArray head = tags.read(3);
    // Without "ID3" at byte 0 nothing goes in front. With it, every byte from 0 up to AudioStart()
    // is copied unchanged.
    bool ok = head != "ID3" || copyRange(tags, 0, scanner.AudioStart(), out);

    TMPEGStreamWriter writer(out);
    TMPEGAudioFrame frame;
    bool begun = false;
    while (ok && scanner.Next(frame)) {
        if (!begun) {
            // The first taken frame's header fixes the version, rate and mode of the new header
            // frame.
            ok = writer.Begin(frame.Header);
            begun = true;
        }
        ok = ok && writer.WriteFrame(scanner.FrameBytes(), frame.Header);
    }
    const TMPEGScanStats &stats = scanner.Stats();
    // When no frame was taken, Begin and Finish never run and the repair fails here. A value of -1
    // means the source had no LAME tag, so the writer's default is used.
    ok = ok && begun &&
         writer.Finish(stats.EncoderDelay >= 0 ? stats.EncoderDelay : TMPEGStreamWriter::kDefaultEncoderDelay,
                       stats.Padding >= 0 ? stats.Padding : TMPEGStreamWriter::kDefaultPadding, scanner.LAMETag());
    // The trailing tags stay behind the frames.
    ok = ok && copyRange(tags, scanner.AudioEnd(), tags.size(), out);
    AReport.Stats = stats;
    AReport.FramesWritten = writer.AudioFrames();
    if (!ok) {
        // A failure with no device error, such as no frames or a failed input read, is reported as
        // a plain write error.
        AReport.Problem = out.error() != QFileDevice::NoError ? out.errorString() : QStringLiteral("write error");
        // Discards the temporary file, so AOutput is left as it was.
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        AReport.Problem = out.errorString();
        return false;
    }
    return true;
}

QStringList TMPEGRepair::ReportLines(const TMPEGRepairReport &AReport)
{
    const TMPEGScanStats &s = AReport.Stats;
    QStringList lines;
    lines << QStringLiteral("Frames copied: %1").arg(AReport.FramesWritten);
    lines << QStringLiteral("Garbage skipped: %1 bytes in %2 places").arg(s.GarbageBytes).arg(s.GarbageRuns);
    lines << QStringLiteral("Foreign frames dropped: %1").arg(s.ForeignFrames);
    lines << QStringLiteral("Truncated frames dropped: %1").arg(s.TruncatedFrames);
    if (s.VBRHeader)
        lines << QStringLiteral("Old %1 header replaced (it claimed %2 frames)")
                     .arg(QString::fromLatin1(s.VBRHeaderID))
                     .arg(s.VBRHeaderFrames);
    return lines;
}
