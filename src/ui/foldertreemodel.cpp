/*
 * Presents a single-column tree of folders for choosing where to look for music, made of its own
 * nodes kept in step with a QFileSystemModel. The top rows are the standard places and a Computer
 * row holding the mounted volumes; folder rows below them are listed only when a view fetches
 * them. Fetched nodes are indexed by path in FFetched; source signals mark those paths dirty, and
 * a zero-delay timer syncs them in one pass that merges the sorted subfolder names into each
 * node's sorted children. Optional check boxes spread down subtrees and up as partial states, and
 * folders can be made and renamed on disk.
 */
#include "foldertreemodel.h"

#include "core/format.h"
#include "i18n/texts.h"
#include "tavlostyle.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>

// Filters and signal hookups are set before setRootPath so the source's first loads are seen;
// places are added before the Computer row, so they come first.
TFolderTreeModel::TFolderTreeModel(bool ACheckable, QObject *AParent)
    : QAbstractItemModel(AParent), FSource(new QFileSystemModel(this)), FCheckable(ACheckable)
{
    // Numeric mode sorts "Disc 2" before "Disc 10".
    FCollator.setNumericMode(true);
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    FFolderIcon = TTavloStyle::Icon("folder", QStyle::SP_DirIcon);
    FComputerIcon = TTavloStyle::Icon("computer", QStyle::SP_ComputerIcon);
    FVolumeIcon = TTavloStyle::Icon("drive-harddisk", QStyle::SP_DriveHDIcon);

    // A zero-delay single-shot timer gathers all the marks of one pass of the event loop into one
    // SyncDirty.
    FSyncTimer.setSingleShot(true);
    FSyncTimer.setInterval(0);
    connect(&FSyncTimer, &QTimer::timeout, this, &TFolderTreeModel::SyncDirty);

    // Folders only; hidden ones are left out, as the scan does not enter them.
    FSource->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FSource->setReadOnly(true);
    // Rows added or removed in a source folder mark that folder; MarkDirty drops paths that no
    // node here has fetched.
    connect(FSource, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &AFolder, int, int) { MarkDirty(FSource->filePath(AFolder)); });
    connect(FSource, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &AFolder, int, int) { MarkDirty(FSource->filePath(AFolder)); });
    // FLoaded lets hasChildren and IsLoaded tell a listed empty folder from one not read yet.
    connect(FSource, &QFileSystemModel::directoryLoaded, this, [this](const QString &APath) {
        FLoaded.insert(APath);
        MarkDirty(APath);
    });
    // After a source reset every fetched folder is synced again.
    connect(FSource, &QAbstractItemModel::modelReset, this, [this] {
        for (auto it = FFetched.cbegin(); it != FFetched.cend(); ++it)
            MarkDirty(it.key());
    });
    FSource->setRootPath(QDir::rootPath());

    AddPlaces();
    FComputer = AddTopRow(&FRoot, nkComputer, QString(), Text(TMiscText::Computer));
    AddVolumes(FComputer);
}

TFolderTreeModel::~TFolderTreeModel() = default;

// --- building ----------------------------------------------------------------------

TFolderTreeModel::TNode *TFolderTreeModel::AddTopRow(TNode *AParent, TNodeKind AKind, const QString &APath,
                                                     const QString &AName)
{
    // Row is the node's index in its parent's list. No insert signals are sent: this is called
    // only while the constructor builds the top rows.
    auto node = std::make_unique<TNode>();
    node->Parent = AParent;
    node->Kind = AKind;
    node->Path = APath;
    node->Name = AName;
    node->Row = static_cast<int>(AParent->Children.size());
    TNode *raw = node.get();
    AParent->Children.push_back(std::move(node));
    return raw;
}

