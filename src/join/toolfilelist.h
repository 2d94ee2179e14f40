#pragma once
// The ordered list of a join's inputs.
#include <QList>
#include <QString>
#include <QStringList>

struct TFileListItemEx {
    QString OldFilename; // after encoding: the destination chosen for this source
    QString Filename;    // the source path
    QString CacheFilename;
    int DatabaseID = -1;
    bool Modified = false; // encoded without error
    bool Exists = false;
    bool CopyOriginalContents = false;
    int NewVolumeID = 0;
    QString NewVolumeName;
    bool Skipped = false;
};

class TToolFileList
{
public:
    int Count() const { return static_cast<int>(FItemList.size()); }
    // Every Filename, joined by CR LF, trailing white space trimmed.
    QString Text() const;
    // Sum of the sizes of all files, in KiB.
    qint64 SizeInKilobytes() const;

    // Appends a source unless one with exactly this name and ID is listed.
    void AddFile(const QString &AFilename, int ADatabaseID, bool ACopyOriginal);
    void ClearList();
    // Replaces the items by copies of the other list's (or only its modified ones).
    void CopyFrom(const TToolFileList &AFileList, bool AOnlyModified);
    void UpdateFilenames(int AIndex, const QString &AOldFilename, const QString &ANewFilename);
    void UpdateFilename(int AIndex, const QString &ANewName);

    const TFileListItemEx &Item(int AIndex) const { return FItemList.at(AIndex); }
    QString Filename(int AIndex) const { return FItemList.at(AIndex).Filename; }
    QString OldFilename(int AIndex) const { return FItemList.at(AIndex).OldFilename; }
    QString CacheFilename(int AIndex) const { return FItemList.at(AIndex).CacheFilename; }
    int DatabaseID(int AIndex) const { return FItemList.at(AIndex).DatabaseID; }
    void SetModified(int AIndex, bool AValue) { FItemList[AIndex].Modified = AValue; }
    void SetCopyOriginalContents(int AIndex, bool AValue) { FItemList[AIndex].CopyOriginalContents = AValue; }

    QString TempDir() const { return FTempDir; }
    void SetTempDir(const QString &ADir) { FTempDir = ADir; }
    bool WMAWarningShown() const { return FWMAWarningShown; }
    void SetWMAWarningShown(bool AValue) { FWMAWarningShown = AValue; }

private:
    QList<TFileListItemEx> FItemList;
    QString FTempDir;
    bool FWMAWarningShown = false;
};
