/*
 * Shows the outcome of a finished join in a modal window. The constructor builds every label, the
 * read-only file field and the two buttons once. SetResultFilename fills the file field and keeps
 * the result's folder for the Open Folder button. Populate sets the texts, colours and visibility
 * of the other labels. ShowSummary makes these calls in that order on a form that lives on its
 * stack, then runs it through TPlixDialogs::Exec, so a test hook can stand in for the modal loop.
 */
#include "plixsummaryform.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "plixdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPlixSummaryForm::TPlixSummaryForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("PlixSummaryForm"))
{
    FResultLabel = new QLabel(this);
    FResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    FResultLabel->setWordWrap(true);
    auto *fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("ResultingFileLabel"));
    FResultFileEdit = new QLineEdit(this);
    FResultFileEdit->setObjectName(QStringLiteral("ResultFileEdit"));
    FResultFileEdit->setReadOnly(true);
    QPalette p = FResultFileEdit->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(0xEF, 0xEF, 0xEF)); // colour value 15724527
    FResultFileEdit->setPalette(p);
    FResultFileEdit->setMinimumWidth(380);
    FAnalysisLabel = new QLabel(this);
    FAnalysisLabel->setObjectName(QStringLiteral("AnalysisLabel"));
    FAnalysisLabel->setWordWrap(true);
    FCueLabel = new QLabel(this);
    FCueLabel->setObjectName(QStringLiteral("CueLabel"));
    FChaptersLabel = new QLabel(this);
    FChaptersLabel->setObjectName(QStringLiteral("ChaptersLabel"));
    FChaptersLabel->setWordWrap(true);
    // Plain text, so chapter names or reasons containing "<" or "&" appear literally instead of
    // being read as rich text.
    FChaptersLabel->setTextFormat(Qt::PlainText);
    FTagsLabel = new QLabel(this);
    FTagsLabel->setObjectName(QStringLiteral("TagsLabel"));
    FTagsLabel->setWordWrap(true);
    FTagsLabel->setTextFormat(Qt::PlainText);
    QPalette t = FTagsLabel->palette();
    // Only the tag problem stays red permanently; the analysis label's colour is chosen on each
    // Populate.
    t.setColor(QPalette::WindowText, QColor(Qt::red));
    FTagsLabel->setPalette(t);
    Body()->addWidget(FResultLabel);
    Body()->addSpacing(6);
    Body()->addWidget(fileLabel);
    Body()->addWidget(FResultFileEdit);
    Body()->addSpacing(6);
    Body()->addWidget(FAnalysisLabel);
    Body()->addWidget(FCueLabel);
    Body()->addWidget(FChaptersLabel);
    Body()->addWidget(FTagsLabel);
    Body()->addStretch(1);

    FOpenFolderButton = AddButton(QStringLiteral("OpenFolderButton"));
    Buttons()->addStretch(1);
    // The stretch between the two calls keeps Open Folder at the left edge and Close at the right
    // edge of the button row.
    FCloseButton = AddButton(QStringLiteral("CloseButton"), true);
    // Close accepts, so the form ends its Exec with QDialog::Accepted; ShowSummary ignores that
    // result.
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FOpenFolderButton, &QPushButton::clicked, this, &TPlixSummaryForm::OpenFolderButtonClick);
    FinishCreation();
}

void TPlixSummaryForm::SetResultFilename(const QString &AResultFilename)
{
    FResultFileEdit->setText(QDir::toNativeSeparators(AResultFilename));
    // The trailing slash is part of the stored folder. For "/music/out/joined.mp3" the edit shows
    // the name with native separators and FResultFolder becomes "/music/out/". A relative name is
    // resolved against the current directory.
    FResultFolder = QFileInfo(AResultFilename).absolutePath() + QLatin1Char('/');
}

void TPlixSummaryForm::Populate(int ACount, bool APostAnalysed, bool AAnalysisOK, bool ACueFile,
                                const QString &ATagProblem, const QString &AChapters, bool ACopiedFrames)
{
    QFont font(QStringLiteral("Arial"), 14);
    font.setBold(true);
    FResultLabel->setFont(font);
    // ACount fills the text's single placeholder, and ACopiedFrames picks the wording for joining
    // without re-encoding.
    FResultLabel->setText(
        Format(Text(ACopiedFrames ? TMiscText::FilesJoinedWithoutReencoding : TMiscText::FilesJoined), {ACount}));

    FAnalysisLabel->setVisible(APostAnalysed);
    QPalette a = FAnalysisLabel->palette();
    // When the analysis is OK the label gets the form's normal text colour, which also undoes red
    // left by an earlier Populate.
    a.setColor(QPalette::WindowText, AAnalysisOK ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    FAnalysisLabel->setPalette(a);
    FAnalysisLabel->setText(Text(AAnalysisOK ? TMiscText::AnalysedWithoutErrors : TMiscText::AnalysedWithErrors));
    // Hidden labels take no room, so without the analysis line the CUE line
    // moves up to its place.
    FCueLabel->setVisible(ACueFile);
    // The label is hidden when AChapters is empty, but its text is still assigned, so it never
    // keeps a stale line.
    FChaptersLabel->setVisible(!AChapters.isEmpty());
    FChaptersLabel->setText(AChapters);
    FTagsLabel->setVisible(!ATagProblem.isEmpty());
    // The text is always built; with an empty ATagProblem it ends in a bare line break, but the
    // label is hidden anyway.
    FTagsLabel->setText(Text(TMiscText::TagsNotWritten) + QLatin1Char('\n') + ATagProblem);
}

void TPlixSummaryForm::OpenFolderButtonClick()
{
    // Uses the folder from SetResultFilename; it is empty until that has been called.
    TPlixGlobal::ExploreFolder(FResultFolder);
}

void TPlixSummaryForm::ShowSummary(QWidget *AOwner, const QString &AResultFilename, int ACount, bool APostAnalysed,
                                   bool AAnalysisOK, bool ACueFile, const QString &ATagProblem,
                                   const QString &AChapters, bool ACopiedFrames)
{
    // The form is destroyed when ShowSummary returns, so the caller never holds a pointer to it.
    TPlixSummaryForm form(AOwner);
    form.SetResultFilename(AResultFilename);
    form.Populate(ACount, APostAnalysed, AAnalysisOK, ACueFile, ATagProblem, AChapters, ACopiedFrames);
    form.CenterOn(AOwner);
    TPlixDialogs::Exec(&form);
}
