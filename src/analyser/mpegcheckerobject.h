#pragma once
// Checks one MPEG audio file at a time: audio range and tags from the audio
// file library, the stream summary, a header-by-header scan of the audio range
// with sync errors, the bitrate distribution, a score with its rating text, and
// the XML analysis log that the report stylesheet turns into the HTML report.
//
//   TMPEGCheckerObject checker;
//   TBitrateItem distribution;
//   const QString rating = checker.CheckMPEG(name, &distribution, false);  // MPEGA 2..5
//   const QString log = checker.ExtractReport();
//
// One checker serves one thread and is reused for every file.
#include "bitrateitem.h"
#include "integerlist.h"
#include "mpegframe.h"

#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class TMPEGInfoClass;
class TReadAheadFile;
class TVexaAudioFile;

class TMPEGCheckerObject
{
public:
    TMPEGCheckerObject();
    ~TMPEGCheckerObject();
    TMPEGCheckerObject(const TMPEGCheckerObject &) = delete;
    TMPEGCheckerObject &operator=(const TMPEGCheckerObject &) = delete;

    // Checks AFilename and returns the rating text (MPEGA entries 2 to 5), or an
    // empty text when ABitrateItem is null (then only the scan and the header
    // section are logged). Damaged, truncated or empty files are checked like
    // any other; only a file that is missing or cannot be opened throws
    // EVexaAudioFile, with the log holding what was written before.
    QString CheckMPEG(const QString &AFilename, TBitrateItem *ABitrateItem, bool ABadPics);
    // The analysis log: its lines, each ended by CR LF, then "</Analysis>".
    QString ExtractReport() const;
    // True when the audio data ends with a complete frame: the last header the
    // scan accepted, plus its frame length, lies within the audio range.
    bool IsComplete() const;
    qint64 AudioSize() const { return FMPEGSize; }

    bool NullFile() const { return FNullFile; }
    qint64 MPEGStart() const { return FMPEGStart; }
    qint64 MPEGEnd() const { return FMPEGEnd; }
    qint64 LeadingBytes() const { return FMPEGStart; }
    // The bytes of leading garbage that were reported (0 when none).
    qint64 LeadingByteCount() const { return FLeadingByteCount; }
    quint32 SyncErrors() const { return FMPEGSyncErrors; }
    int CalculatedBitrate() const { return FCalculatedBitrate; }
    bool BadLeadingData() const { return FBadLeadingData; }
    bool IsVBRButNotDetected() const { return FIsVBRButNotDetected; }
    bool IncorrectVBR() const { return FIncorrectVBR; }
    bool BadAPE() const { return FBadAPE; }
    bool BrokenXINGHeader() const { return FBrokenXINGHeader; }
    qint64 XINGEnd() const { return FXingEnd; }
    quint32 XingExpectedOffset() const { return FXingExpectedOffset; }
    bool IsVBR() const { return FIsVBR; }
    bool HasLeadingWAVEHeader() const { return FHasLeadingWAVEHeader; }
    int ErrorScore() const { return FMPEGErrorScore; }
    int SyncsRead() const { return FSyncsRead; }
    const TMPEGFrame &FirstFrame() const { return FFirstFrame; }

    // The rating text of a score: 0 good, 1 medium, 2 to 7 poor, 8 and more bad.
    static QString RatingText(int AScore);

private:
    void StartLog();
    void VBRLengthCheck();
    void WriteOverview(const QString &AFilename);
    void WriteMPEGOverview();
    int ScanFrames(TReadAheadFile &AStream);
    void AddSyncError(qint64 APosition, int ASyncNo);
    void WriteMPEGHeader(qint64 AFirstSync, int ASyncCount);
    void BuildBitrateDistribution(TBitrateItem &ABitrateItem);
    void WriteSummary(bool ABadPics);

    QList<TNumberItem> FNumberList;
    TIntegerList FBitrateList;
    qint64 FBitrateSumKbps = 0;  // running sum of FBitrateList's values in kbit/s
    qint64 FLastSyncPos = -1;    // header position of the last frame the scan accepted
    qint64 FLastFrameLength = 0; // its whole length in bytes
    QStringList FReportLog;
    bool FIncorrectVBR = false;
    bool FIsVBRButNotDetected = false;
    std::unique_ptr<TVexaAudioFile> FAF;
    std::unique_ptr<TMPEGInfoClass> FMPEGInfoClass;
    bool FNullFile = false;
    QString FDetectedVersion;
    qint64 FFileSize = 0;
    qint64 FMPEGStart = 0;
    qint64 FMPEGEnd = 0;
    qint64 FMPEGSize = 0;
    bool FHasLeadingWAVEHeader = false;
    int FMPEGErrorScore = 0;
    quint32 FMPEGSyncErrors = 0;
    bool FBrokenXINGHeader = false;
    int FSyncsRead = 0;
    int FCalculatedBitrate = 0;
    bool FBadLeadingData = false;
    qint64 FLeadingByteCount = 0;
    bool FReportingOn = false;
    bool FBadAPE = false;
    qint64 FXingEnd = 0;
    quint32 FXingExpectedOffset = 0;
    bool FIsVBR = false;
    TMPEGFrame FFirstFrame;
    qint64 FFileDurationSeconds = 0; // the library's duration of the file
};
