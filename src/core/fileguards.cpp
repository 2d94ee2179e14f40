/*
 * Helpers for writing files: comparing and quoting file names, turning errno or a device error
 * into text, pushing written data to disk, and writing a buffer in full. TSyncBehind lets a writer
 * sync data in the background while it keeps writing. On Linux, Step hands at most one fdatasync
 * at a time to a worker thread. Finish waits for that sync and reports the first failure, and the
 * destructor stops and joins the thread.
 */
#include "fileguards.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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
    // Only the folder is resolved, so a file not yet created in an existing folder still compares
    // by its canonical folder. When the folder does not resolve either, the cleaned absolute path
    // is used.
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
    // On Unix, two existing names are the same file when device and inode match, which also covers
    // hard links. If either stat fails, the name comparisons below are used instead.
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
    // Directories, devices and pipes count as special; a missing file does not.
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
        // Printable ASCII is kept, and every other byte is written as \x with two hex digits, so
        // the byte 0xE9 shows as "\xe9".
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
    // errno is saved before errorString is called, in case that call changes it. Qt's generic
    // "Unknown error" text gives way to the saved system error.
    const int systemError = errno;
    const QString text = ADevice.errorString();
    if (!text.isEmpty() && text != QLatin1String("Unknown error"))
        return text;
    return systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : text;
}

bool SyncToDisk(QFileDevice &AFile)
{
    // errno is cleared so that a failure reported afterwards comes from this call. Qt's buffer is
    // flushed before the handle's data is synced. On platforms other than Unix and Windows, this
    // only flushes.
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

struct TSyncBehind::TState {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Busy = false;  // a sync is under way
    bool Stop = false;  // the owner goes
    int Error = 0;      // the errno of the first failed sync
    int Handle = -1;    // what the next sync is for
    std::thread Worker; // started with the first sync
};

TSyncBehind::TSyncBehind(QFileDevice &AFile) : FFile(AFile), FState(std::make_unique<TState>()) {}

TSyncBehind::~TSyncBehind()
{
    {
        const std::lock_guard guard(FState->Lock);
        FState->Stop = true;
    }
    FState->Changed.notify_all();
    if (FState->Worker.joinable())
        FState->Worker.join();
}

void TSyncBehind::Step()
{
#ifdef Q_OS_LINUX
    // sync_file_range starts writeback without waiting for it; the blocking fdatasync is left to
    // the worker.
    if (!FFile.flush() || FFile.handle() < 0)
        return;
    ::sync_file_range(FFile.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    TState &state = *FState;
    {
        const std::lock_guard guard(state.Lock);
        // While a sync is running, or once the owner is going away, this step hands nothing over.
        if (state.Busy || state.Stop)
            return;
        state.Busy = true;
        state.Handle = FFile.handle();
    }
    // The worker starts with the first step and runs until Stop. It leaves only when no sync is
    // pending, so a sync requested before destruction still runs.
    if (!state.Worker.joinable())
        state.Worker = std::thread([&state] {
            std::unique_lock guard(state.Lock);
            while (true) {
                state.Changed.wait(guard, [&state] { return state.Busy || state.Stop; });
                if (!state.Busy)
                    return;
                const int handle = state.Handle;
                guard.unlock();
                // The lock is released during fdatasync so Step and Finish can go on. Only the
                // errno of the first failure is kept.
                const int error = ::fdatasync(handle) == 0 ? 0 : errno;
                guard.lock();
                if (error != 0 && state.Error == 0)
                    state.Error = error;
                state.Busy = false;
                state.Changed.notify_all();
            }
        });
    state.Changed.notify_all();
#else
    Q_UNUSED(FFile);
#endif
}

bool TSyncBehind::Finish(QString *AReason)
{
    std::unique_lock guard(FState->Lock);
    // Waits for any running sync, and returns at once off Linux, where nothing is ever busy. The
    // worker keeps running after Finish.
    FState->Changed.wait(guard, [this] { return !FState->Busy; });
    if (FState->Error == 0)
        return true;
    if (AReason)
        *AReason = QString::fromLocal8Bit(std::strerror(FState->Error));
    return false;
}

bool WriteAll(QIODevice &ADevice, const char *AData, qint64 ASize, QString *AReason)
{
    int shortWrites = 0;
    while (ASize > 0) {
        errno = 0;
        const qint64 written = ADevice.write(AData, ASize);
        // One short write is retried from where it stopped; a second short write, or a write of
        // nothing, fails. Writing 100 bytes as 60 and then 40 succeeds, but 60 and then 30 fails.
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
