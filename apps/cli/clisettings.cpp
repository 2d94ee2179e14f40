/*
 * Turns "--set KEY=VALUE" arguments into changes of the in-memory settings store. ApplySetOption
 * splits the pair, accepts only known keys other than the proxy password, and turns yes/no words
 * into -1/0. A setting that holds a number refuses anything else, and a valid value is stored as
 * text. ApplyOnlySetOptions walks a command line that may hold nothing but such pairs.
 */
#include "clisettings.h"

#include "cliarguments.h"
#include "clicommand.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "join/outputformat.h"

bool ApplySetOption(const QString &AKeyValue, QString *AError)
{
    const qsizetype eq = AKeyValue.indexOf(QLatin1Char('='));
    TOrskRegistryUnit *reg = PlixGlobal() ? PlixGlobal()->Reg() : nullptr;
    // eq is 0 for "=5" (empty key) and -1 without any '='; both are refused. "Key=" passes with an
    // empty value.
    if (eq <= 0 || !reg) {
        *AError = QStringLiteral("--set needs KEY=VALUE, not \"%1\"").arg(AKeyValue);
        return false;
    }
    const QString key = AKeyValue.left(eq);
    QString value = AKeyValue.mid(eq + 1);
    // A command line is seen by every user of the machine (the process list,
    // the shell's history): the proxy password comes from the keychain only.
    if (key.compare(TOrskRegistryUnit::ProxyPasswordKey(), Qt::CaseInsensitive) == 0) {
        *AError = QStringLiteral("\"%1\" cannot be set on the command line: a password does not belong there (it is "
                                 "read from the system keychain; set it in the program's proxy options)")
                      .arg(key);
        return false;
    }
    // Also the keys the program reads without a default of their own.
    const TFormatSetting *setting = TOutputFormat::FindSetting(key);
    // A key is known if the store has it, if an output format declares it without a default, or if
    // it is the update site key.
    if (!reg->PropertyExists(key) && !(setting && !setting->HasDefault) && key != TPlixGlobal::UpdateSiteKey()) {
        *AError = QStringLiteral("unknown setting \"%1\"").arg(key);
        return false;
    }
    const QString lower = value.trimmed().toLower();
    // Case and surrounding spaces are ignored: " Yes " becomes "-1" and "OFF" becomes "0".
    if (lower == QLatin1String("true") || lower == QLatin1String("yes") || lower == QLatin1String("on"))
        value = QStringLiteral("-1");
    else if (lower == QLatin1String("false") || lower == QLatin1String("no") || lower == QLatin1String("off"))
        value = QStringLiteral("0");
    // The current stored value decides the type. If it reads as a number, "abc" is refused, while
    // "on" has already become "-1" and passes.
    bool wasNumber = false;
    reg->GetString(key).toInt(&wasNumber);
    bool isNumber = false;
    value.trimmed().toInt(&isNumber);
    if (wasNumber && !isNumber) {
        *AError = QStringLiteral("setting \"%1\" takes a number, not \"%2\"").arg(key, value);
        return false;
    }
    reg->SetString(key, value);
    return true;
}

bool ApplyOnlySetOptions(const QString &ACommand, const QStringList &AArgs)
{
    for (int i = 0; i < AArgs.size(); ++i) {
        QString problem;
        // Stops at anything but "--set VALUE". A trailing "--set" with no value leaves problem
        // empty and is reported through UnknownCliOption("--set"). The ++i inside the test moves
        // past a value once it is used.
        if (AArgs.at(i) != QLatin1String("--set") || i + 1 >= AArgs.size() ||
            !ApplySetOption(AArgs.at(++i), &problem)) {
            if (problem.isEmpty())
                problem = AArgs.at(i).startsWith(QLatin1Char('-'))
                              ? UnknownCliOption(AArgs.at(i))
                              : QStringLiteral("unexpected argument \"%1\"").arg(AArgs.at(i));
            CliError(QStringLiteral("nimbal %1: ").arg(ACommand) + problem);
            return false;
        }
    }
    return true;
}
