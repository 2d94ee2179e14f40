/*
 * Edits the update check's proxy. The constructor lays out the address, user, password and port
 * fields, a note, and a keychain label that starts hidden. LoadSettings reads the first three
 * values and the port from the settings, and the password from TProxyPasswordStore. SaveSettings
 * writes them back the same way. ChangeProxySettings runs load, modal Exec and save in that order.
 * Any keychain trouble goes through ShowKeychainProblem, which writes the reason to the log and
 * shows the label.
 */
#include "proxyform.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/proxypasswordstore.h"
#include "core/tavlolog.h"
#include "i18n/texts.h"
#include "plixdialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TProxyForm::TProxyForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("ProxyForm"))
{
    auto *form = new QFormLayout;
    // Each label gets its field as buddy, so the label's mnemonic moves focus to that field.
    const auto addRow = [this, form](const char *ALabelName, QWidget *AField) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(ALabelName));
        label->setBuddy(AField);
        form->addRow(label, AField);
    };
    FAddressEdit = new QLineEdit(this);
    FAddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    FAddressEdit->setMinimumWidth(260);
    addRow("AddressLabel", FAddressEdit);
    FUserEdit = new QLineEdit(this);
    FUserEdit->setObjectName(QStringLiteral("UserEdit"));
    addRow("UserLabel", FUserEdit);
    FPasswordEdit = new QLineEdit(this);
    FPasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    FPasswordEdit->setEchoMode(QLineEdit::Password);
    addRow("PasswordLabel", FPasswordEdit);
    FPortEdit = new QSpinBox(this);
    FPortEdit->setObjectName(QStringLiteral("PortEdit"));
    // Covers every TCP port number; 0 is allowed as well.
    FPortEdit->setRange(0, 65535);
    FPortEdit->setMinimumWidth(90);
    // The spin box is wrapped in a row with a stretch so it keeps its own width instead of filling
    // the form column.
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(FPortEdit);
    portRow->addStretch(1);
    auto *portLabel = new QLabel(this);
    portLabel->setObjectName(QStringLiteral("PortLabel"));
    portLabel->setBuddy(FPortEdit);
    form->addRow(portLabel, portRow);
    Body()->addLayout(form);
    auto *note = new QLabel(this);
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);
    Body()->addWidget(note);
    FKeychainLabel = new QLabel(this);
    FKeychainLabel->setObjectName(QStringLiteral("KeychainLabel"));
    FKeychainLabel->setWordWrap(true);
    FKeychainLabel->setTextFormat(Qt::PlainText);
    FKeychainLabel->hide();
    Body()->addWidget(FKeychainLabel);
    Body()->addStretch(1);
    AddOKCancelButtons(FOKButton, FCancelButton);
    FinishCreation();
}

void TProxyForm::ShowKeychainProblem(const QString &AReason)
{
    TTavloLog::WriteLogEvent(QStringLiteral("The keychain cannot be reached: ") + AReason, TLogEventLevel::lelWarning);
    // The label always shows the same translated text; the specific reason only reaches the log.
    FKeychainLabel->setText(Text(TMiscText::PasswordForThisSession));
    FKeychainLabel->show();
}

void TProxyForm::LoadSettings()
{
    const TOrskRegistryUnit *reg = PlixGlobal()->Reg();
    FAddressEdit->setText(reg->GetString(QStringLiteral("ProxyAddress")));
    FUserEdit->setText(reg->GetString(QStringLiteral("ProxyUser")));
    // 80 is used when no port has been stored yet.
    FPortEdit->setValue(reg->GetInteger(QStringLiteral("ProxyPort"), 80));
    QString password;
    QString reason;
    // A failed read and a session-only password both show the label. In either case the field
    // receives whatever password holds afterwards, which starts as an empty string.
    if (!TProxyPasswordStore::Read(*reg, password, &reason))
        ShowKeychainProblem(reason);
    else if (TProxyPasswordStore::SessionOnly(*reg))
        ShowKeychainProblem(QStringLiteral("the password is kept for this session only"));
    FPasswordEdit->setText(password);
}

bool TProxyForm::SaveSettings()
{
    TOrskRegistryUnit *reg = PlixGlobal()->Reg();
    // Only the address is trimmed; the user name is stored exactly as typed.
    reg->SetString(QStringLiteral("ProxyAddress"), FAddressEdit->text().trimmed());
    reg->SetString(QStringLiteral("ProxyUser"), FUserEdit->text());
    reg->SetInteger(QStringLiteral("ProxyPort"), FPortEdit->value());
    QString reason;
    // The settings values are written before the password, so address, user and port are kept even
    // when the keychain write fails.
    if (TProxyPasswordStore::Write(*reg, FPasswordEdit->text(), &reason))
        return true;
    ShowKeychainProblem(reason);
    return false;
}

bool TProxyForm::ChangeProxySettings(QWidget *AOwner)
{
    // Without the global object there are no settings to read, so no window is shown.
    if (!PlixGlobal())
        return false;
    TProxyForm form(AOwner);
    form.LoadSettings();
    form.CenterOn(AOwner);
    // Anything other than Accepted, including a hook's result, counts as Cancel and stores
    // nothing.
    if (TPlixDialogs::Exec(&form) != QDialog::Accepted)
        return false;
    // The window is already closed here, so a message box tells the user that the password is held
    // for this session only. The result is still true because the other values were saved.
    if (!form.SaveSettings())
        TPlixDialogs::ShowInformation(AOwner, Text(TMiscText::PasswordForThisSession));
    return true;
}
