/*
 * Builds the list of files that match a pattern list such as "*.mp3;*.flac;". AddDirectories walks
 * a folder tree recursively through ScanFolder. AddSingleDirectory looks at one folder only. Both
 * clear FileList first, and both stop early when the cancel flag is set. Patterns are compared in
 * upper case, so "song.Mp3" matches "*.mp3".
 */
#include "recursivescan.h"

#include <QDir>
#include <QFileInfo>

QStringList TRecursiveScan::Patterns(const QString &AFilter)
{
    QStringList out;
    // Surrounding blanks are removed and empty pieces dropped. For example "*.mp3; *.Flac;" gives
    // "*.MP3" and "*.FLAC".
    for (const QString &p : AFilter.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed().toUpper();
    return out;
}

void TRecursiveScan::AddDirectories(const QString &APath, const QString &AFilter)
{
    FFileList.clear();
    FVisited.clear();
    FFilter = AFilter.toUpper();
    if (!AFilter.contains(QLatin1Char(';')))
        return;
    const QStringList patterns = Patterns(AFilter);
    // With a "*.*" pattern every nonempty file is taken, whatever its extension.
    ScanFolder(APath, patterns, patterns.contains(QStringLiteral("*.*")));
}

void TRecursiveScan::ScanFolder(const QString &APath, const QStringList &APatterns, bool AAnyFile)
{
    if (Cancelled())
        return;
    // The canonical path resolves links, so a link leading back to an ancestor is seen as visited
    // and the recursion ends. A path that does not exist yields an empty string and is skipped.
    const QString canonical = QFileInfo(APath).canonicalFilePath();
    if (canonical.isEmpty() || FVisited.contains(canonical))
        return;
    FVisited.insert(canonical);
    // Without QDir::System, entries the file system classes as system entries are not listed at
    // all.
    QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    if (!FSkipSystemFolders)
        filters |= QDir::System;
    const QFileInfoList entries = QDir(APath).entryInfoList(filters, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (Cancelled())
            return;
        if (entry.isDir()) {
            if (!entry.isHidden())
                ScanFolder(entry.absoluteFilePath(), APatterns, AAnyFile);
            continue;
        }
        if (!entry.isFile() || entry.size() <= 0)
            continue;
        const QString ext = entry.suffix().toUpper();
        // A file without an extension only matches through "*.*".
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
    const QFileInfoList entries = QDir(APath).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &pattern : Patterns(AFilter)) {
        // The suffix of the pattern: "*.MP3" gives "MP3", and "*.*" gives "*", which takes every
        // file.
        const QString wanted = QFileInfo(pattern).suffix();
        for (const QFileInfo &entry : entries) {
            if (Cancelled())
                return;
            if (entry.size() > 0 && !wanted.isEmpty() &&
                (wanted == QLatin1String("*") || entry.suffix().toUpper() == wanted))
                FFileList << entry.absoluteFilePath();
        }
    }
}
