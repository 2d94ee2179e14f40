/*
 * Checks one MPEG audio file at a time and writes an XML report as a list of lines. CheckMPEG
 * resets the per-file state and takes the tags and audio range from the audio-file library. It has
 * TMPEGInfoClass find the first frame, judges what lies in front of it, then walks the frames in
 * ScanFrames, counting sync errors and collecting each frame's bitrate. With a bitrate item it
 * also builds the distribution, adds penalty points and maps the score to a rating text; without
 * one only the scan runs and the result is empty. The getters read what the last CheckMPEG left.
 */
#include "mpegcheckerobject.h"

#include "mpeginfoclass.h"

#include "audiofile/mpeg/vexaaudiofilempegfile.h"
#include "audiofile/vexaaudiofile.h"
#include "core/fileguards.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/readaheadfile.h"
#include "core/vexaxmlhelper.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// Only a lead of exactly this many bytes is examined for a RIFF WAVE header.
constexpr qint64 kWaveHeaderSize = 72;
// Non-zero leading data shorter than this adds 100 points, which is a bad rating; longer data adds
// 1.
constexpr qint64 kSmallGarbage = 16384;
// Read size of the zero test.
constexpr qint64 kCopyBlock = 65536;
// Read-ahead size of the frame scan, large enough to hold many consecutive headers.
constexpr qint64 kScanBlockSize = 64 * 1024;

QString esc(const QString &AText)
{
    return TVexaXMLHelper::PrepareXMLString(AText);
}

QString flag(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}

// A tag line of the overview: present with its size, or absent.
QString tagLine(const char *AName, bool APresent, qint64 ASize)
{
    // An absent tag always shows size 0, whatever size it was given.
    return Format(QStringLiteral("  <%s value=\"%s\" size=\"%d\"/>"),
                  {QString::fromLatin1(AName), flag(APresent), APresent ? ASize : 0});
}

// True when every byte of [AFrom, ATo) is zero; read in blocks.
bool allZero(QIODevice &AStream, qint64 AFrom, qint64 ATo)
{
    // A failed seek or a short read counts as not zero, so the lead is then treated as junk.
    if (!AStream.seek(AFrom))
        return false;
    for (qint64 left = ATo - AFrom; left > 0;) {
        const QByteArray block = AStream.read(std::min(left, kCopyBlock));
        if (block.isEmpty())
            return false;
        if (std::any_of(block.cbegin(), block.cend(), [](char c) { return c != 0; }))
            return false;
        left -= block.size();
    }
    return true;
}

} // namespace

TMPEGCheckerObject::TMPEGCheckerObject()
    : FAF(std::make_unique<TVexaAudioFile>()), FMPEGInfoClass(std::make_unique<TMPEGInfoClass>())
{
    // Started here as well, so ExtractReport gives a well-formed document even before the first
    // check.
    StartLog();
}

TMPEGCheckerObject::~TMPEGCheckerObject() = default;

// 0 or less is good, 1 is medium, 2 to 7 is poor, and 8 or more is bad. Three sync errors score 3
// (poor); any single 100-point penalty is bad.
QString TMPEGCheckerObject::RatingText(int AScore)
{
    if (AScore <= 0)
        return Text(TMPEGAText::Good);
    if (AScore == 1)
        return Text(TMPEGAText::Medium);
    if (AScore < 8)
        return Text(TMPEGAText::Poor);
    return Text(TMPEGAText::Bad);
}

void TMPEGCheckerObject::StartLog()
{
    FReportLog.clear();
    FReportLog << TVexaXMLHelper::GetXMLProcessingInstruction() << QStringLiteral("<Analysis>");
}

QString TMPEGCheckerObject::ExtractReport() const
{
    QString text;
    for (const QString &line : FReportLog)
        text += line + QStringLiteral("\r\n");
    // The closing tag is added on output and not stored, so the report can be extracted
    // repeatedly.
    return text + QStringLiteral("</Analysis>");
}

bool TMPEGCheckerObject::IsComplete() const
{
    // Incomplete when no frame with a length was seen.
    if (FLastSyncPos < 0)
        return false;
    const qint64 length = FLastFrameLength > 0 ? FLastFrameLength : FMPEGInfoClass->FrameSize();
    // Example: a last sync at 1000 with a length of 418 is complete when the audio ends at 1418 or
    // later, and incomplete at 1417.
    return FLastSyncPos + length <= FMPEGEnd;
}

