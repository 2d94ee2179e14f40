// nimbal-audio-joiner: the windowed program.
#include "core/gui/plixapplication.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/plixstartup.h"
#include "join/encoderpresets.h"
#include "ui/plixdialogs.h"
#include "ui/tavlomainform.h"
#include "ui/tavlostyle.h"

#include <memory>

int main(int argc, char **argv)
{
    TPlixApplication app(argc, argv);
    TTavloStyle::Apply(app);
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

    int result = 0;
    {
        TTavloMainForm form;
        form.show();
        result = app.exec();
    }
    // Options.dat is written when the start-up is undone.
    startup.reset();
    return result;
}
