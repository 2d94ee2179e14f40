#pragma once
// Checks on file names and files that guard the user's files: the same file
// under two names, names the system cannot represent, files that are not
// plain files, and the reason a write failed.
#include <QByteArray>
#include <QString>

class QFileDevice;
class QIODevice;

namespace FileGuards {

// Whether two names lead to the same file: device and inode when both exist
// (symbolic links, folders reached through links and hard links included),
// else the canonical folder and the name.
bool IsSameFile(const QString &AFirst, const QString &ASecond);

// A name exists and is something other than a plain file (a folder, FIFO,
// device or socket): reading it may block or never end.
bool IsSpecialFile(const QString &AFilename);

// Whether the bytes of a file name given by the system (an argument, a
// folder entry) come back unchanged through a QString. Names that are not
// valid in the system's encoding do not; such a name must be refused rather
// than opened or written under another name.
bool IsFaithfulName(const QByteArray &ANativeName);
// The bytes of a name for a message: printable ASCII as it is, every other
// byte of an invalid name as \xNN.
QString QuotedNativeName(const QByteArray &ANativeName);

// The system's text for the last failed call ("No space left on device").
QString LastSystemError();

// Writes every byte or gives the reason it could not. A file device may take
// only part of a block on a full disk without calling it an error; writing
// the rest then brings out the system's reason instead of "Unknown error".
bool WriteAll(QIODevice &ADevice, const char *AData, qint64 ASize, QString *AReason = nullptr);
inline bool WriteAll(QIODevice &ADevice, const QByteArray &ABytes, QString *AReason = nullptr)
{
    return WriteAll(ADevice, ABytes.constData(), ABytes.size(), AReason);
}
// Puts what was written to the file on the disk (its data, and its size when
// that changed); false with the system's error when that fails.
bool SyncToDisk(QFileDevice &AFile);
// Starts putting what was written to the file so far on the disk, without
// waiting for it: a later SyncToDisk, or the commit of a QSaveFile, then has
// little left to wait for. Does nothing where the system has no such call.
void StartWriteBack(QFileDevice &AFile);
// The device's error text, or the system's when the device has none to tell.
QString DeviceErrorText(const QIODevice &ADevice);

} // namespace FileGuards
