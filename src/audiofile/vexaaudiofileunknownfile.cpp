/*
 * Treats any stream as an existing file of unknown kind: version and profile read "N/A", audio
 * figures are zero, and the size is the stream's.
 */
#include "vexaaudiofileunknownfile.h"

#include <QIODevice>

void TVexaAudioFileUnknownFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    TVexaAbstractFile::LoadFromStream(AStream, AFilename, AOffset);
    FExists = true;
    FVersion = QStringLiteral("N/A");
    FProfileName = QStringLiteral("N/A");
    FBitrate = 0;
    FDuration = 0;
    FSampleRate = 0;
    FChannels = 0;
    FBitsPerSample = 0;
    FFileSize = AStream.size();
}
