/*
 * Builds the join's progress dialog and maps each progress report onto its widgets. The
 * constructor lays out a white gradient panel with a file section and an overall section, then a
 * separator and a button row. The Minimize button in that row stays hidden until AttachActions
 * supplies an action. Apply runs per report: it sets the texts, clamps the bar values and shows or
 * hides each section. reject sends closing through the attached Cancel action once there is one.
 */
#include "transcodeprogressform.h"

#include "core/plixglobal.h"
#include "gradientpanel.h"
#include "i18n/orsktranslationengine.h"
#include "join/joincommand.h"
#include "pathlabel.h"
#include "tavlostyle.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TTranscodeProgressForm::TTranscodeProgressForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TranscodeProgressForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setCursor(Qt::WaitCursor);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *panel = new TGradientPanel(this);
    panel->SetColors(Qt::white, TTavloStyle::PanelColor(), TTavloStyle::ListTextColor());
    auto *body = new QVBoxLayout(panel);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(6);
    const auto label = [panel](const char *AName) {
        auto *l = new QLabel(panel);
        l->setObjectName(QString::fromLatin1(AName));
        return l;
    };
    const auto bar = [panel](const char *AName) {
        auto *b = new QProgressBar(panel);
        b->setObjectName(QString::fromLatin1(AName));
        // Each bar starts at 0..1 rather than 0..0, which QProgressBar would draw as a busy
        // indicator.
        b->setRange(0, 1);
        b->setValue(0);
        return b;
    };
    FLabel3 = label("Label3");
    QFont bold = FLabel3->font();
    bold.setBold(true);
    FLabel3->setFont(bold);
    FLabel5 = new TPathLabel(panel);
    FLabel5->setObjectName(QStringLiteral("Label5"));
    FProgressBar2 = bar("ProgressBar2");
    FProgressBar2->setRange(0, 101);
    FLabel4 = label("Label4");
    FLabel1 = label("Label1");
    FLabel1->setFont(bold);
    FProgressBar1 = bar("ProgressBar1");
    FLabel2 = label("Label2");
    body->addWidget(FLabel3);
    body->addWidget(FLabel5);
    body->addWidget(FProgressBar2);
    body->addWidget(FLabel4);
    body->addSpacing(8);
    body->addWidget(FLabel1);
    body->addWidget(FProgressBar1);
    body->addWidget(FLabel2);
    outer->addWidget(panel, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    FMinimizeButton = new QPushButton(this);
    FMinimizeButton->setObjectName(QStringLiteral("MinimizeButton"));
    FMinimizeButton->hide();
    FCancelButton = new QPushButton(this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    // The wait cursor covers the whole dialog; both buttons go back to an arrow so they still look
    // clickable.
    FCancelButton->setCursor(Qt::ArrowCursor);
    FMinimizeButton->setCursor(Qt::ArrowCursor);
    buttons->addWidget(FMinimizeButton);
    buttons->addStretch(1);
    buttons->addWidget(FCancelButton);
    outer->addLayout(buttons);

    // Translation runs after every label and button exists with its object name, and before the
    // size settings below. The fixed size therefore follows the translated texts.
    if (const TPlixGlobal *g = PlixGlobal(); g && g->TM())
        g->TM()->Translate(this);
    // A fixed dialog, at least 432 pixels wide; longer texts widen it rather than being cut.
    panel->setMinimumWidth(432);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TTranscodeProgressForm::AttachActions(QAction *ACancel, QAction *AMinimize)
{
    FCancelAction = ACancel;
    if (ACancel) {
        FCancelButton->setText(ACancel->text());
        // Clicking Cancel triggers the join's action instead of closing the dialog directly.
        connect(FCancelButton, &QPushButton::clicked, ACancel, &QAction::trigger);
    }
    if (AMinimize) {
        FMinimizeButton->setText(AMinimize->text());
        connect(FMinimizeButton, &QPushButton::clicked, AMinimize, &QAction::trigger);
        FMinimizeButton->show();
    }
}

void TTranscodeProgressForm::Apply(const JoinProgressView &AView)
{
    if (!AView.Caption.isEmpty())
        setWindowTitle(AView.Caption);
    // Until the first report the label keeps the language file's text.
    if (AView.Operation != eoUndefined)
        FLabel3->setText(AView.CurrentLabel);
    FLabel5->SetPath(AView.FileName);
    // Values are clamped to the bar's current range: a FileBar of 150 shows as 101 and -3 shows as
    // 0.
    FProgressBar2->setValue(qBound(0, AView.FileBar, FProgressBar2->maximum()));
    FLabel4->setText(AView.PositionText);
    // The overall maximum is at least 1, so an OverallMax of 0 gives 0..1 instead of a busy bar.
    // The range is reset only when it differs, and the value is clamped after that so it fits the
    // new range.
    if (FProgressBar1->maximum() != qMax(1, AView.OverallMax))
        FProgressBar1->setRange(0, qMax(1, AView.OverallMax));
    FProgressBar1->setValue(qBound(0, AView.OverallBar, FProgressBar1->maximum()));
    FLabel2->setText(AView.OverallText);
    for (QWidget *w :
         {static_cast<QWidget *>(FProgressBar1), static_cast<QWidget *>(FLabel1), static_cast<QWidget *>(FLabel2)})
        w->setVisible(AView.OverallVisible);
    for (QWidget *w :
         {static_cast<QWidget *>(FProgressBar2), static_cast<QWidget *>(FLabel4), static_cast<QWidget *>(FLabel5)})
        w->setVisible(AView.FileVisible);
}

void TTranscodeProgressForm::reject()
{
    // With no Cancel action attached, the dialog closes normally.
    if (FCancelAction)
        FCancelAction->trigger();
    else
        QDialog::reject();
}
