/*
 * Provides the shared base behaviour of the properties readers. LoadFromStream records the file
 * name and modification time, LoadOwnTag empties the tag, ResetCommonProperties clears the audio
 * properties, and RoundedUnits turns a measured value into a clamped whole number.
 */
#include "vexaabstractfile.h"

#include "core/format.h"
#include "core/readaheadfile.h"
#include "vexaabstracttagclass.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

void TVexaAbstractFile::LoadFromStream(QIODevice &AStream, const QString &AFilename, qint64 AOffset)
{
    // The base records no properties, so the start of the audio does not matter here.
    Q_UNUSED(AOffset);
    FFileName = AFilename;
    // The file the facade opened knows its time already.
    if (const auto *file = qobject_cast<const TReadAheadFile *>(&AStream); file && file->FileName() == AFilename) {
        FFileTime = static_cast<quint32>(file->LastModified());
        return;
    }
    const QFileInfo info(AFilename);
    // A file that cannot be found gives time 0.
    FFileTime = info.exists() ? static_cast<quint32>(info.lastModified().toSecsSinceEpoch()) : 0;
}

void TVexaAbstractFile::LoadOwnTag(TVexaAbstractTagClass &ATag, QIODevice &AStream)
{
    Q_UNUSED(AStream);
    ATag.Clear();
}

void TVexaAbstractFile::ResetCommonProperties()
{
    FExists = false;
    FVersion.clear();
    FProfileName.clear();
    FBitrate = 0;
    FDuration = 0;
    FSampleRate = 0;
    FFileSize = 0;
    FChannels = 0;
    FBitsPerSample = 0;
}

quint32 TVexaAbstractFile::RoundedUnits(double AValue)
{
    // The value is capped before rounding so that the qint64 conversion cannot overflow: 2.5 gives
    // 2, 3.5 gives 4, -1 gives 0, and 5e9 gives 4294967295.
    return AValue <= 0 ? 0 : quint32(std::min<qint64>(RoundHalfEven(std::min(AValue, 4294967295.0)), 4294967295));
}
