#pragma once
// The "Add Folders" dialog: the folder tree with check boxes and, behind
// "Show Advanced", the audio types to look for. It only chooses: the main
// window scans the chosen folders on its worker, with progress and Cancel.
#include "core/recursivescan.h"
#include "plixbaseform.h"

class QGroupBox;
class QListWidget;
class QPushButton;
class TFolderTreeView;

class TAddFolderForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TAddFolderForm(QWidget *AParent = nullptr);

    // Shows the dialog modally. After OK the chosen types are stored
    // ("AddFolderFormats"), AFolders holds the chosen folders in tree order
    // (each with or without its subfolders), AFilter the chosen types
    // ("*.MP3;*.MP2;") and the result is true; after Cancel both are empty
    // and the result is false.
    static bool AddFolder(QWidget *AOwner, QList<TScanFolder> &AFolders, QString &AFilter);

    // The patterns of the checked types, in list order, each followed by ";".
    QString FormatsFilter() const;
    QList<TScanFolder> ChosenFolders() const;
    bool AdvancedShown() const;

    TFolderTreeView *Tree() const { return FTree; }
    QListWidget *FormatsList() const { return FFormatsList; }
    QPushButton *AdvancedButton() const { return FAdvancedButton; }
    QPushButton *OKButton() const { return FOKButton; }
    QPushButton *CancelButton() const { return FCancelButton; }

public slots:
    // Taken only with a folder checked; stores the chosen types.
    void accept() override;

protected:
    void done(int AResult) override;

private:
    void FillFormats();
    void SetAdvancedShown(bool AShown);

    TFolderTreeView *FTree;
    QGroupBox *FFormatsGroupBox;
    QListWidget *FFormatsList;
    QPushButton *FAdvancedButton;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
    int FAddedWidth = 0; // what showing the type list added to the window's width
};
