#include "vexaclasshelper.h"

#include "core/format.h"

#include <QFileInfo>

QString TVexaClassHelper::UpperExt(const QString &AFilename)
{
    const QString name = QFileInfo(AFilename).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool TVexaClassHelper::IsLosslessFile(const QString &AFilename)
{
    static const QStringList lossless = {
        QStringLiteral(".FLAC"), QStringLiteral(".FLA"), QStringLiteral(".APE"), QStringLiteral(".WV"),
        QStringLiteral(".WVC"), QStringLiteral(".WAV"), QStringLiteral(".WAVE")};
    return lossless.contains(UpperExt(AFilename));
}

QString TVexaClassHelper::GetUniqueFilename(const QString &AFilename)
{
    const QFileInfo info(AFilename);
    const QString folder = info.path() + QLatin1Char('/');
    const QString name = info.fileName();
    QString candidate = folder + QStringLiteral("Copy of ") + name;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder + Format(QStringLiteral("Copy (%d) of %s"), {n, name});
    return candidate;
}
