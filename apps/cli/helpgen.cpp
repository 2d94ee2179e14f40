// Writes a form of nimbal's help at build time:
//   nimbal_helpgen man FILE    the man page (nimbal.1)
//   nimbal_helpgen bash FILE   the bash completion script
#include "clihelp.h"

#include "core/plixglobal.h"
#include "join/outputformat.h"

#include <QSaveFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "man") != 0 && std::strcmp(argv[1], "bash") != 0)) {
        std::fprintf(stderr, "usage: nimbal_helpgen man|bash FILE\n");
        return 2;
    }
    QStringList formats;
    for (const TOutputFormat *format : TOutputFormat::InBoxOrder())
        formats << format->Cli();
    formats.sort();
    const QString text = std::strcmp(argv[1], "man") == 0 ? CliHelp::ManPage(TPlixGlobal::GetVersionText(), formats)
                                                          : CliHelp::BashCompletion(formats);
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "nimbal_helpgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
