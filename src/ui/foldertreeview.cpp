/*
 * Wraps a TFolderTreeModel in a single-selection tree view and turns paths and the selection into
 * view actions. Selecting a path opens every row above it, and a new folder is made under the
 * selected row, then opened for editing. The model keeps the folders; the view only maps paths and
 * the selection to indexes, and expands, scrolls and edits them.
 */
#include "foldertreeview.h"

#include "foldertreemodel.h"
#include "plixdialogs.h"

#include <QHeaderView>

TFolderTreeView::TFolderTreeView(bool ACheckable, bool ARenaming, QWidget *AParent)
    : QTreeView(AParent), FModel(new TFolderTreeModel(ACheckable, this))
{
    setObjectName(QStringLiteral("FolderTree"));
    FModel->SetRenameAllowed(ARenaming);
    setModel(FModel);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // When renaming is allowed, editing starts on F2 or on a click on a row that is already
    // selected; otherwise rows are never edited.
    setEditTriggers(ARenaming ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                              : QAbstractItemView::NoEditTriggers);
    // Long names scroll sideways; short ones still get a row as wide as the tree.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Failed from the model, raised when a folder cannot be made or renamed, is shown as an error
    // box over the window that holds the tree.
    connect(FModel, &TFolderTreeModel::Failed, this,
            [this](const QString &AMessage) { TPlixDialogs::ShowError(window(), AMessage); });
}

bool TFolderTreeView::SelectPath(const QString &APath, bool AExpand)
{
    const QModelIndex index = FModel->IndexOfPath(APath);
    if (!index.isValid())
        return false;
    // Each row above is opened, nearest first, so the found row is shown before it becomes current
    // and is centred.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        expand(up);
    if (AExpand)
        expand(index);
    setCurrentIndex(index);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

QString TFolderTreeView::SelectedPath() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QString() : FModel->FilePath(rows.constFirst());
}

void TFolderTreeView::ShowComputer()
{
    const QModelIndex computer = FModel->ComputerIndex();
    expand(computer);
    scrollTo(computer, QAbstractItemView::PositionAtTop);
}

bool TFolderTreeView::NewFolder(const QString &ABaseName)
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    const QModelIndex parent = rows.constFirst();
    const QModelIndex made = FModel->NewFolder(parent, ABaseName);
    if (!made.isValid())
        return false;
    expand(parent);
    setCurrentIndex(made);
    scrollTo(made);
    // The new row's name opens for editing at once; the edited name goes back through the model's
    // setData.
    edit(made);
    return true;
}
