#pragma once
// Reads files for the main list on a worker thread, so that the window stays
// responsive while hundreds of files are added. The rows arrive in order;
// the window takes them with TakeEntries() whenever EntriesReady is raised.
#include "core/recursivescan.h"
#include "join/mainlistentry.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>

class TAddFilesJob : public QThread
{
    Q_OBJECT
public:
    // ADropRules: the items were dropped from the file manager: a folder is
    // scanned recursively for audio files, a file is taken only with an
    // accepted audio extension, anything else is skipped.
    TAddFilesJob(const QStringList &AItems, bool ADropRules, const QString &AAudioFilter, QObject *AParent = nullptr);
    // The folders chosen in the "Add Folders" dialog: each is scanned for the
    // files that AFilter matches, with or without its subfolders, in order;
    // a file found twice (folders that overlap, links) is added once.
    TAddFilesJob(const QList<TScanFolder> &AFolders, const QString &AFilter, QObject *AParent = nullptr);
    ~TAddFilesJob() override;

    // Asks the job to stop after the file at hand.
    void Cancel() { FCancel = true; }
    bool Cancelled() const { return FCancel; }
    // The rows read since the last call, in order.
    QList<TMainListEntry> TakeEntries();
    // The library's error that ended the job early; empty when none.
    QString Error() const;

    // Accepted extensions of dropped files (".WAV", ".MP3" ... compared without regard to case).
    static bool IsAcceptedAudioFile(const QString &AFilename);

signals:
    void EntriesReady();
    // ACurrent of AMax files read (AMax is 0 while folders are being scanned).
    void Progress(int ACurrent, int AMax, const QString &AFilename);

protected:
    void run() override;

private:
    QStringList ExpandItems();
    QStringList ScanFolders(TRecursiveScan &AScan);

    QStringList FItems;
    QList<TScanFolder> FFolders;
    bool FDropRules = false;
    QString FAudioFilter;
    std::atomic<bool> FCancel{false};
    mutable QMutex FMutex;
    QList<TMainListEntry> FReady;
    QString FError;
};
