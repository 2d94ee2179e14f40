#include "encodercommand.h"

QString TEncoderCommand::Render() const
{
    if (!HasProgram())
        return OutputPath;
    QStringList parts;
    auto quote = [](const QString &s) {
        if (s.isEmpty() || s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('"')))
            return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"\"")) +
                   QLatin1Char('"');
        return s;
    };
    parts << quote(Program);
    for (const QString &a : Arguments)
        parts << quote(a);
    return parts.join(QLatin1Char(' '));
}

TEncoderCommand GetEncoderCommandLine(const TEncodeParams &AParams, const QString &ADestination)
{
    TEncoderCommand command;
    command.OutputPath = ADestination;
    switch (AParams.EncoderMode) {
    case emToWAVE:
    case emToWMA:
        break; // written by the audio layer itself
    default:
        command.OutputPath.clear();
        break;
    }
    return command;
}
