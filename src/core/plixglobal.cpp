#include "plixglobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
TPlixGlobal *g_instance = nullptr;

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

#ifdef Q_OS_UNIX
// A folder we can trust: a real directory (no link), ours, closed to others.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st{};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}
#endif

QString makeTempFolder()
{
    const QString base = QDir::tempPath();
#ifdef Q_OS_UNIX
    const QString wanted = base + QStringLiteral("/nimbal-%1").arg(geteuid());
    const QByteArray native = QFile::encodeName(wanted);
    if (mkdir(native.constData(), 0700) == 0 || isPrivateFolder(native))
        if (isPrivateFolder(native))
            return withSlash(wanted);
    // Someone else holds that name (or it is not safe): take a fresh private folder.
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/nimbal-XXXXXX"));
    if (mkdtemp(pattern.data()))
        return withSlash(QFile::decodeName(pattern));
    return withSlash(base);
#else
    const QString wanted = base + QStringLiteral("/Nimbal");
    QDir().mkpath(wanted);
    return withSlash(wanted);
#endif
}
} // namespace

TPlixGlobal *PlixGlobal()
{
    return g_instance;
}

TPlixGlobal::TPlixGlobal()
{
    g_instance = this;
}

TPlixGlobal::~TPlixGlobal()
{
    if (g_instance == this)
        g_instance = nullptr;
}

QString TPlixGlobal::GetProgramPath()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_LINUX
    if (dir.isEmpty())
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#endif
    return withSlash(dir);
}

QString TPlixGlobal::GetEncoderPaths()
{
    return GetProgramPath() + QStringLiteral("Encoders/");
}

QString TPlixGlobal::GetLanguagePath()
{
    return GetProgramPath() + QStringLiteral("Languages/");
}

QString TPlixGlobal::GetTempPath()
{
    static QMutex mutex;
    static QString cached;
    QMutexLocker lock(&mutex);
    // Made again when it vanished (temporary folders get cleaned).
    if (cached.isEmpty() || !QFileInfo(cached).isDir())
        cached = makeTempFolder();
    return cached;
}

QString TPlixGlobal::GetNewGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
