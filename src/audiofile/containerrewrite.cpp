/*
 * Shared helpers for rewriting a container file. They raise EVexaAudioFile with the filename, and
 * for writes also the format name, and copy byte ranges from one device to another.
 */
#include "containerrewrite.h"

#include "core/fileguards.h"
#include "core/format.h"
#include "vexaaudiofiletypes.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>

namespace {
// Each read copies at most 1 MiB, so a large audio range is never held in memory whole.
constexpr qint64 kCopyBlock = qint64(1) << 20;
}

void TContainerRewrite::FailRead(const QString &AReason) const
{
    throw EVexaAudioFile(Format(QStringLiteral("Cannot read file %s: %s"), {FFilename, AReason}));
}

void TContainerRewrite::FailWrite(const QString &AReason) const
{
    throw EVexaAudioFile(Format(QStringLiteral("Error writing %s file %s: %s"), {FFormat, FFilename, AReason}));
}

void TContainerRewrite::Write(QIODevice &ATarget, const QByteArray &ABytes) const
{
    QString reason;
    if (!FileGuards::WriteAll(ATarget, ABytes, &reason))
        FailWrite(reason);
}

void TContainerRewrite::CopyRange(QIODevice &ASource, QIODevice &ATarget, qint64 AFrom, qint64 ACount) const
{
    // There is no seek for an empty or negative range, which then copies nothing.
    if (ACount > 0 && !ASource.seek(AFrom))
        FailRead(FileGuards::DeviceErrorText(ASource));
    for (qint64 left = ACount; left > 0;) {
        const QByteArray block = ASource.read(std::min(left, kCopyBlock));
        // An empty block before the count is reached means end of file or a read error. Both fail
        // instead of looping forever.
        if (block.isEmpty())
            FailRead(FileGuards::DeviceErrorText(ASource));
        Write(ATarget, block);
        // Short reads are fine, since the loop goes on with whatever is left.
        left -= block.size();
    }
}