QString TMPEGCheckerObject::CheckMPEG(const QString &AFilename, TBitrateItem *ABitrateItem, bool ABadPics)
{
    // Nothing of the previous file survives.
    FNullFile = false;
    // Without a bitrate item the run is silent: no overview, distribution, penalties or rating.
    FReportingOn = ABitrateItem != nullptr;
    FMPEGErrorScore = 0;
    FMPEGSyncErrors = 0;
    FSyncsRead = 0;
    FCalculatedBitrate = 0;
    FIsVBRButNotDetected = false;
    FIncorrectVBR = false;
    FBrokenXINGHeader = false;
    FHasLeadingWAVEHeader = false;
    FBadLeadingData = false;
    FLeadingByteCount = 0;
    FXingEnd = 0;
    FXingExpectedOffset = 0;
    FFirstFrame = TMPEGFrame();
    FLastSyncPos = -1;
    FLastFrameLength = 0;
    FNumberList.clear();
    FBitrateList.clear();
    FBitrateSumKbps = 0;
    FFileSize = FMPEGStart = FMPEGEnd = FMPEGSize = 0;
    StartLog();

    if (!FAF->LoadFromFile(AFilename))
        throw EVexaAudioFile(Format(QStringLiteral("Cannot open %s"), {AFilename}));
    const TVexaAudioFileMPEGFile *mpeg = FAF->MPEGObject();
    // Duration and VBR come from the library's MPEG object only when the file is MPEG there;
    // otherwise they are false and 0.
    const bool isMPEG = FAF->ActiveFileType() == aftMPEG && mpeg->Exists();
    FIsVBR = isMPEG && mpeg->IsVBR();
    FFileDurationSeconds = isMPEG ? mpeg->Duration() : 0;
    const TContainedTags tags = FAF->GetTags();
    FBadAPE = FAF->BadAPETag();
    const qint64 id3v2Size = tags.ID3v2 ? FAF->ID3v2Size() : 0;

    // Large blocks: the frames are read one after the other, their headers in place.
    TReadAheadFile file(kScanBlockSize);
    if (file.Open(AFilename) != TReadAheadFile::orOpened)
        throw EVexaAudioFile(Format(QStringLiteral("Cannot open %s: %s"), {AFilename, FileGuards::LastSystemError()}));
    FFileSize = file.size();
    // The library's range, kept inside the file.
    FMPEGStart = std::clamp<qint64>(FAF->AudioStartPosition(), 0, FFileSize);
    FMPEGEnd = std::clamp<qint64>(FAF->AudioEndPosition(), FMPEGStart, FFileSize);
    FMPEGSize = FMPEGEnd - FMPEGStart;
    file.seek(FMPEGStart);

    // The file offset of the first frame found; the scan later begins at FMPEGStart, not here.
    const qint64 firstSync = FMPEGInfoClass->Decode2(file, id3v2Size, tags.ID3v1);
    // The summary may find its first frame (or give up) behind the audio range:
    // in a trailing tag, or where the tags overlap. What leads is within the range.
    const qint64 leadEnd = std::min(firstSync, FMPEGEnd);

    // A RIFF WAVE header in front of the MPEG data belongs to the file's container.
    if (leadEnd - FMPEGStart == kWaveHeaderSize && file.seek(FMPEGStart)) {
        const QByteArray head = file.read(16);
        if (head.size() == 16 && head.startsWith("RIFF") && head.mid(8, 7) == "WAVEfmt") {
            FMPEGStart += kWaveHeaderSize;
            FHasLeadingWAVEHeader = true;
        }
    }

    // After a WAVE header, start equals leadEnd and nothing here runs.
    if (leadEnd > FMPEGStart) {
        // Zero padding is absorbed into the lead-in. Any other byte makes the whole lead junk: 300
        // junk bytes give FLeadingByteCount 300 and 100 points.
        if (allZero(file, FMPEGStart, leadEnd)) {
            FMPEGStart = leadEnd;
        } else {
            FBadLeadingData = true;
            FLeadingByteCount = leadEnd - FMPEGStart;
            FMPEGErrorScore += FLeadingByteCount < kSmallGarbage ? 100 : 1;
        }
    }

    FDetectedVersion = FMPEGInfoClass->MPEGVersion();
    // The length comparison is made only for a stream the summary reports as VBR.
    if (FMPEGInfoClass->VBR())
        VBRLengthCheck();

    if (FReportingOn) {
        WriteOverview(AFilename);
        WriteMPEGOverview();
    }
    // Runs in silent mode too, so the sync-error count and IsComplete are always set.
    FSyncsRead = ScanFrames(file);
    WriteMPEGHeader(firstSync, FSyncsRead);
    if (!FReportingOn)
        return QString();

    BuildBitrateDistribution(*ABitrateItem);
    // No collected bitrate at all, for example when only the Xing frame was found, makes a null
    // file.
    FNullFile = FNumberList.isEmpty();
    // Each flag below adds 100 and so forces a bad rating on its own.
    if (FIsVBRButNotDetected && ABitrateItem->NumberList.size() > 3)
        FMPEGErrorScore += 100;
    if (ABadPics)
        FMPEGErrorScore += 100;
    if (FIncorrectVBR)
        FMPEGErrorScore += 100;
    if (FNullFile)
        FMPEGErrorScore += 100;
    if (FBrokenXINGHeader)
        FMPEGErrorScore += 100;
    const QString rating = RatingText(FMPEGErrorScore);
    WriteSummary(ABadPics);
    return rating;
}

