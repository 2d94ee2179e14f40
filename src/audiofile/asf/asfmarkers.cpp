#include "asfmarkers.h"

#include "audiofile/vexaaudiofiletypes.h"
#include "core/format.h"

TVexaChapterList TASFMarkers::Read(QIODevice &AStream, qint64 ADuration)
{
    Q_UNUSED(AStream);
    Q_UNUSED(ADuration);
    return {};
}

void TASFMarkers::Write(const QString &AFilename, const TVexaChapterList &AChapters)
{
    Q_UNUSED(AChapters);
    throw EVexaAudioFile(
        Format(QStringLiteral("Cannot write chapters into %s: WMA markers are not written yet"), {AFilename}));
}
