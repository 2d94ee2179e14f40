/*
 * Walks folders and filters their files by upper-cased extension patterns. AddDirectories recurses
 * through ScanFolder, and FVisited holds canonical paths so that a link back up cannot loop.
 * AddSingleDirectory lists one folder and matches it pattern by pattern. Both clear the result
 * first, check the cancel flag as they go, report each folder to the callback, and list through
 * ListFolder, which logs folders that cannot be read.
 */
#include "recursivescan.h"

#include "core/format.h"
#include "core/tavlolog.h"

#include <QFile>

#include <filesystem>
#include <system_error>

QStringList TRecursiveScan::Patterns(const QString &AFilter)
{
    QStringList out;
    // Patterns are trimmed, upper-cased and kept once each, so "*.mp3; *.MP3;;" gives just
    // "*.MP3".
    for (const QString &p : AFilter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty() && !out.contains(p.trimmed().toUpper()))
            out << p.trimmed().toUpper();
    return out;
}

QFileInfoList TRecursiveScan::ListFolder(const QString &APath, QDir::Filters AFilters) const
{
    const QFileInfoList entries = QDir(APath).entryInfoList(AFilters, QDir::NoSort);
    if (entries.isEmpty()) {
        // An empty list is also what a folder that cannot be read gives: ask
        // the system, and leave a trace of the folder that was left out.
        std::error_code error;
        // Only an empty listing is probed. A readable empty folder gives no error and writes no
        // log entry.
        std::filesystem::directory_iterator probe(std::filesystem::path(QFile::encodeName(APath).toStdString()), error);
        if (error)
            TTavloLog::WriteLogEvent(Format(QStringLiteral("The folder %s could not be read: %s"),
                                            {APath, QString::fromStdString(error.message())}),
                                     TLogEventLevel::lelWarning);
    }
    return entries;
}

void TRecursiveScan::AddDirectories(const QString &APath, const QString &AFilter)
{
    FFileList.clear();
    FVisited.clear();
    FFilter = AFilter.toUpper();
    // A filter without ";" leaves the list empty, so "*.MP3" on its own finds nothing.
    if (!AFilter.contains(QLatin1Char(';')))
        return;
    const QStringList patterns = Patterns(AFilter);
    // A "*.*" anywhere among the patterns takes every non-empty file.
    ScanFolder(APath, patterns, patterns.contains(QStringLiteral("*.*")));
}

void TRecursiveScan::ScanFolder(const QString &APath, const QStringList &APatterns, bool AAnyFile)
{
    if (Cancelled())
        return;
    const QString canonical = QFileInfo(APath).canonicalFilePath();
    // A path that does not resolve gives an empty canonical path and is skipped. A folder reached
    // again through a link is also scanned only once.
    if (canonical.isEmpty() || FVisited.contains(canonical))
        return;
    FVisited.insert(canonical);
    if (FOnFolder)
        FOnFolder(APath);
    QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    if (!FSkipSystemFolders)
        filters |= QDir::System;
    const QFileInfoList entries = ListFolder(APath, filters);
    for (const QFileInfo &entry : entries) {
        if (Cancelled())
            return;
        if (entry.isDir()) {
            // Hidden subfolders are skipped even though Hidden is in the filter, while hidden
            // files are still taken.
            if (!entry.isHidden())
                ScanFolder(entry.absoluteFilePath(), APatterns, AAnyFile);
            continue;
        }
        if (!entry.isFile() || entry.size() <= 0)
            continue;
        const QString ext = entry.suffix().toUpper();
        // Matching uses only the last suffix, so "a.tar.mp3" matches "*.MP3". A file without a
        // suffix is taken only under "*.*".
        if (AAnyFile || (!ext.isEmpty() && APatterns.contains(QStringLiteral("*.") + ext)))
            FFileList << entry.absoluteFilePath();
    }
}

void TRecursiveScan::AddSingleDirectory(const QString &APath, const QString &AFilter)
{
    FFileList.clear();
    FFilter = AFilter.toUpper();
    if (!AFilter.contains(QLatin1Char(';')))
        return;
    if (FOnFolder)
        FOnFolder(APath);
    const QFileInfoList entries = ListFolder(APath, QDir::Files | QDir::Hidden | QDir::System);
    // A file that two patterns match ("*.*;*.MP3;") is taken once.
    QList<bool> taken(entries.size(), false);
    // Results are grouped by pattern order, so "*.FLAC;*.MP3;" lists every FLAC file before the
    // MP3 files.
    for (const QString &pattern : Patterns(AFilter)) {
        // The suffix of "*.MP3" is "MP3" and that of "*.*" is "*". A pattern without a dot gives
        // an empty suffix and matches nothing.
        const QString wanted = QFileInfo(pattern).suffix();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (Cancelled())
                return;
            const QFileInfo &entry = entries.at(i);
            if (!taken.at(i) && entry.size() > 0 && !wanted.isEmpty() &&
                (wanted == QLatin1String("*") || entry.suffix().toUpper() == wanted)) {
                taken[i] = true;
                FFileList << entry.absoluteFilePath();
            }
        }
    }
}

void TRecursiveScan::AddDirectoryEx(const QString &APath, const QString &AFilter, QStringList &AResult)
{
    TRecursiveScan scan;
    scan.AddSingleDirectory(APath, AFilter);
    AResult = scan.FileList();
}

void TRecursiveScan::AddDirectoriesEx(const QString &AFilter, const QStringList &ADirList, QStringList &AResult)
{
    AResult.clear();
    TRecursiveScan scan;
    for (const QString &dir : ADirList) {
        scan.AddDirectories(dir, AFilter);
        // One scanner serves every folder. Each call clears FVisited and the list, so a folder
        // given twice, or nested inside another listed folder, adds its files again.
        AResult << scan.FileList();
    }
}
