#pragma once
// The "Browse For Folder" dialog: one folder chosen in the folder tree, which
// can also make new folders and rename folders in place (F2).
#include "plixbaseform.h"

class QPushButton;
class TFolderTreeView;

class TBrowseForFolderForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TBrowseForFolderForm(QWidget *AParent = nullptr);

    // Shows the dialog modally, opened at AInitial (opened and selected when
    // it exists); ANewButton shows "New Folder". True after OK with a folder
    // selected: AResult is that folder with a trailing "/". Otherwise false
    // with AResult empty.
    static bool SelectFolder(QWidget *AOwner, const QString &AInitial, QString &AResult, bool ANewButton = true);

    TFolderTreeView *Tree() const { return FTree; }
    QPushButton *NewFolderButton() const { return FNewFolderButton; }
    QPushButton *OKButton() const { return FOKButton; }
    QPushButton *CancelButton() const { return FCancelButton; }
    // The selected folder with a trailing "/"; empty when none is selected.
    QString SelectedFolder() const;

private:
    void UpdateButtons();

    TFolderTreeView *FTree;
    QPushButton *FNewFolderButton;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
};
