/*
 * Builds and runs the Options dialog over the program's settings store. ShowOptions is the entry
 * point: it creates the form, fills it with LoadOptions, centres it on the owner and, only when
 * the dialog ends with OK, writes the silence seconds and the mixed-mode warning back through
 * SaveOptions. The language button works apart from OK: it stores the new language file at once,
 * marks a restart and closes the dialog as rejected, so nothing else on the form is saved. Each
 * access to the settings first checks that the global object exists.
 */
#include "optionsform.h"

#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "i18n/languagemanager.h"
#include "plixdialogs.h"
#include "savewizardtemplatedialogform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

TOptionsForm::TOptionsForm(QWidget *AParent, std::function<void(QWidget *)> ACheckForUpdates)
    : TPlixBaseForm(AParent, QStringLiteral("OptionsForm")), FCheckForUpdates(std::move(ACheckForUpdates))
{
    // The labels get only an object name here; apart from the language and version labels no text
    // is set in this file.
    const auto label = [this](const char *AName) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(AName));
        return l;
    };
    auto *silenceRow = new QHBoxLayout;
    FSilenceEdit = new QSpinBox(this);
    FSilenceEdit->setObjectName(QStringLiteral("SilenceEdit"));
    // Negative values can be entered here; SaveOptions stores them as 0.
    FSilenceEdit->setRange(INT_MIN, INT_MAX); // the box sets no limit of its own
    FSilenceEdit->setMinimumWidth(80);
    silenceRow->addWidget(label("SilenceLabel"));
    silenceRow->addWidget(FSilenceEdit);
    silenceRow->addStretch(1);
    Body()->addLayout(silenceRow);
    QLabel *silenceDesc = label("SilenceDescLabel");
    silenceDesc->setWordWrap(true);
    Body()->addWidget(silenceDesc);
    Body()->addSpacing(6);
    FWarnMixedCheckBox = new QCheckBox(this);
    FWarnMixedCheckBox->setObjectName(QStringLiteral("WarnMixedCheckBox"));
    Body()->addWidget(FWarnMixedCheckBox);
    Body()->addSpacing(6);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(label("LanguageCaptionLabel"));
    FLanguageLabel = label("LanguageLabel");
    QFont bold = FLanguageLabel->font();
    bold.setBold(true);
    FLanguageLabel->setFont(bold);
    languageRow->addWidget(FLanguageLabel, 1);
    FChangeLanguageButton = new QPushButton(this);
    FChangeLanguageButton->setObjectName(QStringLiteral("ChangeLanguageButton"));
    languageRow->addWidget(FChangeLanguageButton);
    Body()->addLayout(languageRow);
    Body()->addStretch(1);
    FVersionLabel = label("VersionLabel");
    FVersionLabel->setEnabled(false);
    Body()->addWidget(FVersionLabel);

    FCheckUpdatesButton = AddButton(QStringLiteral("CheckUpdatesButton"));
    // The button is always created but hidden when no update check was given; the click handler
    // checks again before calling.
    FCheckUpdatesButton->setVisible(static_cast<bool>(FCheckForUpdates));
    AddOKCancelButtons(FOKButton, FCancelButton);
    connect(FChangeLanguageButton, &QPushButton::clicked, this, &TOptionsForm::ChangeLanguageButtonClick);
    connect(FCheckUpdatesButton, &QPushButton::clicked, this, [this] {
        if (FCheckForUpdates)
            FCheckForUpdates(this);
    });
    // Must come last: it translates the widgets created above and applies the stored size.
    FinishCreation();
}

QString TOptionsForm::VersionText()
{
    return Format(QStringLiteral("%d.%d.%d  (Build %d)"), {TPlixGlobal::VersionMajor(), TPlixGlobal::VersionMinor(),
                                                           TPlixGlobal::VersionRelease(), TPlixGlobal::VersionBuild()});
}

QString TOptionsForm::ActiveLanguageName()
{
    // An empty name asks the language manager for the configured file; when there is none or it no
    // longer exists, native.xml in the language folder is named instead.
    QString file = TLanguageManager::GetLanguageFile(QString());
    if (file.isEmpty() || !QFileInfo::exists(file))
        file = TPlixGlobal::GetLanguagePath() + QStringLiteral("native.xml");
    return TLanguageManager::GetActiveLanguage(file);
}

void TOptionsForm::LoadOptions()
{
    // Without the global object the controls keep their defaults; the version and language texts
    // are still filled, as they do not need it.
    if (const TPlixGlobal *g = PlixGlobal()) {
        FSilenceEdit->setValue(g->Reg()->GetInteger(QStringLiteral("InsertSilenceSeconds"), 0));
        FWarnMixedCheckBox->setChecked(g->Reg()->GetBoolean(QStringLiteral("WarnMixedFileModes")));
    }
    FVersionLabel->setText(VersionText());
    FLanguageLabel->setText(ActiveLanguageName());
}

void TOptionsForm::SaveOptions()
{
    TPlixGlobal *g = PlixGlobal();
    if (!g)
        return;
    // A negative value from the unbounded box is stored as 0, for example -5 becomes 0.
    g->Reg()->SetInteger(QStringLiteral("InsertSilenceSeconds"), qMax(0, FSilenceEdit->value()));
    g->Reg()->SetBoolean(QStringLiteral("WarnMixedFileModes"), FWarnMixedCheckBox->isChecked());
}

void TOptionsForm::ChangeLanguageButtonClick()
{
    TPlixGlobal *g = PlixGlobal();
    if (!g)
        return;
    // The stored file is passed to the chooser and then stored again, so the chooser returns the
    // chosen file through it.
    QString file = g->Reg()->GetString(QStringLiteral("ActiveLanguage"));
    QString description;
    if (TSaveWizardTemplateDialogForm::LoadWizardTemplate(TSaveWizardTemplateDialogForm::ttTranslation, file,
                                                          description, TPlixGlobal::GetLanguagePath(),
                                                          this) != QDialog::Accepted)
        return;
    g->Reg()->SetString(QStringLiteral("ActiveLanguage"), file);
    // Rejecting rather than accepting closes the form without SaveOptions running, so other edits
    // made in the dialog are dropped.
    g->SetNeedsRestart(true);
    reject();
}

bool TOptionsForm::ShowOptions(QWidget *AOwner, std::function<void(QWidget *)> ACheckForUpdates)
{
    // A local object: the form lives only for this call.
    TOptionsForm form(AOwner, std::move(ACheckForUpdates));
    form.LoadOptions();
    form.CenterOn(AOwner);
    // A registered exec hook can decide the result in place of the modal run.
    if (TPlixDialogs::Exec(&form) != QDialog::Accepted)
        return false;
    form.SaveOptions();
    return true;
}
