// nimbal: the joiner's engine without windows.
#include "cliarguments.h"
#include "clicommand.h"
#include "clihelp.h"

#include "core/fileguards.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/plixstartup.h"
#include "join/encoderpresets.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int RunJoinCommand(const QStringList &args);
int RunFormatsCommand(const QStringList &args);
int RunInfoCommand(const QStringList &args);
int RunAnalyseCommand(const QStringList &args);
int RunTagCommand(const QStringList &args);
int RunCheckUpdateCommand(const QStringList &args);
int RunRepairCommand(const QStringList &args);

namespace {
// The commands; what they take is explained in clihelptable.cpp.
const CliCommand kCommands[] = {
    {"join", RunJoinCommand},                // clijoincommand.cpp
    {"formats", RunFormatsCommand},          // formatscommand.cpp
    {"info", RunInfoCommand, false},         // infocommand.cpp
    {"tag", RunTagCommand},                  // tagcommand.cpp
    {"analyse", RunAnalyseCommand},          // analysecommand.cpp
    {"check-update", RunCheckUpdateCommand}, // checkupdatecommand.cpp
    {"repair", RunRepairCommand},            // repaircommand.cpp
};

bool isHelpOption(const QString &AArg)
{
    return AArg == QLatin1String("-h") || AArg == QLatin1String("--help");
}

// "-h" or "--help" among the options (before "--").
bool asksForHelp(const QStringList &AArgs)
{
    for (const QString &a : AArgs) {
        if (a == QLatin1String("--"))
            return false;
        if (isHelpOption(a))
            return true;
    }
    return false;
}
} // namespace

void CliError(const QString &AText)
{
    const QByteArray b = AText.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

void CliOut(const QString &AText)
{
    CliOutUtf8(AText.toUtf8());
}

void CliOutUtf8(const QByteArray &AText)
{
    std::fwrite(AText.constData(), 1, static_cast<size_t>(AText.size()), stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // A command lives for moments: memory it frees stays with it for what it
    // allocates next, instead of going back to the system and coming again
    // page by page (each a fault, and with threads a flush of every core's
    // address cache); buffers of up to a few megabytes come from the heap too.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nimbal"));
    // Names are bytes on this system, and a name that is not valid in its
    // encoding does not survive the way into a QString: such a file could not
    // be found, and an output of that name would be written under another.
    for (int i = 1; i < argc; ++i) {
        if (!FileGuards::IsFaithfulName(QByteArray(argv[i]))) {
            CliError(QStringLiteral("nimbal: \"%1\" is not valid in the system's encoding (UTF-8) and cannot be used "
                                    "as a name; rename the file")
                         .arg(FileGuards::QuotedNativeName(QByteArray(argv[i]))));
            return ExitFailed;
        }
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        CliError(CliHelp::ToolHelp().chopped(1));
        return ExitFailed;
    }
    if (isHelpOption(args.first())) {
        CliOut(CliHelp::ToolHelp());
        return ExitOk;
    }
    if (args.first() == QLatin1String("--version")) {
        CliOut(QStringLiteral("nimbal (Nimbal Audio Joiner) %1\n").arg(TPlixGlobal::GetVersionText()));
        return ExitOk;
    }
    const QString name = args.takeFirst();
    const CliCommand *command = nullptr;
    for (const CliCommand &c : kCommands)
        if (name == QLatin1String(c.name))
            command = &c;
    if (!command) {
        CliError(
            name.startsWith(QLatin1Char('-'))
                ? QStringLiteral("nimbal: unknown option \"%1\" (\"nimbal --help\" lists the commands and options)")
                      .arg(name)
                : QStringLiteral("nimbal: unknown command \"%1\" (\"nimbal --help\" lists the commands)").arg(name));
        return ExitFailed;
    }
    SetCliCommandName(name);
    if (asksForHelp(args)) {
        if (const CliCommandHelp *help = FindCommandHelp(command->name))
            CliOut(CliHelp::CommandHelp(*help));
        return ExitOk;
    }
    // The user's settings and language, as the windowed program has them; never saved from here.
    std::unique_ptr<TPlixStartup> startup;
    try {
        startup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadOnly,
                                                 command->showsTexts ? TPlixStartup::TTextsMode::tmAtStart
                                                                     : TPlixStartup::TTextsMode::tmOnFirstUse);
    } catch (const EOrskTranslationError &e) {
        CliError(QStringLiteral("nimbal: ") + e.Message());
        return ExitFailed;
    }
    for (const QString &warning : startup->Warnings())
        CliError(QStringLiteral("nimbal: ") + warning);
    if (command->showsTexts)
        LoadEncoderDescriptionTexts();
    const int status = command->run(args);
    // A language file parsed on first use and found broken: as at start, the
    // run failed (a broken active language file only warns).
    if (const QString late = startup->Engine().LateError(); !late.isEmpty()) {
        CliError(QStringLiteral("nimbal: ") + late);
        if (!startup->Engine().Loaded())
            return ExitFailed;
    }
    return status;
}