void TFolderTreeModel::AddPlaces()
{
    struct TPlace {
        QStandardPaths::StandardLocation Location;
        TMiscText Name;
        const char *Icon;
        QStyle::StandardPixmap Fallback;
    };
    // The table's order is the row order, and an earlier entry wins a shared path, so Home comes
    // before Music.
    static const TPlace places[] = {
        {QStandardPaths::HomeLocation, TMiscText::HomeFolder, "user-home", QStyle::SP_DirHomeIcon},
        {QStandardPaths::MusicLocation, TMiscText::MusicFolder, "folder-music", QStyle::SP_DirIcon},
        {QStandardPaths::DocumentsLocation, TMiscText::DocumentsFolder, "folder-documents", QStyle::SP_DirIcon},
        {QStandardPaths::PicturesLocation, TMiscText::PicturesFolder, "folder-pictures", QStyle::SP_DirIcon},
        {QStandardPaths::MoviesLocation, TMiscText::VideosFolder, "folder-videos", QStyle::SP_DirIcon},
    };
    QStringList shown;
    for (const TPlace &place : places) {
        const QString location = QStandardPaths::writableLocation(place.Location);
        if (location.isEmpty())
            continue;
        // Cleaned and made absolute so one folder reached two ways compares equal, as "/home/u/"
        // and "/home/u" do.
        const QString path = QDir::cleanPath(QFileInfo(location).absoluteFilePath());
        // A folder the desktop does not have, or one that is another's too
        // (music in the home folder itself), is left out.
        if (!QFileInfo(path).isDir() || shown.contains(path))
            continue;
        shown << path;
        AddTopRow(&FRoot, nkPlace, path, Text(place.Name));
        FPlaceIcons.insert(path, TTavloStyle::Icon(place.Icon, place.Fallback));
    }
}

// Volumes are filtered, deduplicated by their cleaned root and sorted before any row is added
// under Computer.
void TFolderTreeModel::AddVolumes(TNode *AComputer)
{
    QList<QStorageInfo> volumes;
    QStringList roots;
    // A volume mounted twice at one root is listed once.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(volume.rootPath());
        // Package images and files mounted into containers are no places for music.
        if (!volume.isValid() || !volume.isReady() || volume.fileSystemType() == "squashfs" ||
            !QFileInfo(root).isDir() || roots.contains(root))
            continue;
        roots << root;
        volumes << volume;
    }
    // The system's root first, then by folder.
    std::sort(volumes.begin(), volumes.end(), [this](const QStorageInfo &A, const QStorageInfo &B) {
        if (A.isRoot() != B.isRoot())
            return A.isRoot();
        return Less(A.rootPath(), B.rootPath());
    });
    for (const QStorageInfo &volume : volumes) {
        const QString root = QDir::cleanPath(volume.rootPath());
        const QString name = volume.name();
        // A labelled volume shows as "Data (/mnt/data)"; with no label, or one equal to its root,
        // only the root is shown.
        AddTopRow(AComputer, nkVolume, root,
                  name.isEmpty() || name == root ? root : Format(QStringLiteral("%s (%s)"), {name, root}));
    }
}

// --- keeping in line with the file system model ----------------------------------------

QString TFolderTreeModel::ChildPath(const QString &AParent, const QString &AName)
{
    // Avoids a doubled separator under the file system root: "/" and "home" give "/home", "/home"
    // and "u" give "/home/u".
    return AParent.endsWith(QLatin1Char('/')) ? AParent + AName : AParent + QLatin1Char('/') + AName;
}

