#pragma once
// Turns folders and type patterns ("*.MP3;*.FLAC;") into lists of files.
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// A folder chosen for adding: scanned with its subfolders, or alone.
struct TScanFolder {
    QString Path;
    bool Recursive = true;

    bool operator==(const TScanFolder &) const = default;
};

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

    // AResult := the matching files of APath alone.
    static void AddDirectoryEx(const QString &APath, const QString &AFilter, QStringList &AResult);
    // AResult := the matching files of each folder of ADirList with its subfolders, folder after folder.
    static void AddDirectoriesEx(const QString &AFilter, const QStringList &ADirList, QStringList &AResult);

    QStringList FileList() const { return FFileList; }
    bool SkipSystemFolders() const { return FSkipSystemFolders; }
    void SetSkipSystemFolders(bool AValue) { FSkipSystemFolders = AValue; }
    // A scan stops early once this flag is set.
    void SetCancelFlag(const std::atomic<bool> *AFlag) { FCancel = AFlag; }
    // Called with each folder before it is listed (progress).
    void SetFolderCallback(std::function<void(const QString &AFolder)> ACallback) { FOnFolder = std::move(ACallback); }

private:
    static QStringList Patterns(const QString &AFilter);
    void ScanFolder(const QString &APath, const QStringList &APatterns, bool AAnyFile);
    // The folder's entries; a folder that cannot be listed is written to the log.
    QFileInfoList ListFolder(const QString &APath, QDir::Filters AFilters) const;
    bool Cancelled() const { return FCancel && FCancel->load(); }

    QStringList FFileList;
    QString FFilter;
    bool FSkipSystemFolders = false;
    const std::atomic<bool> *FCancel = nullptr;
    std::function<void(const QString &)> FOnFolder;
    QSet<QString> FVisited; // folders already scanned (links may lead back up)
};
