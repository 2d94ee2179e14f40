#include "clihelp.h"

#include <cstring>

namespace {

constexpr qsizetype kLineWidth = 79;
constexpr qsizetype kOptionColumn = 26; // where the explanations start in "--help"

QString u(const char *AText)
{
    return QString::fromUtf8(AText);
}

// "-o, --output OUTPUT"
QString optionNames(const CliOptionHelp &AOption)
{
    QString names = AOption.Short ? u(AOption.Short) + QStringLiteral(", ") + u(AOption.Long) : u(AOption.Long);
    if (AOption.Value)
        names += QLatin1Char(' ') + u(AOption.Value);
    return names;
}

// The words of AText in lines of at most AWidth characters (a longer word stands alone).
QStringList wrap(const QString &AText, qsizetype AWidth)
{
    QStringList lines;
    QString line;
    for (const QString &word : AText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > AWidth) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString paragraph(const QString &AText, qsizetype AIndent = 0)
{
    const QString pad(AIndent, QLatin1Char(' '));
    QString out;
    for (const QString &line : wrap(AText, kLineWidth - AIndent))
        out += pad + line + QLatin1Char('\n');
    return out;
}

// Option names in the left column, the explanation wrapped beside them.
QString optionList(const std::vector<CliOptionHelp> &AOptions)
{
    QString out;
    for (const CliOptionHelp &o : AOptions) {
        QString left = QStringLiteral("  ") + optionNames(o);
        QStringList lines = wrap(u(o.Text), kLineWidth - kOptionColumn);
        if (left.size() + 2 > kOptionColumn) {
            out += left + QLatin1Char('\n');
            left.clear();
        }
        for (const QString &line : lines) {
            out += left.leftJustified(kOptionColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
            left.clear();
        }
    }
    return out;
}

// --- roff ----------------------------------------------------------------------

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
QString roff(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    t.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    if (t.startsWith(QLatin1Char('.')) || t.startsWith(QLatin1Char('\'')))
        t.prepend(QStringLiteral("\\&"));
    return t;
}

QString roffOption(const CliOptionHelp &AOption)
{
    QString names = QStringLiteral("\\fB") + roff(u(AOption.Long)) + QStringLiteral("\\fR");
    if (AOption.Short)
        names = QStringLiteral("\\fB") + roff(u(AOption.Short)) + QStringLiteral("\\fR, ") + names;
    if (AOption.Value)
        names += QStringLiteral(" \\fI") + roff(u(AOption.Value)) + QStringLiteral("\\fR");
    return QStringLiteral(".TP\n") + names + QLatin1Char('\n') + roff(u(AOption.Text)) + QLatin1Char('\n');
}

// --- bash ----------------------------------------------------------------------

// The completion of a value of that kind, as bash lines (cur holds the word).
QString completeKind(CliValueKind AKind)
{
    switch (AKind) {
    case CliValueKind::File:
    case CliValueKind::FileOrFolder:
        return QStringLiteral("_nimbal_files -f");
    case CliValueKind::Folder:
        return QStringLiteral("_nimbal_files -d");
    case CliValueKind::Format:
        return QStringLiteral("_nimbal_words \"$formats\"");
    case CliValueKind::None:
    case CliValueKind::Text:
    case CliValueKind::Setting:
        break;
    }
    return QStringLiteral("COMPREPLY=()");
}

QStringList allNames(const std::vector<CliOptionHelp> &AOptions)
{
    QStringList names;
    for (const CliOptionHelp &o : AOptions) {
        if (o.Short)
            names << u(o.Short);
        names << u(o.Long);
    }
    return names;
}

} // namespace

QStringList CliHelp::UsageParts(const CliCommandHelp &ACommand)
{
    QStringList parts{u(ACommand.Name)};
    for (const CliOptionHelp &o : ACommand.Options) {
        QString name = o.Short ? u(o.Short) : u(o.Long);
        if (o.Value)
            name += QLatin1Char(' ') + u(o.Value);
        if (!o.Required)
            name = QLatin1Char('[') + name + QLatin1Char(']');
        if (o.Repeatable)
            name += QStringLiteral("...");
        parts << name;
    }
    if (ACommand.Operands)
        parts << u(ACommand.Operands);
    return parts;
}

QString CliHelp::UsageLine(const CliCommandHelp &ACommand)
{
    return UsageParts(ACommand).join(QLatin1Char(' '));
}

QString CliHelp::ToolHelp()
{
    const CliToolHelp &t = NimbalHelp();
    QString out = QStringLiteral("usage: nimbal COMMAND [OPTION]... [ARGUMENT]...\n"
                                 "       nimbal COMMAND --help\n"
                                 "       nimbal --version\n\n");
    out += paragraph(u(t.Description));
    out += QStringLiteral("\nCommands:\n");
    qsizetype width = 0;
    for (const CliCommandHelp &c : t.Commands)
        width = qMax(width, qsizetype(std::strlen(c.Name)));
    for (const CliCommandHelp &c : t.Commands)
        out += QStringLiteral("  ") + u(c.Name).leftJustified(width + 2, QLatin1Char(' ')) + u(c.Summary) +
               QLatin1Char('\n');
    out += QStringLiteral("\nOptions:\n") + optionList(t.Options);
    out += QStringLiteral("\nExit status:\n") + paragraph(u(t.ExitStatus), 2);
    out += QLatin1Char('\n') + paragraph(QStringLiteral("\"nimbal COMMAND --help\" explains the options of a command; "
                                                        "\"man nimbal\" shows everything."));
    return out;
}

QString CliHelp::CommandHelp(const CliCommandHelp &ACommand)
{
    // The usage line, broken between its parts, the next lines under the first option.
    const QStringList parts = UsageParts(ACommand);
    const QString head = QStringLiteral("usage: nimbal ") + parts.first();
    QString out = head;
    qsizetype column = head.size();
    for (const QString &part : parts.mid(1)) {
        if (column + 1 + part.size() > kLineWidth) {
            out += QLatin1Char('\n') + QString(head.size(), QLatin1Char(' '));
            column = head.size();
        }
        out += QLatin1Char(' ') + part;
        column += 1 + part.size();
    }
    out += QStringLiteral("\n\n");
    out += paragraph(u(ACommand.Description));
    out += QStringLiteral("\nOptions:\n") + optionList(ACommand.Options);
    out += optionList({{.Short = "-h", .Long = "--help", .Text = "Shows this help."}});
    return out;
}

QString CliHelp::ManPage(const QString &AVersion, const QStringList &AFormats)
{
    const CliToolHelp &t = NimbalHelp();
    QString out = QStringLiteral(".\\\" Made from the help texts of nimbal; do not edit.\n");
    out += QStringLiteral(".TH NIMBAL 1 \"\" \"Nimbal Audio Joiner %1\" \"User Commands\"\n").arg(AVersion);
    out += QStringLiteral(".SH NAME\nnimbal \\- ") + roff(u(t.Summary)) + QLatin1Char('\n');
    out += QStringLiteral(".SH SYNOPSIS\n");
    for (const CliCommandHelp &c : t.Commands)
        out += QStringLiteral(".PP\n\\fBnimbal\\fR ") + roff(UsageLine(c)) + QLatin1Char('\n');
    out +=
        QStringLiteral(".PP\n\\fBnimbal\\fR [\\fICOMMAND\\fR] \\fB\\-\\-help\\fR\n.br\n\\fBnimbal \\-\\-version\\fR\n");
    out += QStringLiteral(".SH DESCRIPTION\n") + roff(u(t.Description)) + QLatin1Char('\n');
    out += QStringLiteral(".PP\nOutput formats: ") + roff(AFormats.join(QStringLiteral(", "))) + QStringLiteral(".\n");
    out += QStringLiteral(".SH OPTIONS\n");
    for (const CliOptionHelp &o : t.Options)
        out += roffOption(o);
    out += QStringLiteral(".SH COMMANDS\n");
    for (const CliCommandHelp &c : t.Commands) {
        out += QStringLiteral(".SS \"nimbal ") + roff(u(c.Name)) + QStringLiteral("\"\n");
        out += QStringLiteral(".B nimbal\n") + roff(UsageLine(c)) + QStringLiteral("\n.PP\n");
        out += roff(u(c.Description)) + QLatin1Char('\n');
        for (const CliOptionHelp &o : c.Options)
            out += roffOption(o);
    }
    out += QStringLiteral(".SH \"EXIT STATUS\"\n") + roff(u(t.ExitStatus)) + QLatin1Char('\n');
    out += QStringLiteral(".SH FILES\n") + roff(u(t.Files)) + QLatin1Char('\n');
    out += QStringLiteral(".SH \"SEE ALSO\"\n\\fBnimbal\\-audio\\-joiner\\fR, the program with windows.\n");
    return out;
}

QString CliHelp::BashCompletion(const QStringList &AFormats)
{
    const CliToolHelp &t = NimbalHelp();
    QStringList commands;
    for (const CliCommandHelp &c : t.Commands)
        commands << u(c.Name);
    QString out = QStringLiteral("# bash completion for nimbal; made from its help texts, do not edit.\n"
                                 "_nimbal_words()\n{\n"
                                 "    mapfile -t COMPREPLY < <(compgen -W \"$1\" -- \"$cur\")\n}\n"
                                 "_nimbal_files()\n{\n"
                                 "    compopt -o filenames 2>/dev/null\n"
                                 "    mapfile -t COMPREPLY < <(compgen \"$1\" -- \"$cur\")\n}\n"
                                 "_nimbal()\n{\n"
                                 "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n");
    out += QStringLiteral("    local formats=\"%1\"\n").arg(AFormats.join(QLatin1Char(' ')));
    out +=
        QStringLiteral("    if [ \"$COMP_CWORD\" -eq 1 ]; then\n        _nimbal_words \"%1\"\n        return\n    fi\n")
            .arg((commands + allNames(t.Options)).join(QLatin1Char(' ')));
    // After "--" only operands follow.
    out +=
        QStringLiteral("    local i ended=0\n"
                       "    for ((i = 2; i < COMP_CWORD; i++)); do [ \"${COMP_WORDS[i]}\" = -- ] && ended=1; done\n");
    out += QStringLiteral("    case ${COMP_WORDS[1]} in\n");
    for (const CliCommandHelp &c : t.Commands) {
        out += QStringLiteral("    %1)\n").arg(u(c.Name));
        out += QStringLiteral("        if [ $ended = 0 ]; then\n            case $prev in\n");
        for (const CliOptionHelp &o : c.Options) {
            if (!o.Value)
                continue;
            QString names = u(o.Long);
            if (o.Short)
                names = u(o.Short) + QLatin1Char('|') + names;
            out += QStringLiteral("            %1) %2; return ;;\n").arg(names, completeKind(o.Kind));
        }
        out += QStringLiteral("            esac\n");
        out += QStringLiteral("            if [[ $cur == -* ]]; then _nimbal_words \"%1\"; return; fi\n")
                   .arg((allNames(c.Options) << QStringLiteral("--help")).join(QLatin1Char(' ')));
        out += QStringLiteral("        fi\n        %1\n        ;;\n").arg(completeKind(c.OperandKind));
    }
    out += QStringLiteral("    esac\n}\ncomplete -F _nimbal nimbal\n");
    return out;
}