void TMPEGCheckerObject::VBRLengthCheck()
{
    // Estimates the playing time from the non-tag bytes and the bitrate, and flags the VBR header
    // when its duration differs by more than 20 seconds. Example: 4000000 bytes without tags at
    // 128 kbps give 4000000 × 8 / 128 / 1000 = 250 s, so a duration of 200 is flagged and 240 is
    // not.
    const TContainedTags tags = FAF->GetTags();
    const qint64 nonAudio =
        (tags.ID3v2 ? FAF->ID3v2Size() : 0) + (tags.ID3v1 ? 128 : 0) + (tags.Lyrics3v2 ? FAF->Lyrics3v2Size() : 0);
    // A bitrate of 0 would divide by zero, so a fixed value stands in.
    const double bitrate = FMPEGInfoClass->Bitrate() > 0 ? FMPEGInfoClass->Bitrate() : 80;
    const double seconds = double(FMPEGInfoClass->FileSize() - nonAudio) * 8 / bitrate / 1000;
    const double duration = FMPEGInfoClass->Duration();
    FIncorrectVBR = seconds < duration - 20 || seconds > duration + 20;
}

void TMPEGCheckerObject::WriteOverview(const QString &AFilename)
{
    const TContainedTags tags = FAF->GetTags();
    // A name given relative to the working folder ("x.mp3") still shows its folder.
    const QString fullName = QDir::cleanPath(QFileInfo(AFilename).absoluteFilePath());
    // absoluteFilePath always contains a slash, so Path keeps its trailing slash and Filename
    // holds only the name.
    const qsizetype slash = fullName.lastIndexOf(QLatin1Char('/'));
    QString script = fullName;
    // The apostrophe is parked as | through the escaping and backslash steps and becomes \' last,
    // so its own backslash is not doubled again. Example: a'b(1).mp3 becomes a\'b\(1\).mp3.
    script.replace(QLatin1Char('\''), QLatin1Char('|'));
    script = esc(script);
    script.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    script.replace(QStringLiteral("("), QStringLiteral("\\("));
    script.replace(QStringLiteral(")"), QStringLiteral("\\)"));
    script.replace(QStringLiteral("|"), QStringLiteral("\\'"));

    FReportLog << QStringLiteral("<Overview>")
               << Format(QStringLiteral("  <Path value=\"%s\"/>"), {esc(fullName.left(slash + 1))})
               << Format(QStringLiteral("  <Filename value=\"%s\"/>"), {esc(fullName.mid(slash + 1))})
               << Format(QStringLiteral("  <FullFilename value=\"%s\"/>"), {script})
               << Format(QStringLiteral("  <Filesize value=\"%d\"/>"), {FFileSize}) << tagLine("ID3v1", tags.ID3v1, 128)
               << tagLine("ID3v2", tags.ID3v2, FAF->ID3v2Size())
               << tagLine("L3v2", tags.Lyrics3v2, FAF->Lyrics3v2Size()) << tagLine("APE2", tags.APEv2, FAF->APEv2Size())
               << QStringLiteral("</Overview>");
}

