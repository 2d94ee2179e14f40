#include "m4achapters.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

TVexaChapterList TM4AChapters::Read(QIODevice &AStream, const TM4AFile &AFile)
{
    Q_UNUSED(AStream);
    Q_UNUSED(AFile);
    return {};
}

void TM4AChapters::Write(const QString &AFilename, const TVexaChapterList &AChapters)
{
    Q_UNUSED(AChapters);
    throw EVexaAudioFile(
        Format(QStringLiteral("Cannot write chapters into %s: MP4 chapters are not written yet"), {AFilename}));
}
