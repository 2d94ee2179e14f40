#pragma once
// Turns folders and type patterns ("*.MP3;*.FLAC;") into lists of files.
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

class TRecursiveScan
{
public:
    TRecursiveScan() = default;

    // Every matching file of APath and its subfolders, depth first in the order
    // the file system lists them; hidden and system folders are not entered,
    // empty files never taken. AFilter is a list of patterns separated by ";";
    // without a ";" nothing is scanned. Clears FileList() first.
    void AddDirectories(const QString &APath, const QString &AFilter);
    // The matching files of APath alone, pattern after pattern. Clears FileList() first.
    void AddSingleDirectory(const QString &APath, const QString &AFilter);

    QStringList FileList() const { return FFileList; }
    bool SkipSystemFolders() const { return FSkipSystemFolders; }
    void SetSkipSystemFolders(bool AValue) { FSkipSystemFolders = AValue; }
    // A scan stops early once this flag is set.
    void SetCancelFlag(const std::atomic<bool> *AFlag) { FCancel = AFlag; }

private:
    static QStringList Patterns(const QString &AFilter);
    void ScanFolder(const QString &APath, const QStringList &APatterns, bool AAnyFile);
    bool Cancelled() const { return FCancel && FCancel->load(); }

    QStringList FFileList;
    QString FFilter;
    bool FSkipSystemFolders = false;
    const std::atomic<bool> *FCancel = nullptr;
    QSet<QString> FVisited; // folders already scanned (links may lead back up)
};
