#pragma once
// The folder tree of the "Add Folders" and "Browse For Folder" dialogs (see
// TFolderTreeModel): with check boxes for choosing folders to add, or with
// renaming in place (F2, or a click on the selected row) and new folders for
// choosing one folder.
#include <QTreeView>

class TFolderTreeModel;

class TFolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    TFolderTreeView(bool ACheckable, bool ARenaming, QWidget *AParent = nullptr);

    TFolderTreeModel *FolderModel() const { return FModel; }

    // Opens the rows down to APath and selects it (opened itself when
    // AExpand); false when the folder has no row.
    bool SelectPath(const QString &APath, bool AExpand);
    // The folder of the selected row; empty without one, or for "Computer".
    QString SelectedPath() const;
    // Opens "Computer" and scrolls it into view.
    void ShowComputer();
    // Makes a new folder in the selected one, selects it and opens its name
    // for editing; false when none was made.
    bool NewFolder(const QString &ABaseName);

private:
    TFolderTreeModel *FModel;
};
