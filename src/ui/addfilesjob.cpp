/*
 * Runs on its own thread to turn dropped items or chosen folders into main-list rows. ExpandItems
 * first builds the file list, scanning folders with TRecursiveScan and emitting folder progress.
 * run then reads each file into a TMainListEntry and queues it. FReady and FError are shared with
 * the window under FMutex, and TakeEntries swaps the queue out so each row is handed over once.
 * FCancel, an atomic flag also given to the scan, stops both the scan and the read loop.
 */
#include "addfilesjob.h"

#include "audiofile/vexaaudiofile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>

TAddFilesJob::TAddFilesJob(const QStringList &AItems, bool ADropRules, const QString &AAudioFilter, QObject *AParent)
    : QThread(AParent), FItems(AItems), FDropRules(ADropRules), FAudioFilter(AAudioFilter)
{
}

TAddFilesJob::TAddFilesJob(const QList<TScanFolder> &AFolders, const QString &AFilter, QObject *AParent)
    : QThread(AParent), FFolders(AFolders), FAudioFilter(AFilter)
{
}

TAddFilesJob::~TAddFilesJob()
{
    // Setting the flag before wait lets a running job stop after its current file instead of
    // reading the whole list first.
    FCancel = true;
    wait();
}

bool TAddFilesJob::IsAcceptedAudioFile(const QString &AFilename)
{
    static const QStringList accepted{QStringLiteral("WAV"),  QStringLiteral("WAVE"), QStringLiteral("MP3"),
                                      QStringLiteral("MP2"),  QStringLiteral("MPC"),  QStringLiteral("MP+"),
                                      QStringLiteral("OGG"),  QStringLiteral("WMA"),  QStringLiteral("M4A"),
                                      QStringLiteral("M4P"),  QStringLiteral("MP4"),  QStringLiteral("M4B"),
                                      QStringLiteral("FLAC"), QStringLiteral("FLA"),  QStringLiteral("APE"),
                                      QStringLiteral("AAC"),  QStringLiteral("WV"),   QStringLiteral("WVC")};
    // The suffix is upper-cased first, so "song.Mp3" matches; a name without a suffix gives an
    // empty string and never matches.
    return accepted.contains(QFileInfo(AFilename).suffix().toUpper());
}

QList<TMainListEntry> TAddFilesJob::TakeEntries()
{
    QMutexLocker lock(&FMutex);
    QList<TMainListEntry> out;
    // Swapping under the lock leaves FReady empty, so rows queued later go to the next call.
    out.swap(FReady);
    return out;
}

QString TAddFilesJob::Error() const
{
    QMutexLocker lock(&FMutex);
    return FError;
}

QStringList TAddFilesJob::ExpandItems()
{
    // Plain items without drop rules are taken as they are, with no extension or folder checks.
    if (!FDropRules && FFolders.isEmpty())
        return FItems;
    TRecursiveScan scan;
    scan.SetCancelFlag(&FCancel);
    // The folder at hand, a few times a second.
    QElapsedTimer shown;
    scan.SetFolderCallback([this, &shown](const QString &AFolder) {
        // At most one folder signal per 100 ms; the first always passes because the timer starts
        // invalid.
        if (!shown.isValid() || shown.elapsed() >= 100) {
            shown.start();
            emit Progress(0, 0, AFolder);
        }
    });
    if (!FFolders.isEmpty())
        return ScanFolders(scan);
    QStringList files;
    for (const QString &item : FItems) {
        if (FCancel)
            break;
        const QFileInfo info(item);
        if (info.isDir()) {
            scan.AddDirectories(item, FAudioFilter);
            files << scan.FileList();
        } else if (IsAcceptedAudioFile(item)) {
            files << item;
        }
    }
    return files;
}

QStringList TAddFilesJob::ScanFolders(TRecursiveScan &AScan)
{
    QStringList files;
    QSet<QString> seen;
    for (const TScanFolder &folder : std::as_const(FFolders)) {
        if (FCancel)
            break;
        if (folder.Recursive)
            AScan.AddDirectories(folder.Path, FAudioFilter);
        else
            AScan.AddSingleDirectory(folder.Path, FAudioFilter);
        for (const QString &file : AScan.FileList()) {
            // Duplicates are matched by canonical path, so a file reached through two folders or a
            // link is kept once, at its first place.
            QString key = QFileInfo(file).canonicalFilePath();
            if (key.isEmpty()) // gone meanwhile: the library reports it
                key = file;
            if (!seen.contains(key)) {
                seen.insert(key);
                files << file;
            }
        }
    }
    return files;
}

void TAddFilesJob::run()
{
    const QStringList files = ExpandItems();
    TVexaAudioFile audio;
    // With an empty list total is 0, so the loop is skipped and only the final Progress(0, 0) is
    // sent.
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total && !FCancel; ++i) {
        emit Progress(i, total, files.at(i));
        TMainListEntry entry;
        try {
            entry = TMainListEntry::FromFile(audio, files.at(i));
        } catch (const EVexaAudioFile &e) {
            // The library's error ends this addition; the files before it stay.
            QMutexLocker lock(&FMutex);
            FError = e.Message();
            break;
        }
        {
            QMutexLocker lock(&FMutex);
            FReady << entry;
        }
        // Raised once per file, so the window can take rows while later files are still being
        // read.
        emit EntriesReady();
    }
    // Also sent after a cancel or an error, with ACurrent equal to AMax.
    emit Progress(total, total, QString());
}
