#pragma once
// The worker of an analysis run: checks the files one after the other (MPEG
// files with the checker, FLAC files with the FLAC tester) and appends one
// result per file to the result list and one bitrate distribution per MPEG
// file to the bitrate list. A file that cannot be checked gets a result of its
// own (ErrorText set, not scanned) and the run goes on. Stopping is a request
// read between files.
#include "bitrateitem.h"
#include "mpeganalyzeitem.h"

#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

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

    // Runs in this thread before each file; the thread waits until it returns.
    void SetThreadMethod(std::function<void()> AMethod) { FThreadMethod = std::move(AMethod); }
    int Iterator() const { return FIterator; }
    QString ActiveFilename() const { return FActiveFilename; }
    // Asks the worker to stop after the current file.
    void Terminate() { requestInterruption(); }

    // Checks one file into AItem (and ABitrateList for MPEG files); never throws.
    void CheckFile(const QString &AFilename, TMPEGAnalyzeItem &AItem);
    // The rating of a rating text; texts equal to no rating give qrNotScanned.
    TQualityRating QualityOf(const QString &ARating) const;

protected:
    void run() override;

private:
    void CheckFLAC(const QString &AFilename, TMPEGNode &ANode, QString &ARating);
    void CheckMPEGFile(const QString &AFilename, TMPEGNode &ANode, QString &ARating);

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
