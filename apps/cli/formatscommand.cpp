// nimbal formats: the output formats with a description of their settings.
#include "clicommand.h"
#include "clisettings.h"

#include "core/plixglobal.h"
#include "join/encoderpresets.h"
#include "join/encodersettings.h"
#include "join/outputformat.h"

int RunFormatsCommand(const QStringList &args)
{
    if (!ApplyOnlySetOptions(QStringLiteral("formats"), args))
        return ExitFailed;
    const TEncodeParams settings = LoadEncoderSettings(*PlixGlobal()->Reg());
    // In the order of the window's format box.
    for (const TOutputFormat *format : TOutputFormat::InBoxOrder())
        CliOut(format->Cli() + QStringLiteral(": ") + GetEncoderSettingsDescription(format->Mode, settings) +
               QLatin1Char('\n'));
    return ExitOk;
}
