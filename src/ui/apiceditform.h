#pragma once
// "Attached Picture": the picture file, description and type of one picture.
// OK is possible while the file exists and, outside MP4 mode, the
// description is not one of another picture of the list (ignoring case). In
// MP4 mode, where covers have neither, description and type are disabled.
#include "plixbaseform.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

class TAPICEditForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TAPICEditForm(QWidget *AParent = nullptr);

    // Shows the dialog for a picture (AModifying: one of the list) with its
    // description, file and type. ADescriptions holds the descriptions of all
    // pictures of the list, one per line. After OK the outputs hold the
    // dialog's values; returns the dialog's result.
    static int ModifyPicture(QWidget *AParent, bool AModifying, const QString &ADescriptions, bool AM4AMode,
                             const QString &ADescription, const QString &AFilename, quint8 AInType, QString &ADesc,
                             QString &APictureFilename, quint8 &AType);

    // Fills the dialog (what ModifyPicture does before showing it).
    void Setup(bool AModifying, const QString &ADescriptions, bool AM4AMode, const QString &ADescription,
               const QString &AFilename, quint8 AInType);

    QLineEdit *PictureEdit() const { return FPictureEdit; }
    QLineEdit *DescriptionEdit() const { return FDescriptionEdit; }
    QComboBox *TypeComboBox() const { return FTypeComboBox; }
    QPushButton *OKButton() const { return FOKButton; }
    QPushButton *BrowseButton() const { return FBrowseButton; }

private:
    void UpdateOK();
    void BrowseButtonClick();

    QString FOrgDescription;
    bool FModifying = false;
    QStringList FDescriptions;
    bool FM4AMode = false;
    bool FInitialised = false;
    QLineEdit *FPictureEdit = nullptr;
    QLineEdit *FDescriptionEdit = nullptr;
    QComboBox *FTypeComboBox = nullptr;
    QPushButton *FBrowseButton = nullptr;
    QPushButton *FOKButton = nullptr;
    QPushButton *FCancelButton = nullptr;
};