void TMPEGCheckerObject::WriteMPEGOverview()
{
    const TMPEGInfoClass &info = *FMPEGInfoClass;
    // Rounded to whole seconds: 125.4 s shows as 02:05.
    const qint64 length = RoundHalfEven(info.Duration());
    FReportLog << QStringLiteral("<MPEGOverview>") << Format(QStringLiteral("  <Start value=\"%d\"/>"), {FMPEGStart})
               << Format(QStringLiteral("  <End value=\"%d\"/>"), {FMPEGEnd})
               << Format(QStringLiteral("  <Size value=\"%d\"/>"), {FMPEGSize})
               << Format(QStringLiteral("  <Length value=\"%s\"/>"),
                         {Format(QStringLiteral("%.2d:%.2d"), {length / 60, length % 60})})
               << Format(QStringLiteral("  <Bitrate value=\"%d\"/>"), {info.Bitrate()})
               << Format(QStringLiteral("  <VBR value=\"%s\"/>"), {flag(info.VBR())})
               << Format(QStringLiteral("  <Encoder value=\"%s\"/>"), {info.Encoder()})
               << Format(QStringLiteral("  <Channels value=\"%s\"/>"), {info.Channels()})
               << Format(QStringLiteral("  <Emphasis value=\"%s\"/>"),
                         {TMPEGInfoClass::EmphasisText(info.EmphasisID())})
               << Format(QStringLiteral("  <TotalFrames value=\"%d\"/>"), {info.TotalFrames()})
               << Format(QStringLiteral("  <Version value=\"%s\"/>"), {info.MPEGVersion()})
               << Format(QStringLiteral("  <Layer value=\"%s\"/>"), {info.MPEGLayer()})
               << QStringLiteral("</MPEGOverview>");
}

// Walks from FMPEGStart to FMPEGEnd, looking at four-byte headers in place through View. A valid
// frame sends pos to its start plus its length. Any other position advances one byte, so the scan
// finds sync again byte by byte. The first valid frame also has its VBRI, Xing and LAME headers
// read through the stream, whose position then becomes pos. Returns the number of valid headers,
// the Xing frame included.
int TMPEGCheckerObject::ScanFrames(TReadAheadFile &AStream)
{
    FReportLog << QStringLiteral("<MPEGSyncErrors>");
    FBitrateList.clear();
    FBitrateSumKbps = 0;
    FMPEGSyncErrors = 0;
    // The position is kept here and the headers are looked at where the file
    // holds them: a stream's seek and read for every frame cost more than the
    // frame's check.
    qint64 pos = FMPEGStart;
    bool first = true;
    bool seen = false; // a counted audio frame was met
    bool lost = false; // the previous position held no valid header
    int count = 0;
    TMPEGFrame frame;
    while (pos < FMPEGEnd) {
        const qint64 before = pos;
        const auto *header = reinterpret_cast<const quint8 *>(AStream.View(pos, 4));
        frame.FOffset = pos;
        DecodeFrameHeader(frame, header);
        // A header cut off by the end of the file leaves the position there.
        pos = header ? pos + 4 : std::max(pos, std::min(pos + 4, FFileSize));
        if (frame.FIsValid) {
            if (first) {
                AStream.seek(pos);
                ReadVBRIHeader(frame, AStream);
                ReadXingHeader(frame, AStream);
                ReadLAMETag(frame, AStream);
                pos = AStream.pos();
                FBrokenXINGHeader = frame.FIsXing && frame.FErrorInXingHeader;
                FXingEnd = frame.FXingEndPos;
                FXingExpectedOffset = frame.FExpectedXingOffset;
                FFirstFrame = frame;
            }
            first = false;
            ++count;
            // Fractional frame lengths are truncated; a length of 0 leaves the last-frame record
            // and pos as they were.
            const qint64 length = static_cast<qint64>(std::trunc(frame.FFrameLength));
            if (length > 0) {
                FLastSyncPos = before;
                FLastFrameLength = length;
            }
            // The Xing frame's length is not jumped and its bitrate is not collected; the scan
            // goes on after its tags, and since seen is still false, bytes up to the next header
            // raise no sync error.
            if (!frame.FIsXing) {
                seen = true;
                if (length > 0) {
                    pos = before + length;
                    AStream.Prefetch(pos); // the next header
                }
                if (frame.FBitrate > 0) {
                    // Stored in bits per second, for example 128 becomes 128000; the kbps sum
                    // feeds AddSyncError's mean.
                    FBitrateList.append(static_cast<qint32>(frame.FBitrate * 1000));
                    FBitrateSumKbps += frame.FBitrate;
                }
            }
            lost = false;
        } else {
            // Only the first bad position after a good one counts, so a run of junk is one sync
            // error. Blank filler, anything before the first audio frame and the last four bytes
            // of the file count for nothing.
            if (!lost && !frame.FIsBlank && seen && pos < FFileSize - 4) {
                AddSyncError(pos, count);
                ++FMPEGErrorScore;
            }
            // On one byte.
            if (pos < FFileSize && pos - before >= 3)
                pos -= 3;
            lost = true;
        }
        // The pos == before test ends the loop where no progress is possible, such as a header cut
        // off at the file's end.
        if (pos >= FMPEGEnd || pos == before)
            break;
    }
    FReportLog << QStringLiteral("</MPEGSyncErrors>");
    // Tag details come from the first valid frame only.
    AddLAMETagXML(FFirstFrame, FReportLog);
    AddXingTagXML(FFirstFrame, FReportLog);
    AddVBRITagXML(FFirstFrame, FReportLog);
    return count;
}

