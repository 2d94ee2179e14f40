// nimbal check-update: asks the update service as the program's update check
// does, with the user's proxy settings, and prints its answer.
#include "clicommand.h"
#include "clisettings.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/proxypasswordstore.h"
#include "i18n/texts.h"
#include "update/updatecheck.h"

#include <QUrl>

int RunCheckUpdateCommand(const QStringList &args)
{
    // Refused arguments end the command with ExitFailed before any network request.
    if (!ApplyOnlySetOptions(QStringLiteral("check-update"), args))
        return ExitFailed;
    const TOrskRegistryUnit &reg = *PlixGlobal()->Reg();
    TProxySettings proxy = TProxySettings::FromSettings(reg);
    if (proxy.Enabled()) {
        QString reason;
        // A failed keychain read is only reported. The check still runs, using whatever
        // proxy.Password holds after the read.
        if (!TProxyPasswordStore::Read(reg, proxy.Password, &reason))
            CliError(QStringLiteral("nimbal check-update: the proxy password could not be read from the keychain (%1)")
                         .arg(reason));
    }
    const TUpdateCheckResult result = TUpdateCheck::Run(QUrl(TPlixGlobal::GetUpdatesURL()), proxy);
    // Without an answer, two lines go to standard error and the status is ExitFailed. The
    // service's answer goes to standard output.
    if (!result.Answered) {
        CliError(Text(TMiscText::UpdateCheckFailed));
        CliError(QStringLiteral("nimbal check-update: ") + result.Reason);
        return ExitFailed;
    }
    CliOut(result.Text + QLatin1Char('\n'));
    return ExitOk;
}
