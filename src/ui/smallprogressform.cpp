/*
 * A small fixed-size progress dialog. SetParams switches between three modes: text only, a busy
 * marquee, or a bar with a range. Cancel, Esc and the title bar's close button all emit
 * CancelClicked instead of closing it. The show and hide events push and pop a wait cursor and
 * centre the dialog on its owner.
 */
#include "smallprogressform.h"

#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "pathlabel.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TSmallProgressForm::TSmallProgressForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("SmallProgressForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 12, 10);
    FStatusLabel = new QLabel(this);
    FStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    FFilenameLabel = new TPathLabel(this);
    FFilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    FFilenameLabel->hide();
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FCancelButton = new QPushButton(this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FCancelButton->setCursor(Qt::ArrowCursor);
    FMarqueeBar = new QProgressBar(this);
    FMarqueeBar->setObjectName(QStringLiteral("MarqueeBar"));
    // A 0..0 range makes QProgressBar show a busy indicator instead of a value.
    FMarqueeBar->setRange(0, 0);
    FMarqueeBar->hide();
    grid->addWidget(FStatusLabel, 0, 0, 1, 2);
    grid->addWidget(FFilenameLabel, 1, 0, 1, 2);
    grid->addWidget(FProgressBar, 2, 0);
    // Both bars share one grid cell; SetParams always hides one of them, so they never overlap.
    grid->addWidget(FMarqueeBar, 2, 0);
    grid->addWidget(FCancelButton, 2, 1);
    grid->setColumnStretch(0, 1);
    // The button only emits CancelClicked; stopping the job is left to whoever is connected to it.
    connect(FCancelButton, &QPushButton::clicked, this, &TSmallProgressForm::CancelClicked);
    if (const TPlixGlobal *g = PlixGlobal(); g && g->TM())
        g->TM()->Translate(this);
    FStatusLabel->setMinimumWidth(404); // a fixed dialog about 428 pixels wide
    // The dialog takes its layout's size hint and cannot be resized, so hiding the bars or the
    // path label shrinks it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TSmallProgressForm::ActivateFilename(bool AHideCancel)
{
    FFilenameLabel->show();
    if (AHideCancel)
        FCancelButton->hide();
}

void TSmallProgressForm::SetFilename(const QString &AFilename)
{
    FFilenameLabel->SetPath(AFilename);
}

void TSmallProgressForm::SetParams(int ACurrent, int AMax, const QString &AText, const QString &ACaption)
{
    if (!ACaption.isEmpty())
        setWindowTitle(ACaption);
    // -1 means text only: both bars and Cancel are hidden.
    if (AMax == -1) {
        FProgressBar->hide();
        FMarqueeBar->hide();
        FCancelButton->hide();
    } else if (AMax == 0) {
        FProgressBar->hide();
        FMarqueeBar->show();
    } else {
        FMarqueeBar->hide();
        FProgressBar->show();
        // The range is reset only when the maximum changes. For SetParams(15, 10, ...) the range
        // becomes 1..10 and the value is clamped to 10; ACurrent 0 is shown as 1.
        if (FProgressBar->maximum() != AMax)
            FProgressBar->setRange(1, AMax);
        FProgressBar->setValue(qBound(1, ACurrent, AMax));
    }
    FStatusLabel->setText(AText);
}

void TSmallProgressForm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The flag keeps each setOverrideCursor paired with exactly one restore, even when the dialog
    // is shown several times.
    if (!FCursorSet) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FCursorSet = true;
    }
    // Centres on the owner's frame only when the owner is visible; otherwise the dialog keeps its
    // default position.
    if (const QWidget *owner = parentWidget(); owner && owner->isVisible()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}

void TSmallProgressForm::hideEvent(QHideEvent *AEvent)
{
    if (FCursorSet) {
        QApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    QDialog::hideEvent(AEvent);
}

void TSmallProgressForm::reject()
{
    // Esc and the title bar's close button ask the job to stop like Cancel does.
    if (FCancelButton->isVisible())
        emit CancelClicked();
}
