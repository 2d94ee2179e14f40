#include "fileguards.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace FileGuards {

namespace {
QString canonicalName(const QString &AFilename)
{
    const QFileInfo info(AFilename);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}
} // namespace

bool IsSameFile(const QString &AFirst, const QString &ASecond)
{
#ifdef Q_OS_UNIX
    struct stat first {
    };
    struct stat second {
    };
    if (stat(QFile::encodeName(AFirst).constData(), &first) == 0 &&
        stat(QFile::encodeName(ASecond).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#endif
    const QFileInfo a(AFirst);
    const QFileInfo b(ASecond);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return canonicalName(AFirst) == canonicalName(ASecond);
}

bool IsSpecialFile(const QString &AFilename)
{
    const QFileInfo info(AFilename);
    return info.exists() && !info.isFile();
}

bool IsFaithfulName(const QByteArray &ANativeName)
{
    return QFile::encodeName(QFile::decodeName(ANativeName)) == ANativeName;
}

QString QuotedNativeName(const QByteArray &ANativeName)
{
    if (IsFaithfulName(ANativeName))
        return QFile::decodeName(ANativeName);
    QString text;
    for (const char c : ANativeName) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

QString LastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString DeviceErrorText(const QIODevice &ADevice)
{
    const int systemError = errno;
    const QString text = ADevice.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    return systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : text;
}

bool SyncToDisk(QFileDevice &AFile)
{
    errno = 0;
    if (!AFile.flush() || AFile.handle() < 0)
        return false;
#if defined(Q_OS_WIN)
    return ::_commit(AFile.handle()) == 0;
#elif defined(Q_OS_DARWIN)
    return ::fsync(AFile.handle()) == 0;
#elif defined(Q_OS_UNIX)
    return ::fdatasync(AFile.handle()) == 0;
#else
    return true;
#endif
}

void StartWriteBack(QFileDevice &AFile)
{
#ifdef Q_OS_LINUX
    if (AFile.flush() && AFile.handle() >= 0)
        ::sync_file_range(AFile.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(AFile);
#endif
}

bool WriteAll(QIODevice &ADevice, const char *AData, qint64 ASize, QString *AReason)
{
    int shortWrites = 0;
    while (ASize > 0) {
        errno = 0;
        const qint64 written = ADevice.write(AData, ASize);
        if (written <= 0 || (written < ASize && ++shortWrites > 1)) {
            if (AReason)
                *AReason = DeviceErrorText(ADevice);
            return false;
        }
        AData += written;
        ASize -= written;
    }
    return true;
}

} // namespace FileGuards
