#pragma once
// The language chooser: the language files beside the program, by their
// display names; OK returns the chosen file.
#include "plixbaseform.h"

class QPushButton;
class QTreeView;
class TLanguageListModel;

class TSaveWizardTemplateDialogForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    enum TTemplateType { ttTranslation };

    explicit TSaveWizardTemplateDialogForm(QWidget *AParent = nullptr);

    // Shows the chooser on the files of ARootFolder with AFilename selected.
    // QDialog::Accepted with AFilename (extension ".xml") and ADescription set
    // to the choice; otherwise both stay as they are.
    static int LoadWizardTemplate(TTemplateType AType, QString &AFilename, QString &ADescription,
                                  const QString &ARootFolder, QWidget *AOwner = nullptr);

    void LoadFolder(const QString &AFolder);
    // Selects the row of a file (paths compared without regard to case).
    void SelectFile(const QString &AFilename);
    // The selected row's file and text; false when none is selected.
    bool Selection(QString &AFilename, QString &ADescription) const;
    QTreeView *List() const { return FList; }
    QPushButton *OKButton() const { return FOKButton; }

private:
    void UpdateOK();

    QTreeView *FList;
    TLanguageListModel *FModel;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
};