// True for the folder itself and anything below it; the added separator keeps "/mnt/data" from
// holding "/mnt/database". An empty folder path, as on the Computer row, holds nothing.
bool TFolderTreeModel::Holds(const QString &AFolder, const QString &APath)
{
    if (AFolder.isEmpty())
        return false;
    if (APath == AFolder)
        return true;
    return APath.startsWith(AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/'));
}

// Every sorted list here uses this order, and Sync's merge relies on the children and the source
// names sharing it: "a" and "A" tie in the collator and fall back to code order, "A" first.
bool TFolderTreeModel::Less(const QString &A, const QString &B) const
{
    const int order = FCollator.compare(A, B);
    // Names that differ only in case are two folders here: keep a fixed order.
    return order != 0 ? order < 0 : A < B;
}

// Only folders a node has fetched are tracked; restarting the timer folds further marks into the
// same sync.
void TFolderTreeModel::MarkDirty(const QString &APath)
{
    if (APath.isEmpty() || !FFetched.contains(APath))
        return;
    FDirty.insert(APath);
    FSyncTimer.start();
}

void TFolderTreeModel::SyncDirty()
{
    // The set is taken out first, so marks raised while syncing start a new round instead of being
    // lost or cleared.
    const QSet<QString> dirty = std::exchange(FDirty, {});
    for (const QString &path : dirty) {
        // One path can have several nodes, such as a place and the same folder under its volume;
        // each is synced.
        const QList<TNode *> nodes = FFetched.values(path);
        for (TNode *node : nodes)
            Sync(node);
    }
}

// Names the source lists under APath, minus those in FGone, sorted by Less with exact duplicates
// dropped. A path the source does not know gives no names, so Sync then drops every child row.
QStringList TFolderTreeModel::SourceSubfolders(const QString &APath) const
{
    const QModelIndex folder = FSource->index(APath);
    QStringList names;
    if (!folder.isValid())
        return names;
    const int count = FSource->rowCount(folder);
    for (int row = 0; row < count; ++row) {
        const QString name = FSource->fileName(FSource->index(row, 0, folder));
        if (!name.isEmpty() && !FGone.contains(ChildPath(APath, name)))
            names << name;
    }
    std::sort(names.begin(), names.end(), [this](const QString &A, const QString &B) { return Less(A, B); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void TFolderTreeModel::Sync(TNode *ANode)
{
    // Children are kept sorted by Less, which lets both passes walk the lists once.
    const QStringList names = SourceSubfolders(ANode->Path);
    const QSet<QString> wanted(names.cbegin(), names.cend());
    // Rows whose folder is gone, a run at a time from the end.
    auto &children = ANode->Children;
    // Going from the end keeps the indices still to visit valid. With children a, b, c, d and only
    // a and d wanted, rows 1 to 2 go in one RemoveChildren.
    for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
        if (wanted.contains(children[i]->Name))
            continue;
        const int last = i;
        while (i > 0 && !wanted.contains(children[i - 1]->Name))
            --i;
        RemoveChildren(ANode, i, last);
    }
    // New folders, a run at a time, at their places in the sorted rows.
    int position = 0;
    // A merge: children that sort before name k are passed, an equal name is kept, and names
    // sorting before the current child, or after the last, go in as one block. With children b, d
    // and names a to e, a goes in at 0, c at 2 and e at 4.
    for (qsizetype k = 0; k < names.size();) {
        while (position < static_cast<int>(children.size()) && Less(children[position]->Name, names.at(k)))
            ++position;
        if (position < static_cast<int>(children.size()) && children[position]->Name == names.at(k)) {
            ++position;
            ++k;
            continue;
        }
        QStringList run;
        while (k < names.size() &&
               (position >= static_cast<int>(children.size()) || Less(names.at(k), children[position]->Name)))
            run << names.at(k++);
        InsertChildren(ANode, position, run);
        position += static_cast<int>(run.size());
    }
}

// An empty run returns before beginInsertRows, which needs at least one row.
void TFolderTreeModel::InsertChildren(TNode *ANode, int APosition, const QStringList &ANames)
{
    if (ANames.isEmpty())
        return;
    beginInsertRows(IndexOf(ANode), APosition, APosition + static_cast<int>(ANames.size()) - 1);
    // Subfolders that appear under a checked folder are chosen with it.
    const Qt::CheckState state = FCheckable && ANode->Check == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    std::vector<std::unique_ptr<TNode>> added;
    for (const QString &name : ANames) {
        auto node = std::make_unique<TNode>();
        node->Parent = ANode;
        node->Kind = nkFolder;
        node->Path = ChildPath(ANode->Path, name);
        node->Name = name;
        node->Check = state;
        added.push_back(std::move(node));
    }
    ANode->Children.insert(ANode->Children.begin() + APosition, std::make_move_iterator(added.begin()),
                           std::make_move_iterator(added.end()));
    // Rows after the block shift, and IndexOf uses the stored Row, so they are renumbered before
    // endInsertRows.
    Renumber(ANode, APosition);
    endInsertRows();
}

// Forget runs before the erase, while the nodes still exist, so FFetched keeps no pointer to a
// destroyed node.
void TFolderTreeModel::RemoveChildren(TNode *ANode, int AFirst, int ALast)
{
    beginRemoveRows(IndexOf(ANode), AFirst, ALast);
    for (int i = AFirst; i <= ALast; ++i)
        Forget(ANode->Children[i].get());
    ANode->Children.erase(ANode->Children.begin() + AFirst, ANode->Children.begin() + ALast + 1);
    Renumber(ANode, AFirst);
    endRemoveRows();
}

void TFolderTreeModel::Forget(TNode *ANode)
{
    // Removes only this node's entry, so another node with the same path stays registered.
    if (ANode->Fetched)
        FFetched.remove(ANode->Path, ANode);
    for (const auto &child : ANode->Children)
        Forget(child.get());
}

// Row is stored in each node and used by IndexOf, so it must follow every insert, removal and
// move.
void TFolderTreeModel::Renumber(TNode *ANode, int AFrom)
{
    for (int i = AFrom; i < static_cast<int>(ANode->Children.size()); ++i)
        ANode->Children[i]->Row = i;
}

void TFolderTreeModel::EnsureFetched(TNode *ANode)
{
    // The root and Computer rows have fixed children and are never fetched; a folder is fetched
    // once.
    if (ANode == &FRoot || ANode->Fetched || ANode->Kind == nkComputer)
        return;
    ANode->Fetched = true;
    // Registered before the source fetches, so MarkDirty accepts the signals the fetch raises;
    // Sync then takes in whatever the source already lists.
    FFetched.insert(ANode->Path, ANode);
    const QModelIndex folder = FSource->index(ANode->Path);
    if (folder.isValid() && FSource->canFetchMore(folder))
        FSource->fetchMore(folder);
    Sync(ANode);
}

TFolderTreeModel::TNode *TFolderTreeModel::ChildNamed(const TNode *ANode, const QString &AName) const
{
    for (const auto &child : ANode->Children)
        if (child->Name == AName)
            return child.get();
    return nullptr;
}

// --- finding rows ------------------------------------------------------------------

TFolderTreeModel::TNode *TFolderTreeModel::NodeOf(const QModelIndex &AIndex) const
{
    // An invalid index, or one from another model, stands for the invisible root; any other index
    // carries its node in the internal pointer.
    if (!AIndex.isValid() || AIndex.model() != this)
        return const_cast<TNode *>(&FRoot);
    return static_cast<TNode *>(AIndex.internalPointer());
}

QModelIndex TFolderTreeModel::IndexOf(const TNode *ANode) const
{
    // The root has no index, being the parent of the top rows.
    if (!ANode || ANode == &FRoot)
        return QModelIndex();
    return createIndex(ANode->Row, 0, const_cast<TNode *>(ANode));
}

QModelIndex TFolderTreeModel::ComputerIndex() const
{
    return IndexOf(FComputer);
}

// Not const because it fetches and syncs every folder along the way. It returns the deepest row it
// could reach, which is a parent of APath when a part is not listed.
QModelIndex TFolderTreeModel::IndexOfPath(const QString &APath)
{
    if (APath.isEmpty())
        return QModelIndex();
    const QString path = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
    // The top row that holds the folder most closely; a place before a volume.
    TNode *node = nullptr;
    // The longest holding path wins; a later candidate replaces the choice only when strictly
    // longer, so places, tried first, win ties. For /home/u/Music/x with places /home/u and
    // /home/u/Music and the volume /, /home/u/Music is chosen.
    const auto consider = [&node, &path](TNode *ACandidate) {
        if (Holds(ACandidate->Path, path) && (!node || ACandidate->Path.size() > node->Path.size()))
            node = ACandidate;
    };
    for (const auto &top : FRoot.Children)
        if (top->Kind == nkPlace)
            consider(top.get());
    for (const auto &volume : FComputer->Children)
        consider(volume.get());
    if (!node)
        return QModelIndex();
    // The rest below the chosen row: for /home/u/Music and /home/u/Music/x this gives the single
    // part x.
    const QStringList parts = path.mid(node->Path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        EnsureFetched(node);
        TNode *child = ChildNamed(node, part);
        if (!child) {
            // Not listed yet: the file system model learns of it at once.
            FSource->index(ChildPath(node->Path, part));
            Sync(node);
            child = ChildNamed(node, part);
        }
        if (!child)
            break;
        node = child;
    }
    return IndexOf(node);
}

QString TFolderTreeModel::FilePath(const QModelIndex &AIndex) const
{
    return AIndex.isValid() ? NodeOf(AIndex)->Path : QString();
}

TFolderTreeModel::TNodeKind TFolderTreeModel::Kind(const QModelIndex &AIndex) const
{
    // An invalid index reports nkComputer.
    return AIndex.isValid() ? NodeOf(AIndex)->Kind : nkComputer;
}

bool TFolderTreeModel::IsLoaded(const QModelIndex &AIndex) const
{
    const TNode *node = NodeOf(AIndex);
    // The Computer row and the root count as loaded; a folder only after it was fetched and the
    // source reported its directory loaded.
    return node->Kind == nkComputer || node == &FRoot || (node->Fetched && FLoaded.contains(node->Path));
}

// --- the model -----------------------------------------------------------------------

QModelIndex TFolderTreeModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    const TNode *parent = NodeOf(AParent);
    // Only column 0 exists; rows out of range give an invalid index.
    if (AColumn != 0 || ARow < 0 || ARow >= static_cast<int>(parent->Children.size()))
        return QModelIndex();
    return createIndex(ARow, 0, parent->Children[ARow].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex &AChild) const
{
    if (!AChild.isValid())
        return QModelIndex();
    return IndexOf(NodeOf(AChild)->Parent);
}

int TFolderTreeModel::rowCount(const QModelIndex &AParent) const
{
    // Only column-0 items have rows, by the usual model rule.
    if (AParent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(AParent)->Children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool TFolderTreeModel::hasChildren(const QModelIndex &AParent) const
{
    const TNode *node = NodeOf(AParent);
    if (!node->Children.empty())
        return true;
    // Their rows are all made in the constructor, so an empty one stays empty.
    if (node == &FRoot || node->Kind == nkComputer)
        return false;
    // Until the folder has been listed, it may have subfolders.
    return !node->Fetched || !FLoaded.contains(node->Path);
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &AParent) const
{
    const TNode *node = NodeOf(AParent);
    // True once per folder-like row, until EnsureFetched sets Fetched.
    return node != &FRoot && node->Kind != nkComputer && !node->Fetched;
}

void TFolderTreeModel::fetchMore(const QModelIndex &AParent)
{
    EnsureFetched(NodeOf(AParent));
}

QVariant TFolderTreeModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid())
        return QVariant();
    const TNode *node = NodeOf(AIndex);
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->Name;
    case Qt::DecorationRole:
        switch (node->Kind) {
        case nkComputer:
            return FComputerIcon;
        case nkVolume:
            return FVolumeIcon;
        case nkPlace:
            // The plain folder icon is the fallback for a path not in FPlaceIcons.
            return FPlaceIcons.value(node->Path, FFolderIcon);
        case nkFolder:
            return FFolderIcon;
        }
        return QVariant();
    case Qt::ToolTipRole:
        return node->Path.isEmpty() ? QVariant() : QVariant(QDir::toNativeSeparators(node->Path));
    case Qt::CheckStateRole:
        // Check boxes appear only in a checkable model and never on the Computer row.
        if (FCheckable && node->Kind != nkComputer)
            return node->Check;
        return QVariant();
    case FilePathRole:
        return node->Path;
    case NodeKindRole:
        return static_cast<int>(node->Kind);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    const TNode *node = NodeOf(AIndex);
    Qt::ItemFlags out = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FCheckable && node->Kind != nkComputer)
        out |= Qt::ItemIsUserCheckable;
    // Only plain folder rows can be renamed; places and volumes never.
    if (FRenameAllowed && node->Kind == nkFolder)
        out |= Qt::ItemIsEditable;
    return out;
}

bool TFolderTreeModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    if (!AIndex.isValid())
        return false;
    TNode *node = NodeOf(AIndex);
    if (ARole == Qt::CheckStateRole && FCheckable && node->Kind != nkComputer) {
        const auto state = static_cast<Qt::CheckState>(AValue.toInt());
        if (state != Qt::Checked && state != Qt::Unchecked)
            return false; // partly checked follows from the subfolders
        SetCheck(node, state);
        return true;
    }
    if (ARole == Qt::EditRole && FRenameAllowed && node->Kind == nkFolder)
        return Rename(node, AValue.toString());
    return false;
}

// --- check boxes -----------------------------------------------------------------------

void TFolderTreeModel::SetCheck(TNode *ANode, Qt::CheckState AState)
{
    ANode->Check = AState;
    const QModelIndex self = IndexOf(ANode);
    emit dataChanged(self, self, {Qt::CheckStateRole});
    SetSubtreeCheck(ANode, AState);
    for (TNode *up = ANode->Parent; up && up != &FRoot && up->Kind != nkComputer; up = up->Parent) {
        if (AState == Qt::Unchecked) {
            if (up->Check != Qt::Checked)
                break;
            up->Check = Qt::PartiallyChecked;
        } else {
            if (up->Check != Qt::PartiallyChecked ||
                !std::all_of(up->Children.cbegin(), up->Children.cend(),
                             [](const auto &AChild) { return AChild->Check == Qt::Checked; }))
                break;
            up->Check = Qt::Checked;
        }
        const QModelIndex changed = IndexOf(up);
        emit dataChanged(changed, changed, {Qt::CheckStateRole});
    }
}

// Only nodes already made are set; folders listed later take the state from InsertChildren. One
// dataChanged covers each block of siblings.
void TFolderTreeModel::SetSubtreeCheck(TNode *ANode, Qt::CheckState AState)
{
    if (ANode->Children.empty())
        return;
    for (const auto &child : ANode->Children) {
        child->Check = AState;
        SetSubtreeCheck(child.get(), AState);
    }
    emit dataChanged(IndexOf(ANode->Children.front().get()), IndexOf(ANode->Children.back().get()),
                     {Qt::CheckStateRole});
}

QList<TScanFolder> TFolderTreeModel::ChosenFolders() const
{
    QList<TScanFolder> out;
    CollectChosen(&FRoot, out);
    return out;
}

// A fully checked row stands for its whole subtree, so nothing under it is listed; a partial row
// is listed with the flag false and its chosen children follow. With Home partial and Home/Docs
// checked the list is (Home, false), (Home/Docs, true); with Music checked, just (Music, true).
void TFolderTreeModel::CollectChosen(const TNode *ANode, QList<TScanFolder> &AOut) const
{
    const bool parentChecked = ANode != &FRoot && ANode->Kind != nkComputer && ANode->Check == Qt::Checked;
    for (const auto &child : ANode->Children) {
        if (child->Kind != nkComputer && !parentChecked && child->Check != Qt::Unchecked)
            AOut << TScanFolder{child->Path, child->Check == Qt::Checked};
        CollectChosen(child.get(), AOut);
    }
}

// --- making and renaming folders -----------------------------------------------------

QModelIndex TFolderTreeModel::NewFolder(const QModelIndex &AParent, const QString &ABaseName)
{
    TNode *parent = NodeOf(AParent);
    // The root and Computer row have no folder to make a subfolder in.
    if (!AParent.isValid() || parent->Kind == nkComputer)
        return QModelIndex();
    QString name = ABaseName;
    // Tries the base name, then "name (2)", "name (3)" and so on; a dangling link counts as taken,
    // since exists() is false for it but isSymLink() is true.
    for (int n = 2;; ++n) {
        const QFileInfo taken(ChildPath(parent->Path, name));
        if (!taken.exists() && !taken.isSymLink())
            break;
        name = Format(QStringLiteral("%s (%d)"), {ABaseName, n});
    }
    const QString path = ChildPath(parent->Path, name);
    if (!QDir(parent->Path).mkdir(name)) {
        emit Failed(Format(Text(TMiscText::FolderNotCreated), {QDir::toNativeSeparators(path)}));
        return QModelIndex();
    }
    // A path hidden by an earlier rename away can show again; the parent is fetched and the source
    // asked for the new path so Sync can list it at once. No row is returned when the source does
    // not list it yet.
    FGone.remove(path);
    EnsureFetched(parent);
    FSource->index(path);
    Sync(parent);
    const TNode *made = ChildNamed(parent, name);
    return made ? IndexOf(made) : QModelIndex();
}

bool TFolderTreeModel::Rename(TNode *ANode, const QString &ANewName)
{
    // Keeping the name succeeds with nothing done.
    if (ANewName == ANode->Name)
        return true;
    const QString parentPath = ANode->Parent->Path;
    const QString oldPath = ANode->Path;
    const QString newPath = ChildPath(parentPath, ANewName);
    const QFileInfo target(newPath);
    // Names that cannot be a single path component are refused before anything on disk is touched.
    const bool valid = !ANewName.isEmpty() && ANewName != QLatin1String(".") && ANewName != QLatin1String("..") &&
                       !ANewName.contains(QLatin1Char('/')) && !ANewName.contains(QChar(0));
    if (!valid || target.exists() || target.isSymLink() || !QDir(parentPath).rename(ANode->Name, ANewName)) {
        emit Failed(Format(Text(TMiscText::FolderNotRenamed), {QDir::toNativeSeparators(oldPath), ANewName}));
        return false;
    }
    // The file system model still lists the old name until its watcher
    // notices; it learns the new one at once.
    FGone.insert(oldPath);
    FGone.remove(newPath);
    const QModelIndex renamed = FSource->index(newPath);
    // A node whose subfolders were listed keeps them listed under the new path.
    if (ANode->Fetched && renamed.isValid() && FSource->canFetchMore(renamed))
        FSource->fetchMore(renamed);
    // SetPath also rekeys FFetched and the paths of the whole subtree.
    SetPath(ANode, newPath);
    ANode->Name = ANewName;

    // The row moves to its place among its sorted siblings.
    TNode *parent = ANode->Parent;
    // to counts the siblings that sort before the new name. beginMoveRows takes the destination in
    // the old list, hence to + 1 when moving down: siblings a, c, d with a renamed to e give from
    // 0, to 2, destination 3, and e ends at row 2.
    const int from = ANode->Row;
    int to = 0;
    for (const auto &sibling : parent->Children)
        if (sibling.get() != ANode && Less(sibling->Name, ANewName))
            ++to;
    if (to != from) {
        const QModelIndex parentIndex = IndexOf(parent);
        beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
        auto moved = std::move(parent->Children[from]);
        parent->Children.erase(parent->Children.begin() + from);
        parent->Children.insert(parent->Children.begin() + to, std::move(moved));
        Renumber(parent, std::min(from, to));
        endMoveRows();
    }
    const QModelIndex self = IndexOf(ANode);
    emit dataChanged(self, self);
    return true;
}

void TFolderTreeModel::SetPath(TNode *ANode, const QString &APath)
{
    // Only fetched nodes are in FFetched; removing by node keeps any other node at the old path.
    if (ANode->Fetched) {
        FFetched.remove(ANode->Path, ANode);
        FFetched.insert(APath, ANode);
    }
    ANode->Path = APath;
    for (const auto &child : ANode->Children)
        SetPath(child.get(), ChildPath(APath, child->Name));
}
