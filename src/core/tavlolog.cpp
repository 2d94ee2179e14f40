/*
 * Keeps one journal file for the whole process in a static state that is built on first use,
 * behind one mutex. Every public method takes that mutex, so the journal can be opened, closed and
 * written from several threads. Open replaces any file already held, rotates an oversized journal,
 * and opens the new one for appending. WriteLogEvent drops an event while no file is held, or when
 * it is detailed-only and detailed logging is off. It flushes after each line, so a line reaches
 * the operating system before the call returns.
 */
#include "tavlolog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

namespace {

// Rotation threshold in bytes. The size is checked only when Open runs, so a journal can grow past
// it during one session.
constexpr qint64 kRotateSize = 1024 * 1024;

struct LogState {
    QMutex mutex;
    std::unique_ptr<QFile> file;
    bool detailed = false;
};

LogState &state()
{
    // A function-local static is built on first use, so a call made during the static
    // initialization of another unit still finds a constructed mutex.
    static LogState s;
    return s;
}

const char *levelName(TLogEventLevel ALevel)
{
    switch (ALevel) {
    case TLogEventLevel::lelWarning:
        return "WARNING";
    case TLogEventLevel::lelError:
        return "ERROR";
    case TLogEventLevel::lelInformation:
        break;
    }
    return "INFO";
}

} // namespace

bool TTavloLog::Open(const QString &AFolder)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    // Drops the file held so far before the rotation step, so reopening the same folder never
    // renames the file that is being written.
    s.file.reset();
    QString folder = AFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QDir().mkpath(folder);
    const QString name = folder + QStringLiteral("tavlo-log.log");
    const QFileInfo info(name);
    // Example: a journal of 1,048,577 bytes is renamed, while one of exactly 1,048,576 bytes is
    // kept and appended to.
    if (info.isFile() && info.size() > kRotateSize) {
        const QString old = folder + QStringLiteral("tavlo-log.old.log");
        // QFile::rename does not overwrite an existing target, so any previous old journal is
        // removed first.
        QFile::remove(old);
        QFile::rename(name, old);
    }
    auto file = std::make_unique<QFile>(name);
    // On failure s.file stays empty after the reset above, so later events are dropped and IsOpen
    // reports false.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    s.file = std::move(file);
    return true;
}

void TTavloLog::Close()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.file.reset();
}

bool TTavloLog::IsOpen()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.file != nullptr;
}

QString TTavloLog::Filename()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.file ? s.file->fileName() : QString();
}

void TTavloLog::SetDetailedLogging(bool AOn)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    s.detailed = AOn;
}

bool TTavloLog::DetailedLogging()
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.detailed;
}

void TTavloLog::WriteLogEvent(const QString &AText, TLogEventLevel ALevel, bool ADetailedOnly)
{
    LogState &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.file || (ADetailedOnly && !s.detailed))
        return;
    QString text = AText;
    // Example: "a\tb\nc" is written as "a b c"; DEL (127) is replaced as well.
    for (QChar &c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() +
                            ' ' + levelName(ALevel) + ' ' + text.toUtf8() + '\n';
    s.file->write(line);
    s.file->flush();
}
