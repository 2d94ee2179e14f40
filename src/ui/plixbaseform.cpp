/*
 * Lays out every dialog of the program as header, body and button row, and ties it to the language
 * file and the stored window sizes. Derived forms add their controls to Body and their buttons
 * through AddButton, then call FinishCreation, which must come after all named widgets exist
 * because it translates them and then copies the translated window title into the header. done
 * stores the size whenever the dialog closes through it.
 */
#include "plixbaseform.h"

#include "core/plixglobal.h"
#include "gradientpanel.h"
#include "i18n/orsktranslationengine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TPlixBaseForm::TPlixBaseForm(QWidget *AParent, const QString &AName) : QDialog(AParent)
{
    setObjectName(AName);
    // Removes the context help button from the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    FHeader = new TGradientPanel(this);
    FHeader->setObjectName(QStringLiteral("HeaderPanel"));
    auto *header = new QVBoxLayout(FHeader);
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(4);
    FToolNameLabel = new QLabel(FHeader);
    FToolNameLabel->setObjectName(QStringLiteral("ToolNameLabel"));
    QFont big = FToolNameLabel->font();
    big.setBold(true);
    // The tool name is 1.35 times the normal size, so a 9 pt font becomes 12.15 pt.
    big.setPointSizeF(big.pointSizeF() * 1.35);
    FToolNameLabel->setFont(big);
    FInfoLabel = new QLabel(FHeader);
    FInfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    FInfoLabel->setWordWrap(true);
    header->addWidget(FToolNameLabel);
    header->addWidget(FInfoLabel);
    outer->addWidget(FHeader);

    auto *content = new QWidget(this);
    FBody = new QVBoxLayout(content);
    FBody->setContentsMargins(16, 14, 16, 8);
    FBody->setSpacing(8);
    // Stretch 1 gives the body all extra height; header, line and buttons keep their own.
    outer->addWidget(content, 1);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    auto *buttons = new QWidget(this);
    FButtons = new QHBoxLayout(buttons);
    FButtons->setContentsMargins(16, 8, 16, 12);
    outer->addWidget(buttons);
}

QPushButton *TPlixBaseForm::AddButton(const QString &AName, bool ADefault)
{
    auto *button = new QPushButton(this);
    button->setObjectName(AName);
    button->setDefault(ADefault);
    FButtons->addWidget(button);
    return button;
}

void TPlixBaseForm::AddOKCancelButtons(QPushButton *&AOK, QPushButton *&ACancel)
{
    // The stretch pushes OK and Cancel to the right; buttons added before stay on the left.
    FButtons->addStretch(1);
    AOK = AddButton(QStringLiteral("OKButton"), true);
    ACancel = AddButton(QStringLiteral("CancelButton"));
    connect(AOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ACancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPlixBaseForm::FinishCreation()
{
    // Without the global object the form is neither translated nor sized, but the title still
    // reaches the header.
    if (const TPlixGlobal *g = PlixGlobal()) {
        if (g->TM())
            g->TM()->Translate(this);
        g->SetFormDimensions(this);
    }
    FToolNameLabel->setText(windowTitle());
}

void TPlixBaseForm::CenterOn(const QWidget *AOwner)
{
    // A window not yet resized is first sized to its contents, so the centre is taken from its
    // real size.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    QRect frame = frameGeometry();
    // A hidden owner is ignored, so a dialog opened before its owner is shown is centred on its
    // screen.
    if (AOwner && AOwner->isVisible())
        frame.moveCenter(AOwner->frameGeometry().center());
    else if (const QScreen *s = screen())
        frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void TPlixBaseForm::done(int AResult)
{
    // Stored before QDialog::done, for OK and Cancel alike.
    if (TPlixGlobal *g = PlixGlobal())
        g->StoreFormDimensions(this);
    QDialog::done(AResult);
}
