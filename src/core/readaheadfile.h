#pragma once
// A plain file opened once for reading and served from a few blocks kept in
// memory, so that a parser's many small reads and seeks cost no system call
// once their block is there. A file of up to a block and a quarter is read
// whole with one call; a read in the last quarter block fetches just that tail
// (where the trailing tags are), a read near the end the file's last block, so
// that a parser walking back from the end stays inside it; reads of a block or
// more go straight into the caller's buffer. The size, the kind of file and
// its modification time come from the one status query made when opening.
#include <QIODevice>
#include <QString>

#include <array>
#include <memory>

class QFile;

class TReadAheadFile : public QIODevice
{
    Q_OBJECT
public:
    enum TOpenResult { orOpened, orMissing, orNotAFile, orFailed };
    static constexpr qint64 kDefaultBlockSize = 64 * 1024;

    explicit TReadAheadFile(qint64 ABlockSize = kDefaultBlockSize, QObject *AParent = nullptr);
    ~TReadAheadFile() override;

    // Opens a plain file for reading. A name that does not exist gives
    // orMissing; a folder, FIFO, device or socket gives orNotAFile without
    // waiting for a writer; a file that cannot be opened gives orFailed.
    TOpenResult Open(const QString &AFilename);
    // Refuses every mode: use Open().
    bool open(OpenMode AMode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    // The last modification, in whole seconds since the epoch.
    qint64 LastModified() const { return FLastModified; }
    QString FileName() const { return FFileName; }

    // ACount bytes at APos as they lie in memory, without a copy; valid until
    // the next read or view. nullptr when the range does not lie wholly inside
    // the file or is larger than a block. Leaves the position alone.
    const char *View(qint64 APos, qint64 ACount);
    // Asks the processor to fetch the byte at APos into its cache when a
    // block holds it, so that a read of it soon need not wait on memory.
    void Prefetch(qint64 APos) const;

protected:
    qint64 readData(char *AData, qint64 AMaxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // The short read at the end of the file, and the largest file read whole.
    qint64 TailSize() const { return FBlockSize / 4; }
    qint64 WholeFileLimit() const { return FBlockSize + TailSize(); }

    struct TBlock {
        qint64 Start = 0;
        QByteArray Bytes;
        quint64 LastUse = 0;
        bool Contains(qint64 APos, qint64 ACount) const
        {
            return !Bytes.isEmpty() && APos >= Start && APos + ACount <= Start + Bytes.size();
        }
    };

    // Reads ACount bytes at APos from the file; the count read, -1 on an error.
    qint64 ReadAt(qint64 APos, char *AData, qint64 ACount);
    // The block in memory that holds the range, else nullptr.
    const TBlock *FindBlock(qint64 APos, qint64 ACount);
    // Reads the block for APos in place of the least recently used one;
    // nullptr when nothing can be read there.
    const TBlock *LoadBlock(qint64 APos);

    qint64 FBlockSize;
    QString FFileName;
    int FHandle = -1;             // the file on POSIX systems
    std::unique_ptr<QFile> FFile; // the file elsewhere
    qint64 FSize = 0;
    qint64 FLastModified = 0;
    std::array<TBlock, 3> FBlocks;
    quint64 FUses = 0;
};
