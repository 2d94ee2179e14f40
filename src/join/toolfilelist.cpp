/*
 * Keeps a join's inputs in order. AddFile appends a record with a fresh cache name and a one-time
 * check of whether the file exists; CopyFrom rebuilds the list from another list, optionally from
 * its modified items only; the update methods rename entries by index. ClearList also resets the
 * WMA warning flag.
 */
#include "toolfilelist.h"

#include "core/plixglobal.h"

#include <QFileInfo>

QString TToolFileList::Text() const
{
    QStringList names;
    names.reserve(FItemList.size());
    for (const TFileListItemEx &item : FItemList)
        names << item.Filename;
    QString text = names.join(QStringLiteral("\r\n"));
    // Only the end of the joined text is trimmed, so trailing spaces of the last filename go too.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

qint64 TToolFileList::SizeInKilobytes() const
{
    qint64 total = 0;
    for (const TFileListItemEx &item : FItemList)
        total += QFileInfo(item.Filename).size();
    return total / 1024;
}

void TToolFileList::AddFile(const QString &AFilename, int ADatabaseID, bool ACopyOriginal)
{
    // The match is exact on the path text and the ID: the same path with another ID is added
    // again.
    for (const TFileListItemEx &item : FItemList)
        if (item.Filename == AFilename && item.DatabaseID == ADatabaseID)
            return;
    TFileListItemEx item;
    // Exists is taken once here and is not refreshed later.
    item.Exists = QFileInfo::exists(AFilename);
    item.Filename = AFilename;
    item.Modified = false;
    item.CacheFilename = TPlixGlobal::GetNewGUID();
    item.DatabaseID = ADatabaseID;
    item.CopyOriginalContents = ACopyOriginal;
    FItemList.append(item);
}

void TToolFileList::ClearList()
{
    FItemList.clear();
    FWMAWarningShown = false;
}

void TToolFileList::CopyFrom(const TToolFileList &AFileList, bool AOnlyModified)
{
    // Without this, ClearList would empty the source before it is read.
    if (&AFileList == this)
        return;
    ClearList();
    for (const TFileListItemEx &src : AFileList.FItemList) {
        if (AOnlyModified && !src.Modified)
            continue;
        // NewVolumeID and NewVolumeName are not copied, so the copies keep 0 and empty.
        TFileListItemEx item;
        item.OldFilename = src.OldFilename;
        item.Filename = src.Filename;
        item.CacheFilename = src.CacheFilename;
        item.DatabaseID = src.DatabaseID;
        item.Modified = src.Modified;
        item.Exists = src.Exists;
        item.Skipped = src.Skipped;
        item.CopyOriginalContents = src.CopyOriginalContents;
        FItemList.append(item);
    }
}

void TToolFileList::UpdateFilenames(int AIndex, const QString &AOldFilename, const QString &ANewFilename)
{
    // AIndex must lie in 0..Count()-1.
    FItemList[AIndex].OldFilename = AOldFilename;
    FItemList[AIndex].Filename = ANewFilename;
}

void TToolFileList::UpdateFilename(int AIndex, const QString &ANewName)
{
    FItemList[AIndex].Filename = ANewName;
}
