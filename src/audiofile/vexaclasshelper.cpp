/*
 * File-name helpers that judge a file's type from its upper-cased extension alone, choose a free
 * "Copy of" name beside an existing file, and format durations and byte sizes as text. Every type
 * test goes through UpperExt, so the folder part and the letter case never matter.
 */
#include "vexaclasshelper.h"

#include "core/format.h"

#include <QFileInfo>

QString TVexaClassHelper::UpperExt(const QString &AFilename)
{
    const QString name = QFileInfo(AFilename).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot of the name counts: "a.tar.gz" gives ".GZ", ".hidden" gives ".HIDDEN", and
    // "README" gives an empty text.
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool TVexaClassHelper::IsLosslessFile(const QString &AFilename)
{
    static const QStringList lossless = {QStringLiteral(".FLAC"), QStringLiteral(".FLA"), QStringLiteral(".APE"),
                                         QStringLiteral(".WV"),   QStringLiteral(".WVC"), QStringLiteral(".WAV"),
                                         QStringLiteral(".WAVE")};
    return lossless.contains(UpperExt(AFilename));
}

QString TVexaClassHelper::GetUniqueFilename(const QString &AFilename)
{
    const QFileInfo info(AFilename);
    const QString folder = info.path() + QLatin1Char('/');
    const QString name = info.fileName();
    QString candidate = folder + QStringLiteral("Copy of ") + name;
    // If "Copy of x.mp3" and "Copy (1) of x.mp3" both exist, the loop ends on "Copy (2) of x.mp3".
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + Format(QStringLiteral("Copy (%d) of %s"), {n, name});
    return candidate;
}

namespace {
bool extIn(const QString &AFilename, std::initializer_list<const char *> AExts)
{
    const QString ext = TVexaClassHelper::UpperExt(AFilename);
    for (const char *e : AExts)
        if (ext == QLatin1String(e))
            return true;
    return false;
}
} // namespace

bool TVexaClassHelper::IsMPEGFile(const QString &AFilename)
{
    return extIn(AFilename, {".MP3", ".MP2"});
}
bool TVexaClassHelper::IsMP4File(const QString &AFilename)
{
    return extIn(AFilename, {".M4A", ".M4P", ".MP4", ".M4B"});
}
bool TVexaClassHelper::IsFLACFile(const QString &AFilename)
{
    return extIn(AFilename, {".FLAC", ".FLA"});
}
bool TVexaClassHelper::IsMusepackFile(const QString &AFilename)
{
    return extIn(AFilename, {".MPC", ".MP+"});
}
bool TVexaClassHelper::IsWMAFile(const QString &AFilename)
{
    return extIn(AFilename, {".WMA"});
}
bool TVexaClassHelper::IsAPEFile(const QString &AFilename)
{
    return extIn(AFilename, {".APE"});
}
bool TVexaClassHelper::IsWavPackFile(const QString &AFilename)
{
    return extIn(AFilename, {".WV", ".WVC"});
}

QString TVexaClassHelper::GetTimeText(qint64 ASeconds)
{
    const qint64 s = qMax<qint64>(0, ASeconds);
    // Minutes are not wrapped: 3725 s splits into 62 minutes and 5 seconds.
    return Format(QStringLiteral("%.2d:%.2d"), {s / 60, s % 60});
}

QString TVexaClassHelper::GetLongTimeText(qint64 ASeconds)
{
    const qint64 s = qMax<qint64>(0, ASeconds);
    return Format(QStringLiteral("%.2d:%.2d:%.2d"), {s / 3600, s / 60 % 60, s % 60});
}

QString TVexaClassHelper::GetSizeText(qint64 ABytes)
{
    // The test uses whole mebibytes after integer division. So 1073741824 bytes (1024 MB) still
    // takes the MB branch, and 1025 MB takes the GB branch.
    if (ABytes / 1024 / 1024 < 1025)
        return Format(QStringLiteral("%f MB"), {double(ABytes) / 1024 / 1024});
    return Format(QStringLiteral("%f GB"), {double(ABytes) / 1024 / 1024 / 1024});
}
