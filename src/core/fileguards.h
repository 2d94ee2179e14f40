#pragma once
// Checks on file names and files that guard the user's files: the same file
// under two names, names the system cannot represent, files that are not
// plain files, and the reason a write failed.
#include <QByteArray>
#include <QString>

#include <memory>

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
// Puts a long file being written on the disk piece by piece while it is
// written, so that the sync before it replaces the chosen name (the commit of
// a QSaveFile) waits only for the last piece instead of the whole file.
// Step() sets the disk writing what was written so far and, when no sync is
// under way, starts one on a thread of its own; the writer never waits for it.
// A failed sync is kept: the file must not be committed then, as the
// system tells a write error to only one sync. Does nothing where the system
// has no such calls.
class TSyncBehind
{
public:
    explicit TSyncBehind(QFileDevice &AFile);
    ~TSyncBehind(); // waits for a sync under way
    TSyncBehind(const TSyncBehind &) = delete;
    TSyncBehind &operator=(const TSyncBehind &) = delete;

    void Step();
    // Waits for a sync under way; false with AReason when one failed.
    bool Finish(QString *AReason = nullptr);

private:
    struct TState;
    QFileDevice &FFile;
    std::unique_ptr<TState> FState;
};
// The device's error text, or the system's when the device has none to tell.
QString DeviceErrorText(const QIODevice &ADevice);

} // namespace FileGuards
