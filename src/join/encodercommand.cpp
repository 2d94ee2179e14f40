/*
 * Turns a join's encoder settings into a program plus an argument list, and a quoted one-line form
 * of the same command for the log. The output format's entry decides whether an external program
 * runs at all. For formats written in-process, only the path comes back. An unknown mode gives a
 * command with no program.
 */
#include "encodercommand.h"

#include "core/format.h"
#include "encoderpresets.h"
#include "outputformat.h"

#include <QProcess>

namespace {

QStringList split(const QString &AText)
{
    // Honors double quotes as a shell would, so --tag "a b" gives two arguments; empty text gives
    // none.
    return QProcess::splitCommand(AText);
}

// A destination that begins with a dash would be read as an option.
QString safeName(const QString &APath)
{
    // For example, -out.mp3 becomes ./-out.mp3. Only the argument list uses this form, while Line
    // keeps the path as it was given.
    return APath.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + APath : APath;
}

} // namespace

TEncoderCommand GetEncoderCommandLine(const TEncodeParams &AParams, const QString &ADestination)
{
    TEncoderCommand c;
    c.OutputPath = ADestination;
    const TOutputFormat *format = TOutputFormat::Find(AParams.EncoderMode);
    // OutputPath is set before this exit, so the caller still knows the target while HasProgram is
    // false.
    if (!format)
        return c;
    const QString dest = safeName(ADestination);
    c.Tag = QLatin1String(format->LogName);
    if (format->Start != TEncoderStart::Process) {
        c.Line = ADestination; // our own writers: the output path is all
        return c;
    }
    const QString dash = QStringLiteral("-");
    switch (AParams.EncoderMode) {
    case emToMP3: {
        const TMP3EncodeParams &p = AParams.MP3EncodeParams;
        // The custom text is used as it stands; otherwise the stored LamePreset string is used and
        // is not rebuilt here.
        const QString preset = p.CustomLameParams.isEmpty() ? p.LamePreset : p.CustomLameParams;
        c.Program = p.LameLocation;
        c.Line = Format(QStringLiteral("%s %s - \"%s\""), {c.Program, preset, ADestination});
        // The arguments run in this order: the options, then - for standard input, then the
        // destination.
        c.Arguments = split(preset) << dash << dest;
        break;
    }
    case emToFLAC: {
        const TFLACEncodeParams &p = AParams.FLACEncodeParams;
        c.Program = p.FLACLocation;
        const QString output = Format(QStringLiteral("-f -o \"%s\""), {ADestination});
        if (!p.CustomString.isEmpty()) {
            c.Line = Format(QStringLiteral("%s %s %s -"), {c.Program, p.CustomString, output});
            // The custom text replaces only the compression level; -f, -o, the destination and the
            // input dash are always added after it.
            c.Arguments = split(p.CustomString);
        } else {
            c.Line = Format(QStringLiteral("%s -%d %s -"), {c.Program, p.FLACCompression, output});
            c.Arguments = QStringList{QStringLiteral("-%1").arg(p.FLACCompression)};
        }
        c.Arguments << QStringLiteral("-f") << QStringLiteral("-o") << dest << dash;
        break;
    }
    case emToOgg: {
        const TOggEncodeParams &p = AParams.OggEncodeParams;
        c.Program = p.OggLocation;
        if (!p.CustomString.isEmpty()) {
            c.Line = Format(QStringLiteral("%s %s -o \"%s\" -"), {c.Program, p.CustomString, ADestination});
            c.Arguments = split(p.CustomString);
        } else {
            c.Line = Format(QStringLiteral("%s -q %d -o \"%s\" -"), {c.Program, p.OggQuality, ADestination});
            c.Arguments = QStringList{QStringLiteral("-q"), QString::number(p.OggQuality)};
        }
        c.Arguments << QStringLiteral("-o") << dest << dash;
        break;
    }
    case emToMPC: {
        const TMPCEncodeParams &p = AParams.MPCEncodeParams;
        const QString part = p.CustomString.isEmpty() ? GetMPCPreset(p) : p.CustomString;
        c.Program = p.MPCEncLocation;
        c.Line = Format(QStringLiteral("%s %s \"%s\""), {c.Program, part, ADestination});
        // GetMPCPreset ends in " - ", so the split already contains the input dash. For example,
        // Quality 2 gives --standard and -, followed by the destination.
        c.Arguments = split(part) << dest;
        break;
    }
    case emToWAVPack: {
        const TWAVPackEncodeParams &p = AParams.WAVPackEncodeParams;
        const QString part = p.CustomString.isEmpty() ? GetWAVPackPreset(p) : p.CustomString;
        c.Program = p.WAVPackLocation;
        c.Line = Format(QStringLiteral("%s %s \"%s\""), {c.Program, part, ADestination});
        // Reading standard input, this encoder takes its output name with -o.
        c.Arguments = split(part) << QStringLiteral("-o") << dest;
        break;
    }
    case emToAAC:
    case emToMP4:
    case emToM4A: {
        const TAACEncodeParams &p = GetAACEncodeParams(AParams, AParams.EncoderMode);
        c.Program = p.FAACLocation;
        // MP4 and M4A add -w and AAC does not; each mode reads its own record through
        // GetAACEncodeParams.
        const QString wrap = AParams.EncoderMode == emToAAC ? QString() : QStringLiteral(" -w");
        if (!p.CustomString.isEmpty()) {
            c.Line = Format(QStringLiteral("%s %s \"%s\" -"), {c.Program, p.CustomString, ADestination});
            // With custom text, the destination and the dash follow it directly and no -o is
            // added.
            c.Arguments = split(p.CustomString) << dest << dash;
        } else {
            const QString quality = GetAACQualityOption(p);
            c.Line = Format(QStringLiteral("%s %s%s -o \"%s\" -"), {c.Program, quality, wrap, ADestination});
            c.Arguments = split(quality);
            if (!wrap.isEmpty())
                c.Arguments << QStringLiteral("-w");
            c.Arguments << QStringLiteral("-o") << dest << dash;
        }
        break;
    }
    default:
        // Any other mode that reaches here leaves Program empty.
        break;
    }
    return c;
}
