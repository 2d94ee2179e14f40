// nimbal formats: the output formats with a description of their settings.
#include "clicommand.h"
#include "clisettings.h"

#include "core/plixglobal.h"
#include "join/encoderpresets.h"
#include "join/encodersettings.h"
#include "join/outputformat.h"

int RunFormatsCommand(const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        QString problem;
        if (args.at(i) != QLatin1String("--set") || i + 1 >= args.size() || !ApplySetOption(args.at(++i), &problem)) {
            CliError(QStringLiteral("nimbal formats: ") +
                     (problem.isEmpty() ? QStringLiteral("unexpected argument \"%1\"").arg(args.at(i)) : problem));
            return ExitFailed;
        }
    }
    const TEncodeParams settings = LoadEncoderSettings(*PlixGlobal()->Reg());
    // In the order of the window's format box.
    for (const TOutputFormat *format : TOutputFormat::InBoxOrder())
        CliOut(format->Cli() + QStringLiteral(": ") + GetEncoderSettingsDescription(format->Mode, settings) +
               QLatin1Char('\n'));
    return ExitOk;
}
