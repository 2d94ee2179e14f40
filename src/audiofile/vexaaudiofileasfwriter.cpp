// The facade's ASF writer: the attributes of a WMA file made from the ID3v2
// model (the cache file a join or `nimbal tag` writes) over the attributes the
// model has no place for.
#include "vexaaudiofile.h"

#include "asf/vexaaudiofileasftag.h"
#include "asf/wmamanagermanaged.h"
#include "core/format.h"
#include "id3v2/id3v2tagiterator.h"
#include "id3v2/vexaaudiofileid3v2tagclass.h"
#include "id3v2/vexaid3v2attachedpicturefield.h"
#include "vexaaudiofilehelper.h"

#include <QFileInfo>

TVexaAudioFileASFTag *TVexaAudioFile::ASFTag() const
{
    return FTags.As<TVexaAudioFileASFTag>(tkASF);
}

bool TVexaAudioFile::IsProtectedFile() const
{
    return FActiveFileType == aftWMA && ASFTag()->IsProtected();
}

void TVexaAudioFile::WriteASFTagToWMAFileFromID3v2Tag(const QString &AFilename, const QString &AID3v2CacheName,
                                                      const QString &ATempPath)
{
    Q_UNUSED(ATempPath);
    const TWriteAccess access(*this, AFilename);

    // The model alone: without a cache every value is empty.
    TVexaAudioFile W;
    if (!AID3v2CacheName.isEmpty() && QFileInfo::exists(AID3v2CacheName))
        W.LoadID3v2CacheOver(AID3v2CacheName);

    TWMAManagerManaged manager;
    manager.ReadFile(AFilename);
    if (!manager.Damage().isEmpty())
        throw EVexaAudioFile(
            Format(QStringLiteral("Cannot write WMA tags into %s: %s"), {AFilename, manager.Damage()}));

    // Numbers of 0 are not written: their attribute goes.
    W.ForEachWrittenValue(
        tkASF, true, true, [&manager, &W](TVexaTagProperty AProperty, const QByteArray &AKey, const QString &AValue) {
            const QString name = QString::fromUtf8(AKey);
            switch (AProperty) {
            case tpTaggingTime:
                return; // read, never written
            case tpRating: {
                const qint32 rating = W.GetRating();
                manager.UpdateItem(name, rating != 0 ? QString::number(rating) : QString());
                return;
            }
            case tpReleaseDate:
                // "WM/Year" is the year every other reader shows: a model with
                // only a recording date gives that one.
                if (AValue.isEmpty()) {
                    const QString recorded = TVexaAudioFileHelper::DateToSaveText(W.GetDate(tpRecordingDate));
                    if (!recorded.isEmpty()) {
                        manager.UpdateItem(name, recorded);
                        return;
                    }
                }
                [[fallthrough]];
            case tpBPM: {
                // Other names of the value are kept up to date where the file has them.
                const QStringList others = AProperty == tpBPM
                                               ? QStringList{QStringLiteral("MM/BPM"), QStringLiteral("WM/BPM")}
                                               : QStringList{QStringLiteral("Dunmo/ReleaseYear")};
                for (const QString &other : others)
                    if (manager.AttributeExists(other))
                        manager.UpdateItem(other, AValue);
                break;
            }
            default:
                break;
            }
            manager.UpdateItem(name, AValue);
        });

    manager.ClearAPIC();
    qint64 pictures = 0;
    const TID3v2TagIterator *frames = W.ID3v2Tag()->ID3v2Iterator();
    for (qsizetype i = 0; i < frames->APICCount(); ++i)
        if (frames->APIC(i)->Exists()) {
            manager.AddPictureFromAPIC(*frames->APIC(i));
            pictures += frames->APIC(i)->PictureSize();
        }
    RequireFreeSpace(AFilename, QFileInfo(AFilename).size() + pictures + kFreeSpaceMargin);
    manager.ApplyChanges(AFilename);
}
