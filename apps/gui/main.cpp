// nimbal-audio-joiner: the windowed program.
#include "audiofile/vexaaudiofilehelper.h"
#include "core/gui/plixapplication.h"
#include "core/terminationsignals.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/plixstartup.h"
#include "join/encoderpresets.h"
#include "ui/plixdialogs.h"
#include "ui/tavlomainform.h"
#include "ui/tavlostyle.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {
// The audio file library's questions (too little room to rewrite a file, a
// write protection that cannot be lifted) as message boxes.
TVexaDialogResult askUser(const QString &AText, bool AAsk)
{
    QString text = AText;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!AAsk) {
        TPlixDialogs::ShowError(QApplication::activeWindow(), text);
        return drOK;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Cancel | QMessageBox::Abort | QMessageBox::Retry, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Retry:
        return drRetry;
    case QMessageBox::Abort:
        return drAbort;
    default:
        return drCancel;
    }
}
} // namespace

int main(int argc, char **argv)
{
    TPlixApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("nimbal-audio-joiner"));
    TTavloStyle::Apply(app);
    // A signal that asks the program to end is handled from the start: before
    // the window exists it closes what is open (a start-up error box).
    TTavloMainForm *mainForm = nullptr;
    TerminationSignals::Watch([&mainForm](int ASignal) {
        if (mainForm) {
            mainForm->QuitWithoutAsking(TerminationSignals::ExitStatusFor(ASignal));
        } else {
            QApplication::closeAllWindows();
            QCoreApplication::exit(TerminationSignals::ExitStatusFor(ASignal));
        }
    });
    std::unique_ptr<TPlixStartup> startup;
    try {
        startup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadWrite);
    } catch (const EOrskTranslationError &e) {
        TPlixDialogs::ShowError(nullptr, e.Message());
        return 1;
    }
    for (const QString &warning : startup->Warnings())
        TPlixDialogs::ShowError(nullptr, warning);
    LoadEncoderDescriptionTexts();
    TVexaAudioFileHelper::SetMessageHandler(askUser);

    int result = 0;
    {
        TTavloMainForm form;
        mainForm = &form;
        form.show();
        // Files and folders given on the command line (or by the desktop's "Open With").
        const QStringList paths = QCoreApplication::arguments().mid(1);
        if (!paths.isEmpty())
            QTimer::singleShot(0, &form, [&form, paths] { form.AddArguments(paths); });
        result = app.exec();
        mainForm = nullptr;
    }
    // Options.dat is written when the start-up is undone.
    startup.reset();
    return result;
}
