#pragma once
// Message boxes, file dialogs and modal windows of the program. Each goes
// through a replaceable hook, so that tests drive windows without live modal
// loops; without a hook the real dialog is shown.
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

class TPlixDialogs
{
public:
    enum class TBoxKind { bkError, bkInformation, bkConfirmation };

    // A message box with OK (error, information) or Yes and No (confirmation);
    // true for OK or Yes.
    static bool ShowBox(QWidget *AParent, TBoxKind AKind, const QString &AText);
    static void ShowError(QWidget *AParent, const QString &AText);
    static void ShowInformation(QWidget *AParent, const QString &AText);
    static bool AskYesNo(QWidget *AParent, const QString &AText);

    // File dialogs. AFilter is in the "description|*.a;*.b|..." form of the
    // language file's texts.
    static QStringList GetOpenFileNames(QWidget *AParent, const QString &AFilter);
    // One file (the open hook's first name); empty when cancelled.
    static QString GetOpenFileName(QWidget *AParent, const QString &AFilter);
    // Asks before overwriting an existing file; empty when cancelled.
    static QString GetSaveFileName(QWidget *AParent, const QString &ADefaultName, const QString &ADefaultExt,
                                   const QString &AFilter);
    // Shows a window modally and returns its result.
    static int Exec(QDialog *ADialog);

    // "description|*.a;*.B" -> "description (*.a *.A *.b *.B)" entries separated by ";;".
    static QString QtFilter(const QString &AFilter);

    // Hooks (tests); an empty hook shows the real dialog.
    using TMessageHook = std::function<bool(TBoxKind, const QString &)>;
    using TOpenHook = std::function<QStringList(const QString &AFilter)>;
    using TSaveHook =
        std::function<QString(const QString &ADefaultName, const QString &ADefaultExt, const QString &AFilter)>;
    using TExecHook = std::function<int(QDialog *)>;
    static void SetMessageHook(TMessageHook AHook);
    static void SetOpenHook(TOpenHook AHook);
    static void SetSaveHook(TSaveHook AHook);
    static void SetExecHook(TExecHook AHook);
};
