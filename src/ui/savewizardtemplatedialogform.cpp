/*
 * Lets the user choose a language file. A QTreeView shows TLanguageListModel rows. LoadFolder
 * fills the model, SelectFile marks a row and Selection reads the marked row back. UpdateOK
 * enables OK only while a row is selected. LoadWizardTemplate runs these steps around a modal Exec
 * and writes to its output arguments only on acceptance.
 */
#include "savewizardtemplatedialogform.h"

#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "languagelistmodel.h"
#include "plixdialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TSaveWizardTemplateDialogForm::TSaveWizardTemplateDialogForm(QWidget *AParent)
    : TPlixBaseForm(AParent, QStringLiteral("SaveWizardTemplateDialogForm"))
{
    FModel = new TLanguageListModel(this);
    FList = new QTreeView(this);
    FList->setObjectName(QStringLiteral("TemplateList"));
    // The model must be set before the connect below, because setModel gives the view a new
    // selection model.
    FList->setModel(FModel);
    FList->setRootIsDecorated(false);
    FList->setItemsExpandable(false);
    FList->setUniformRowHeights(true);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setMinimumHeight(289);
    FList->setMinimumWidth(340);
    FList->header()->setStretchLastSection(true);
    Body()->addWidget(FList);

    AddOKCancelButtons(FOKButton, FCancelButton);
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSaveWizardTemplateDialogForm::UpdateOK);
    // A double click accepts only on a selected row, the same rule that enables OK.
    connect(FList, &QTreeView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        if (AIndex.isValid() && FList->selectionModel()->isRowSelected(AIndex.row(), QModelIndex()))
            accept();
    });
    FinishCreation();
    // Texts are replaced only when the global object and its translation engine exist. Without
    // them the window keeps whatever FinishCreation left.
    if (const TPlixGlobal *g = PlixGlobal(); g && g->TM()) {
        setWindowTitle(Text(TMiscText::ChooseLanguage));
        ToolNameLabel()->setText(Text(TMiscText::ChooseLanguage));
        InfoLabel()->setText(Text(TMiscText::ChooseLanguageHint));
        FModel->setHeaderData(0, Qt::Horizontal, Text(TMiscText::Language));
    }
    // The model is still empty here, so OK starts disabled.
    UpdateOK();
}

void TSaveWizardTemplateDialogForm::LoadFolder(const QString &AFolder)
{
    FModel->SetFiles(TLanguageManager::ListLanguageFiles(AFolder));
    // Called again because a new file list can change whether a row is selected.
    UpdateOK();
}

void TSaveWizardTemplateDialogForm::SelectFile(const QString &AFilename)
{
    const int row = TLanguageManager::IndexOfFile(FModel->Files(), AFilename);
    if (row < 0) {
        // An unknown or empty name leaves nothing selected, and selectionChanged then disables OK.
        FList->clearSelection();
        return;
    }
    const QModelIndex index = FModel->index(row, 0);
    // Selects the whole row. The current index and scrolling give keyboard focus to the same row
    // and make it visible.
    FList->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FList->setCurrentIndex(index);
    FList->scrollTo(index);
}

bool TSaveWizardTemplateDialogForm::Selection(QString &AFilename, QString &ADescription) const
{
    const QModelIndexList rows = FList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return false;
    // SingleSelection allows at most one row, so the first entry is the only one.
    const TLanguageFileInfo &f = FModel->Files().at(rows.constFirst().row());
    AFilename = TLanguageManager::ChosenFilename(f.Filename);
    ADescription = f.Text;
    return true;
}

void TSaveWizardTemplateDialogForm::UpdateOK()
{
    FOKButton->setEnabled(FList->selectionModel()->hasSelection());
}

// The template type is not used; the same chooser serves every value.
int TSaveWizardTemplateDialogForm::LoadWizardTemplate(TTemplateType, QString &AFilename, QString &ADescription,
                                                      const QString &ARootFolder, QWidget *AOwner)
{
    TSaveWizardTemplateDialogForm form(AOwner);
    form.LoadFolder(ARootFolder);
    form.SelectFile(AFilename);
    form.CenterOn(AOwner);
    const int result = TPlixDialogs::Exec(&form);
    QString file;
    QString description;
    // Selection writes into locals, so on Cancel the caller's AFilename, which was also the
    // preselected name, and ADescription keep their values.
    if (result != QDialog::Accepted || !form.Selection(file, description))
        return QDialog::Rejected;
    AFilename = file;
    ADescription = description;
    return QDialog::Accepted;
}
