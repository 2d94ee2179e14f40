/*
 * Builds the Attached Picture dialog's grid of file, description and type fields, and enables OK
 * only while the entry is valid. Setup fills the fields and splits the list of taken descriptions.
 * ModifyPicture runs the dialog and copies the fields out after OK. UpdateOK is connected to the
 * edits and called after Browse; it decides validity from whether the file exists, the M4A mode,
 * and the other descriptions.
 */
#include "apiceditform.h"

#include "i18n/texts.h"
#include "picturetypelist.h"
#include "plixdialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TAPICEditForm::TAPICEditForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("APICEditForm"))
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("PictureGroupBox"));
    auto *grid = new QGridLayout(group);
    // Labels get object names so Setup can find the description and type labels again with
    // findChild.
    const auto label = [group](const char *AName) {
        auto *l = new QLabel(group);
        l->setObjectName(QString::fromLatin1(AName));
        return l;
    };
    FPictureEdit = new QLineEdit(group);
    FPictureEdit->setObjectName(QStringLiteral("PictureEdit"));
    FBrowseButton = new QPushButton(group);
    FBrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    FDescriptionEdit = new QLineEdit(group);
    FDescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    FTypeComboBox = new QComboBox(group);
    FTypeComboBox->setObjectName(QStringLiteral("TypeComboBox"));
    // One entry per line of GetFields; the combo index is used directly as the picture type in
    // Setup and ModifyPicture.
    FTypeComboBox->addItems(TPictureTypeList::GetFields().split(QLatin1Char('\n')));
    QLabel *pictureLabel = label("PictureLabel");
    QLabel *descriptionLabel = label("DescriptionLabel");
    QLabel *typeLabel = label("TypeLabel");
    pictureLabel->setBuddy(FPictureEdit);
    descriptionLabel->setBuddy(FDescriptionEdit);
    typeLabel->setBuddy(FTypeComboBox);
    grid->addWidget(pictureLabel, 0, 0);
    grid->addWidget(FPictureEdit, 0, 1);
    grid->addWidget(FBrowseButton, 0, 2);
    grid->addWidget(descriptionLabel, 1, 0);
    grid->addWidget(FDescriptionEdit, 1, 1, 1, 2);
    grid->addWidget(typeLabel, 2, 0);
    grid->addWidget(FTypeComboBox, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    Body()->addWidget(group);
    Body()->addStretch(1);
    AddOKCancelButtons(FOKButton, FCancelButton);
    // Stays disabled until Setup or an edit runs UpdateOK.
    FOKButton->setEnabled(false);

    connect(FPictureEdit, &QLineEdit::textChanged, this, &TAPICEditForm::UpdateOK);
    connect(FDescriptionEdit, &QLineEdit::textChanged, this, &TAPICEditForm::UpdateOK);
    connect(FDescriptionEdit, &QLineEdit::editingFinished, this, &TAPICEditForm::UpdateOK);
    connect(FBrowseButton, &QPushButton::clicked, this, &TAPICEditForm::BrowseButtonClick);
    resize(480, sizeHint().height());
    FinishCreation();
    // Set last: before this UpdateOK returns at once, so construction never touches the OK button.
    FInitialised = true;
}

void TAPICEditForm::Setup(bool AModifying, const QString &ADescriptions, bool AM4AMode, const QString &ADescription,
                          const QString &AFilename, quint8 AInType)
{
    FModifying = AModifying;
    FM4AMode = AM4AMode;
    // Split on "\n" with a trailing "\r" removed, so CRLF text compares the same as LF text.
    FDescriptions = ADescriptions.split(QLatin1Char('\n'));
    for (QString &line : FDescriptions)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    FOrgDescription = ADescription;
    FDescriptionEdit->setText(ADescription);
    FPictureEdit->setText(AFilename);
    // A type past the end of the list selects entry 0.
    FTypeComboBox->setCurrentIndex(AInType < FTypeComboBox->count() ? AInType : 0);
    for (QWidget *w : {static_cast<QWidget *>(FDescriptionEdit), static_cast<QWidget *>(FTypeComboBox),
                       static_cast<QWidget *>(findChild<QLabel *>(QStringLiteral("DescriptionLabel"))),
                       static_cast<QWidget *>(findChild<QLabel *>(QStringLiteral("TypeLabel")))})
        w->setEnabled(!AM4AMode);
    // Run explicitly, because the mode fields just changed and setting unchanged text emits no
    // textChanged.
    UpdateOK();
}

void TAPICEditForm::UpdateOK()
{
    if (!FInitialised)
        return;
    const QFileInfo picture(FPictureEdit->text());
    // An empty path is rejected before the file test.
    bool ok = !FPictureEdit->text().isEmpty() && picture.isFile();
    if (ok && !FM4AMode) {
        const QString description = FDescriptionEdit->text();
        // When modifying, the picture's own description, matched without case, does not count as a
        // clash with itself.
        const bool unchanged = FModifying && description.compare(FOrgDescription, Qt::CaseInsensitive) == 0;
        // Otherwise any equal description in the list disables OK, ignoring case; for example,
        // "Cover" clashes with "cover".
        if (!unchanged)
            for (const QString &taken : FDescriptions)
                if (taken.compare(description, Qt::CaseInsensitive) == 0)
                    ok = false;
    }
    FOKButton->setEnabled(ok);
}

void TAPICEditForm::BrowseButtonClick()
{
    const QString chosen = TPlixDialogs::GetOpenFileName(
        this, Text(TMiscText::PictureFiles) + QStringLiteral("|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.ico"));
    // A cancelled file dialog leaves the path as it was.
    if (!chosen.isEmpty())
        FPictureEdit->setText(chosen);
    UpdateOK();
}

int TAPICEditForm::ModifyPicture(QWidget *AParent, bool AModifying, const QString &ADescriptions, bool AM4AMode,
                                 const QString &ADescription, const QString &AFilename, quint8 AInType, QString &ADesc,
                                 QString &APictureFilename, quint8 &AType)
{
    // Cleared first, so after Cancel the outputs are empty with type 0.
    ADesc.clear();
    APictureFilename.clear();
    AType = 0;
    TAPICEditForm form(AParent);
    form.Setup(AModifying, ADescriptions, AM4AMode, ADescription, AFilename, AInType);
    form.CenterOn(AParent);
    const int result = TPlixDialogs::Exec(&form);
    if (result == QDialog::Accepted) {
        ADesc = form.FDescriptionEdit->text();
        APictureFilename = form.FPictureEdit->text();
        // currentIndex is -1 with no selection; max turns that into 0 before the narrowing cast.
        AType = quint8(std::max(0, form.FTypeComboBox->currentIndex()));
    }
    return result;
}
