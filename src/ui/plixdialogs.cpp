/*
 * Puts the message boxes, file dialogs and modal runs of the program behind replaceable hooks.
 * Each of the four hooks is a function-local static; when one is set, the matching calls hand it
 * their arguments and return its answer without showing a window, otherwise the Qt dialog is
 * shown. QtFilter turns filters of the form "Name|patterns|Name|patterns" into Qt's filter syntax,
 * and GetSaveFileName asks again until the user cancels or picks a file in an existing folder.
 */
#include "plixdialogs.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace {
// Function-local statics are created on first use, so no order of static initialisation between
// files matters.
TPlixDialogs::TMessageHook &messageHook()
{
    static TPlixDialogs::TMessageHook hook;
    return hook;
}
TPlixDialogs::TOpenHook &openHook()
{
    static TPlixDialogs::TOpenHook hook;
    return hook;
}
TPlixDialogs::TSaveHook &saveHook()
{
    static TPlixDialogs::TSaveHook hook;
    return hook;
}
TPlixDialogs::TExecHook &execHook()
{
    static TPlixDialogs::TExecHook hook;
    return hook;
}
} // namespace

bool TPlixDialogs::ShowBox(QWidget *AParent, TBoxKind AKind, const QString &AText)
{
    // A set hook answers instead of the box; its result is passed on even for errors and
    // information, where the real box returns true.
    if (messageHook())
        return messageHook()(AKind, AText);
    // Plain text always: a message may carry outside text (a file name, the
    // update service's answer) that must not be read as markup.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), AText, QMessageBox::NoButton, AParent);
    box.setTextFormat(Qt::PlainText);
    switch (AKind) {
    case TBoxKind::bkError:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return true;
    case TBoxKind::bkInformation:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return true;
    case TBoxKind::bkConfirmation:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Only Yes counts as confirmation; No or closing the box gives false.
        return box.exec() == QMessageBox::Yes;
    }
    // Reached only for a kind outside the three cases.
    return false;
}

void TPlixDialogs::ShowError(QWidget *AParent, const QString &AText)
{
    ShowBox(AParent, TBoxKind::bkError, AText);
}

void TPlixDialogs::ShowInformation(QWidget *AParent, const QString &AText)
{
    ShowBox(AParent, TBoxKind::bkInformation, AText);
}

bool TPlixDialogs::AskYesNo(QWidget *AParent, const QString &AText)
{
    return ShowBox(AParent, TBoxKind::bkConfirmation, AText);
}

QString TPlixDialogs::QtFilter(const QString &AFilter)
{
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList out;
    // Names and patterns alternate; a trailing name without patterns is dropped. Example:
    // "Audio|*.mp3;*.Ogg" gives "Audio (*.mp3 *.MP3 *.ogg *.OGG)", and several pairs are joined by
    // ";;".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // File names on this platform are case-sensitive: every pattern is
        // offered in lower and upper case.
        QStringList patterns;
        // Variants that coincide, as both cases of "*.*" do, are kept once.
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            for (const QString &variant : {p.trimmed().toLower(), p.trimmed().toUpper()})
                if (!variant.isEmpty() && !patterns.contains(variant))
                    patterns << variant;
        out << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QStringList TPlixDialogs::GetOpenFileNames(QWidget *AParent, const QString &AFilter)
{
    if (openHook())
        return openHook()(AFilter);
    // No caption or start folder is given; the filter is converted to Qt's syntax.
    return QFileDialog::getOpenFileNames(AParent, QString(), QString(), QtFilter(AFilter));
}

QString TPlixDialogs::GetOpenFileName(QWidget *AParent, const QString &AFilter)
{
    if (openHook()) {
        // The open hook serves both calls; for a single file its first name is taken, and no names
        // give an empty string.
        const QStringList names = openHook()(AFilter);
        return names.isEmpty() ? QString() : names.first();
    }
    return QFileDialog::getOpenFileName(AParent, QString(), QString(), QtFilter(AFilter));
}

QString TPlixDialogs::GetSaveFileName(QWidget *AParent, const QString &ADefaultName, const QString &ADefaultExt,
                                      const QString &AFilter)
{
    if (saveHook())
        return saveHook()(ADefaultName, ADefaultExt, AFilter);
    QFileDialog dialog(AParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFilter(AFilter));
    // setDefaultSuffix expects the bare extension, so ".mp3" becomes "mp3".
    QString suffix = ADefaultExt;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(ADefaultName);
    // The dialog asks before overwriting. A typed name in a folder that does
    // not exist is taken by the dialog; the join would then encode everything
    // only to fail at the final copy, so the user chooses again.
    for (;;) {
        // Cancel, or an accept with no file, returns an empty string.
        if (Exec(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        if (chosen.absoluteDir().exists())
            return chosen.absoluteFilePath();
        // The error names the missing folder with the platform's separators, then the dialog runs
        // again with its previous state.
        ShowError(AParent, Format(Text(TMiscText::FolderMissing), {QDir::toNativeSeparators(chosen.absolutePath())}));
    }
}

int TPlixDialogs::Exec(QDialog *ADialog)
{
    // The exec hook decides the result in place of a modal loop.
    if (execHook())
        return execHook()(ADialog);
    return ADialog->exec();
}

void TPlixDialogs::SetMessageHook(TMessageHook AHook)
{
    // An empty function clears the hook, so the real dialogs are shown again.
    messageHook() = std::move(AHook);
}

void TPlixDialogs::SetOpenHook(TOpenHook AHook)
{
    openHook() = std::move(AHook);
}

void TPlixDialogs::SetSaveHook(TSaveHook AHook)
{
    saveHook() = std::move(AHook);
}

void TPlixDialogs::SetExecHook(TExecHook AHook)
{
    execHook() = std::move(AHook);
}
