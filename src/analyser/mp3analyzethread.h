#pragma once
// The worker of an analysis run: checks the files, a few at once (MPEG files
// with a checker per worker, FLAC files with the FLAC tester), and appends one
// result per file to the result list and one bitrate distribution per MPEG
// file to the bitrate list, both in the order of the files. A file that cannot
// be checked gets a result of its own (ErrorText set, not scanned) and the run
// goes on. Stopping is a request read between files.
#include "bitrateitem.h"
#include "mpeganalyzeitem.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

class TMPEGCheckerObject;

class TMP3AnalyzeThread : public QThread
{
    Q_OBJECT
public:
    // The lists belong to the caller, who must not touch them until the thread has ended.
    // The rating texts are read here, in the creating thread.
    TMP3AnalyzeThread(const QStringList &AFileList, QList<TBitrateItem> *ABitrateList,
                      QList<TMPEGAnalyzeItem> *AResultList, const QString &AFLACPath = QString());
    ~TMP3AnalyzeThread() override;

    // Runs before each file, in the worker that takes it; the worker waits
    // until it returns, and no other file starts meanwhile.
    void SetThreadMethod(std::function<void()> AMethod) { FThreadMethod = std::move(AMethod); }
    int Iterator() const { return FIterator; }
    QString ActiveFilename() const { return FActiveFilename; }
    // Asks the worker to stop after the current file.
    void Terminate() { requestInterruption(); }

    // Checks one file into AItem (and ABitrateList for MPEG files); never throws.
    void CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem);
    // The same with AChecker; an MPEG file's bitrates go to ABitrates.
    void CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem, TMPEGCheckerObject &AChecker,
                   std::optional<TBitrateItem> &ABitrates);
    // The rating of a rating text; texts equal to no rating give qrNotScanned.
    TQualityRating QualityOf(const QString &ARating) const;

protected:
    void run() override;

private:
    void CheckFLAC(const QString &AFilename, TMPEGNode &ANode, QString &ARating);
    void CheckMPEGFile(const QString &AFilename, TMPEGNode &ANode, QString &ARating, TMPEGCheckerObject &AChecker,
                       std::optional<TBitrateItem> &ABitrates);

    QString FFLACPath;
    QList<TBitrateItem> *FBRFilesList;
    QList<TMPEGAnalyzeItem> *FResultList;
    std::unique_ptr<TMPEGCheckerObject> FMPEGCheckerObject;
    QStringList FFileList;
    std::function<void()> FThreadMethod;
    int FIterator = 0;
    QString FActiveFilename;
    QString FScoreStringGood;
    QString FScoreStringMedium;
    QString FScoreStringPoor;
    QString FScoreStringBad;
};
