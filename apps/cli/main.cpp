// nimbal: the joiner's engine without windows.
#include "clicommand.h"

#include "core/fileguards.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/plixstartup.h"
#include "join/encoderpresets.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int RunJoinCommand(const QStringList &args);
int RunFormatsCommand(const QStringList &args);
int RunInfoCommand(const QStringList &args);
int RunAnalyseCommand(const QStringList &args);
int RunTagCommand(const QStringList &args);
int RunCheckUpdateCommand(const QStringList &args);
int RunRepairCommand(const QStringList &args);

namespace {
const CliCommand kCommands[] = {
    {"join",
     "join -o OUTPUT [-f FORMAT] [-s SECONDS] [--set KEY=VALUE]... [--copy] [--cue] [--analyse] [--title T] "
     "[--artist A] "
     "[--album A] [--genre G] [--year N] [--track N] [--comment C] [--capitalize] INPUT...",
     RunJoinCommand},
    {"formats", "formats [--set KEY=VALUE]...", RunFormatsCommand},
    {"info", "info [--details] [--json] FILE...", RunInfoCommand},
    {"tag", "tag [--title T] [--artist A] [--album A] [--genre G] [--year N] [--track N] [--comment C] FILE...",
     RunTagCommand},
    {"analyse", "analyse [--json] [--report DIR] FILE|FOLDER...", RunAnalyseCommand},
    {"check-update", "check-update [--set KEY=VALUE]...", RunCheckUpdateCommand},
    {"repair", "repair FILE -o OUT", RunRepairCommand},
};

void usage()
{
    CliError(QStringLiteral("usage:"));
    for (const CliCommand &c : kCommands)
        CliError(QStringLiteral("  nimbal ") + QString::fromUtf8(c.usage));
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
    const QByteArray b = AText.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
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
    if (args.isEmpty() || args.first() == QLatin1String("-h") || args.first() == QLatin1String("--help")) {
        usage();
        return args.isEmpty() ? ExitFailed : ExitOk;
    }
    // The user's settings and language, as the windowed program has them; never saved from here.
    std::unique_ptr<TPlixStartup> startup;
    try {
        startup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadOnly);
    } catch (const EOrskTranslationError &e) {
        CliError(QStringLiteral("nimbal: ") + e.Message());
        return ExitFailed;
    }
    for (const QString &warning : startup->Warnings())
        CliError(QStringLiteral("nimbal: ") + warning);
    LoadEncoderDescriptionTexts();
    const QString name = args.takeFirst();
    for (const CliCommand &c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    CliError(QStringLiteral("nimbal: unknown command \"%1\"").arg(name));
    usage();
    return ExitFailed;
}
