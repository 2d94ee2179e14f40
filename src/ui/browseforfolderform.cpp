/*
 * Builds the Browse For Folder dialog around a folder tree and enables OK and New Folder only
 * while the tree has a selected path. SelectFolder opens the tree at the initial folder, or at the
 * computer view when that folder does not exist. It then runs the dialog and returns the selection
 * with a trailing slash.
 */
#include "browseforfolderform.h"

#include "foldertreeview.h"
#include "i18n/texts.h"
#include "plixdialogs.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

TBrowseForFolderForm::TBrowseForFolderForm(QWidget *AParent)
    : TPlixBaseForm(AParent, QStringLiteral("BrowseForFolderForm"))
{
    FTree = new TFolderTreeView(false, true, this);
    FTree->setMinimumSize(380, 320);
    Body()->addWidget(FTree, 1);
    FNewFolderButton = AddButton(QStringLiteral("NewFolderButton"));
    AddOKCancelButtons(FOKButton, FCancelButton);
    connect(FNewFolderButton, &QPushButton::clicked, this,
            [this] { FTree->NewFolder(Text(TMiscText::NewFolderName)); });
    // Tracks selection changes so the buttons always match the tree.
    connect(FTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TBrowseForFolderForm::UpdateButtons);
    FinishCreation();
    // Called once so the buttons start disabled while nothing is selected.
    UpdateButtons();
}

QString TBrowseForFolderForm::SelectedFolder() const
{
    const QString path = FTree->SelectedPath();
    if (path.isEmpty())
        return QString();
    // Example: "/home/music" becomes "/home/music/", and a path already ending in "/" is kept
    // unchanged.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void TBrowseForFolderForm::UpdateButtons()
{
    const bool folder = !FTree->SelectedPath().isEmpty();
    FOKButton->setEnabled(folder);
    FNewFolderButton->setEnabled(folder);
}

bool TBrowseForFolderForm::SelectFolder(QWidget *AOwner, const QString &AInitial, QString &AResult, bool ANewButton)
{
    AResult.clear();
    TBrowseForFolderForm form(AOwner);
    if (!ANewButton)
        form.FNewFolderButton->hide();
    // An empty path, or one that is not an existing folder, opens at the computer view instead.
    if (!AInitial.isEmpty() && QFileInfo(AInitial).isDir())
        form.FTree->SelectPath(AInitial, true);
    else
        form.FTree->ShowComputer();
    form.CenterOn(AOwner);
    if (TPlixDialogs::Exec(&form) != QDialog::Accepted)
        return false;
    AResult = form.SelectedFolder();
    // An empty selection still gives false, keeping the promise that true always comes with a
    // folder.
    return !AResult.isEmpty();
}
