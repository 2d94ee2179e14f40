#pragma once
// "Proxy Options": the proxy of the update check. Address, user name and port
// are settings; the password goes to the system keychain (for this session
// only when there is no keychain, which the window then says).
#include "plixbaseform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TProxyForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TProxyForm(QWidget *AParent = nullptr);

    // Shows the window centred on AOwner, filled from the settings; OK stores
    // the four values, Cancel nothing. True after OK.
    static bool ChangeProxySettings(QWidget *AOwner);

    // Fills the fields from the settings and the keychain.
    void LoadSettings();
    // Stores the fields; false when the password could be kept for this
    // session only (the keychain cannot be reached).
    bool SaveSettings();

    QLineEdit *AddressEdit() const { return FAddressEdit; }
    QLineEdit *UserEdit() const { return FUserEdit; }
    QLineEdit *PasswordEdit() const { return FPasswordEdit; }
    QSpinBox *PortEdit() const { return FPortEdit; }
    // Shown when the keychain cannot be reached.
    QLabel *KeychainLabel() const { return FKeychainLabel; }

private:
    void ShowKeychainProblem(const QString &AReason);

    QLineEdit *FAddressEdit;
    QLineEdit *FUserEdit;
    QLineEdit *FPasswordEdit;
    QSpinBox *FPortEdit;
    QLabel *FKeychainLabel;
    QPushButton *FOKButton;
    QPushButton *FCancelButton;
};
