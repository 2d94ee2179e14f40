#include "addfilesjob.h"

#include "audiofile/vexaaudiofile.h"
#include "recursivescan.h"

#include <QFileInfo>
#include <QMutexLocker>

TAddFilesJob::TAddFilesJob(const QStringList &AItems, bool ADropRules, const QString &AAudioFilter, QObject *AParent)
    : QThread(AParent), FItems(AItems), FDropRules(ADropRules), FAudioFilter(AAudioFilter)
{
}

TAddFilesJob::~TAddFilesJob()
{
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
    return accepted.contains(QFileInfo(AFilename).suffix().toUpper());
}

QList<TMainListEntry> TAddFilesJob::TakeEntries()
{
    QMutexLocker lock(&FMutex);
    QList<TMainListEntry> out;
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
    if (!FDropRules)
        return FItems;
    QStringList files;
    TRecursiveScan scan;
    scan.SetCancelFlag(&FCancel);
    for (const QString &item : FItems) {
        if (FCancel)
            break;
        const QFileInfo info(item);
        if (info.isDir()) {
            emit Progress(0, 0, item);
            scan.AddDirectories(item, FAudioFilter);
            files << scan.FileList();
        } else if (IsAcceptedAudioFile(item)) {
            files << item;
        }
    }
    return files;
}

void TAddFilesJob::run()
{
    const QStringList files = ExpandItems();
    TVexaAudioFile audio;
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
        emit EntriesReady();
    }
    emit Progress(total, total, QString());
}