void TMPEGCheckerObject::AddSyncError(qint64 APosition, int ASyncNo)
{
    ++FMPEGSyncErrors;
    // The first error scores low, up to seven score medium, and beyond that high.
    const QString score = FMPEGSyncErrors == 1   ? QStringLiteral("low")
                          : FMPEGSyncErrors <= 7 ? QStringLiteral("medium")
                                                 : QStringLiteral("high");
    // The time is estimated from the byte position and the mean bitrate of the frames so far,
    // capped at the file's duration. Example: position 480000 at a mean of 128 kbps gives 480000 ×
    // 8 / 128 / 1000 = 30 s, written 00:30 with TimeInSeconds 28. With no bitrate yet, both are 0.
    const qint64 mean = FBitrateList.isEmpty() ? 0 : RoundHalfEven(double(FBitrateSumKbps) / FBitrateList.size());
    double seconds = mean > 0 ? double(APosition) * 8 / mean / 1000 : 0;
    if (FFileDurationSeconds < seconds)
        seconds = FFileDurationSeconds;
    const qint64 whole = static_cast<qint64>(std::trunc(seconds));
    const qint64 minutes = static_cast<qint64>(std::trunc(seconds / 60));
    const qint64 inSeconds = std::max<qint64>(0, whole - 2);
    FReportLog << Format(QStringLiteral("  <MPEGSyncError score=\"%s\">"), {score})
               << Format(QStringLiteral("    <Position>%d</Position>"), {APosition})
               << Format(QStringLiteral("    <SyncNo>%d</SyncNo>"), {ASyncNo})
               << Format(QStringLiteral("    <Time>%s</Time>"),
                         {Format(QStringLiteral("%.2d:%.2d"), {minutes, whole - minutes * 60})})
               << Format(QStringLiteral("    <TimeInSeconds>%d</TimeInSeconds>"), {inSeconds})
               << QStringLiteral("  </MPEGSyncError>");
}

void TMPEGCheckerObject::WriteMPEGHeader(qint64 AFirstSync, int ASyncCount)
{
    FReportLog << QStringLiteral("<MPEGHeader>") << Format(QStringLiteral("  <FirstSync value=\"%d\"/>"), {AFirstSync})
               << Format(QStringLiteral("  <NumberOfSyncs value=\"%d\"/>"), {ASyncCount})
               << Format(QStringLiteral("  <CompleteFile value=\"%s\"/>"), {flag(IsComplete())})
               << Format(QStringLiteral("  <BadLeadingData value=\"%d\"/>"), {FBadLeadingData ? FLeadingByteCount : 0})
               << QStringLiteral("</MPEGHeader>");
}

