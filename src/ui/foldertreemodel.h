#pragma once
// The folder tree of the folder dialogs, over a QFileSystemModel that lists
// the folders on its own thread. The top rows are the user's home, music,
// documents, pictures and videos folders, then "Computer" with the mounted
// volumes; each opens into its subfolders (hidden folders are left out). A
// folder can appear more than once (the music folder inside the home folder
// and on its own); each appearance is a row of its own.
//
// With check boxes (every row but "Computer"): checking or unchecking a
// folder gives its listed subfolders the same state, and subfolders listed
// later under a checked folder come checked. Unchecking turns the checked
// folders above into partly checked ones (that folder alone is chosen, plus
// its checked subfolders); checking turns the partly checked folders above
// whose subfolders are now all checked back into checked ones. A folder above
// that is unchecked stays unchecked.
#include "core/recursivescan.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QIcon>
#include <QMultiHash>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

class QFileSystemModel;

class TFolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum TNodeKind { nkPlace, nkComputer, nkVolume, nkFolder };
    enum TRole { FilePathRole = Qt::UserRole + 1, NodeKindRole };

    // ACheckable: every folder row has a check box.
    explicit TFolderTreeModel(bool ACheckable, QObject *AParent = nullptr);
    ~TFolderTreeModel() override;

    // Folder rows (not the top rows) may be renamed through setData(EditRole).
    void SetRenameAllowed(bool AAllowed) { FRenameAllowed = AAllowed; }
    bool Checkable() const { return FCheckable; }

    QModelIndex ComputerIndex() const;
    // The row of the folder APath under the top row that holds it most
    // closely, with the rows on the way there listed; the nearest row on the
    // way when the folder does not exist, invalid when no top row holds it.
    QModelIndex IndexOfPath(const QString &APath);
    // The folder of a row; empty for "Computer".
    QString FilePath(const QModelIndex &AIndex) const;
    TNodeKind Kind(const QModelIndex &AIndex) const;
    // The file system model has listed the row's folder.
    bool IsLoaded(const QModelIndex &AIndex) const;

    // The chosen folders in tree order, rows out of view included: each
    // checked folder whose parent is not checked, with its subfolders; each
    // partly checked one whose parent is not checked, alone.
    QList<TScanFolder> ChosenFolders() const;

    // Makes a folder named ABaseName (or "ABaseName (2)", ...) in the row's
    // folder and returns its row; invalid (and Failed raised) when it cannot be made.
    QModelIndex NewFolder(const QModelIndex &AParent, const QString &ABaseName);

    // QAbstractItemModel
    QModelIndex index(int ARow, int AColumn, const QModelIndex &AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &AChild) const override;
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &AParent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &AParent) const override;
    void fetchMore(const QModelIndex &AParent) override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;

signals:
    // A folder could not be made or renamed; the text says why.
    void Failed(const QString &AMessage);

private:
    struct TNode {
        TNode *Parent = nullptr;
        TNodeKind Kind = nkFolder;
        QString Path;
        QString Name; // the text of the row
        int Row = 0;
        bool Fetched = false; // its subfolders were asked for
        Qt::CheckState Check = Qt::Unchecked;
        std::vector<std::unique_ptr<TNode>> Children;
    };

    TNode *NodeOf(const QModelIndex &AIndex) const;
    QModelIndex IndexOf(const TNode *ANode) const;
    TNode *AddTopRow(TNode *AParent, TNodeKind AKind, const QString &APath, const QString &AName);
    void AddPlaces();
    void AddVolumes(TNode *AComputer);
    void EnsureFetched(TNode *ANode);
    // Brings the node's rows in line with the subfolders the file system model knows.
    void Sync(TNode *ANode);
    void SyncDirty();
    void MarkDirty(const QString &APath);
    QStringList SourceSubfolders(const QString &APath) const;
    void InsertChildren(TNode *ANode, int APosition, const QStringList &ANames);
    void RemoveChildren(TNode *ANode, int AFirst, int ALast);
    void Forget(TNode *ANode);
    static void Renumber(TNode *ANode, int AFrom);
    bool Less(const QString &A, const QString &B) const;
    TNode *ChildNamed(const TNode *ANode, const QString &AName) const;
    static QString ChildPath(const QString &AParent, const QString &AName);
    static bool Holds(const QString &AFolder, const QString &APath);
    void SetCheck(TNode *ANode, Qt::CheckState AState);
    void SetSubtreeCheck(TNode *ANode, Qt::CheckState AState);
    bool Rename(TNode *ANode, const QString &ANewName);
    void SetPath(TNode *ANode, const QString &APath);
    void CollectChosen(const TNode *ANode, QList<TScanFolder> &AOut) const;

    QFileSystemModel *FSource;
    TNode FRoot;
    TNode *FComputer = nullptr;
    bool FCheckable;
    bool FRenameAllowed = false;
    QMultiHash<QString, TNode *> FFetched; // nodes whose subfolders were asked for, by folder
    QSet<QString> FLoaded;                 // folders the file system model has listed
    QSet<QString> FDirty;                  // folders whose rows are to be brought in line
    QSet<QString> FGone;                   // folders renamed here that the file system model still lists
    QTimer FSyncTimer;
    QCollator FCollator;
    QIcon FFolderIcon;
    QIcon FComputerIcon;
    QIcon FVolumeIcon;
    QHash<QString, QIcon> FPlaceIcons;
};