void TMPEGCheckerObject::BuildBitrateDistribution(TBitrateItem &ABitrateItem)
{
    // Groups the collected bitrates by kbps into counted items and sets the rounded mean. Example:
    // 90 frames at 128 and 10 at 160 give round(13120 / 100) = 131.
    FNumberList.clear();
    qint64 sum = 0;
    for (const qint32 value : FBitrateList) {
        const int k = value / 1000;
        const auto it = std::find_if(FNumberList.begin(), FNumberList.end(),
                                     [k](const TNumberItem &AItem) { return AItem.Number == k; });
        if (it == FNumberList.end())
            FNumberList.append(TNumberItem(k, 1));
        else
            ++it->Count;
        sum += k;
    }
    const int values = static_cast<int>(FBitrateList.size());
    FCalculatedBitrate = values > 0 ? static_cast<int>(RoundHalfEven(double(sum) / values)) : 0;

    // Sorted by count first, so first() is the most frequent bitrate.
    std::sort(FNumberList.begin(), FNumberList.end(),
              [](const TNumberItem &A, const TNumberItem &B) { return A.Count > B.Count; });
    if (FNumberList.isEmpty()) {
        FIsVBRButNotDetected = false;
    } else {
        const double share = FNumberList.first().PercentOfAsDouble(values);
        // Flags a hidden VBR stream only with two or more distinct bitrates, the most frequent
        // one's share at or below 99, and a header not marked VBR.
        FIsVBRButNotDetected = FNumberList.size() >= 2 && share <= 99 && !FMPEGInfoClass->VBR();
    }
    // Then re-sorted by bitrate for the report and the caller.
    std::sort(FNumberList.begin(), FNumberList.end(),
              [](const TNumberItem &A, const TNumberItem &B) { return A.Number < B.Number; });

    QString entry = Format(QStringLiteral("<BitrateDistribution CalculatedBitrate=\"%d\">\r\n"), {FCalculatedBitrate}) +
                    QStringLiteral("  <Items>\r\n");
    for (const TNumberItem &item : FNumberList) {
        // Appended, not replaced: the caller passes an empty item for each file.
        ABitrateItem.NumberList.append(item);
        entry += QStringLiteral("    <Item>\r\n") +
                 Format(QStringLiteral("      <Bitrate value=\"%d\"/>\r\n"), {item.Number}) +
                 Format(QStringLiteral("      <Count value=\"%d\"/>\r\n"), {item.Count}) +
                 Format(QStringLiteral("      <Percent value=\"%s\"/>\r\n"), {item.PercentOf(values)}) +
                 QStringLiteral("    </Item>\r\n");
    }
    entry += QStringLiteral("  </Items>\r\n</BitrateDistribution>\r\n");
    FReportLog << entry;
}

void TMPEGCheckerObject::WriteSummary(bool ABadPics)
{
    // MPEGErrors counts sync errors only; the 100-point penalties appear as the flags below.
    FReportLog << QStringLiteral("<Summary>")
               << Format(QStringLiteral("  <MPEGErrors value=\"%d\"/>"), {FMPEGSyncErrors})
               << Format(QStringLiteral("  <BadVBR value=\"%s\"/>"), {flag(FIsVBRButNotDetected)})
               << Format(QStringLiteral("  <BadVBRHeader value=\"%s\"/>"), {flag(FIncorrectVBR)})
               << Format(QStringLiteral("  <LeadingBytes value=\"%d\"/>"), {FLeadingByteCount})
               << Format(QStringLiteral("  <BadAPIC value=\"%s\"/>"), {flag(ABadPics)})
               << Format(QStringLiteral("  <NullFile value=\"%s\"/>"), {flag(FNullFile)})
               << Format(QStringLiteral("  <BrokenXING value=\"%s\"/>"), {flag(FBrokenXINGHeader)})
               << QStringLiteral("</Summary>");
}
