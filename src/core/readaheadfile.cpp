/*
 * Serves a file from three memory blocks and replaces the least recently used one first. Open
 * makes the single status query, which fills the size and modification time. View and readData
 * look up a block with FindBlock, fall back to LoadBlock, and reach the file only through ReadAt.
 * close hands block memory to a per-thread spare list for the next file. A pointer returned by
 * View is invalid after the next load or close.
 */
#include "readaheadfile.h"

#include "prefetch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// The blocks of closed files, kept for the next file this thread reads: a
// fresh large allocation for every file would cost page faults every time.
constexpr size_t kSpareBlocks = 3;
// Because the list is thread_local, a block is only passed between files read on the same thread,
// so no lock is needed.
thread_local std::vector<QByteArray> t_spareBlocks;
} // namespace

// Block sizes below 4096 bytes are raised to 4096. With the default of 64 KiB, the tail is 16 KiB
// and files up to 80 KiB are read whole.
TReadAheadFile::TReadAheadFile(qint64 ABlockSize, QObject *AParent)
    : QIODevice(AParent), FBlockSize(std::max<qint64>(ABlockSize, 4096))
{
}

TReadAheadFile::~TReadAheadFile()
{
    close();
}

bool TReadAheadFile::open(OpenMode AMode)
{
    Q_UNUSED(AMode);
    return false;
}

TReadAheadFile::TOpenResult TReadAheadFile::Open(const QString &AFilename)
{
    // Reopening releases the previous file and its blocks first.
    close();
    FFileName = AFilename;
#ifdef Q_OS_UNIX
    // Without blocking: opening a FIFO for reading would wait for a writer.
    const int handle = ::open(QFile::encodeName(AFilename).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return QFileInfo::exists(AFilename) ? orFailed : orMissing;
    struct stat status {
    };
    // fstat is called on the open handle rather than the name, so the type, size and time describe
    // the file that was actually opened.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        return orNotAFile;
    }
    FHandle = handle;
    FSize = status.st_size;
    FLastModified = status.st_mtime;
#else
    const QFileInfo info(AFilename);
    if (!info.exists())
        return orMissing;
    if (!info.isFile())
        return orNotAFile;
    FFile = std::make_unique<QFile>(AFilename);
    if (!FFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        FFile.reset();
        return orFailed;
    }
    FSize = FFile->size();
    FLastModified = info.lastModified().toSecsSinceEpoch();
#endif
    // Only the QIODevice state is opened here, because the real handle was opened above; this
    // makes isOpen() and pos() work.
    QIODevice::open(ReadOnly | Unbuffered);
    return orOpened;
}

void TReadAheadFile::close()
{
    if (isOpen())
        QIODevice::close();
#ifdef Q_OS_UNIX
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
#endif
    FFile.reset();
    for (TBlock &block : FBlocks) {
        // Each thread keeps at most three spare blocks; any extra block is freed together with its
        // slot.
        if (block.Bytes.capacity() > 0 && t_spareBlocks.size() < kSpareBlocks) {
            block.Bytes.resize(0); // keeps the memory
            t_spareBlocks.push_back(std::move(block.Bytes));
        }
        // Resetting a slot sets LastUse to zero, so all slots count as equally old for the next
        // file.
        block = TBlock();
    }
    FSize = 0;
    FLastModified = 0;
}

qint64 TReadAheadFile::ReadAt(qint64 APos, char *AData, qint64 ACount)
{
    qint64 done = 0;
#ifdef Q_OS_UNIX
    while (done < ACount) {
        // pread takes the offset itself, so no file position is moved. A short read continues, an
        // interrupted call is retried, and zero means end of file.
        const ssize_t got = ::pread(FHandle, AData + done, size_t(ACount - done), off_t(APos + done));
        if (got < 0 && errno == EINTR)
            continue;
        // If an error follows some bytes, the bytes read so far are reported instead of -1.
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
#else
    if (!FFile || !FFile->seek(APos))
        return -1;
    done = FFile->read(AData, ACount);
#endif
    return done;
}

const TReadAheadFile::TBlock *TReadAheadFile::FindBlock(qint64 APos, qint64 ACount)
{
    for (TBlock &block : FBlocks)
        if (block.Contains(APos, ACount)) {
            // Each hit stamps a new use count, which makes the least recently used block the one
            // that gets replaced.
            block.LastUse = ++FUses;
            return &block;
        }
    return nullptr;
}

void TReadAheadFile::Prefetch(qint64 APos) const
{
    for (const TBlock &block : FBlocks)
        if (block.Contains(APos, 1)) {
            PrefetchForRead(block.Bytes.constData() + (APos - block.Start));
            return;
        }
}

const TReadAheadFile::TBlock *TReadAheadFile::LoadBlock(qint64 APos)
{
    if (APos < 0 || APos >= FSize)
        return nullptr;
    // A small file whole; in its last bytes the short tail (trailing tags are
    // small, a larger one is fetched from where it starts); near the end the
    // last block; else a block from here on.
    qint64 start = APos;
    qint64 length = FBlockSize;
    if (FSize <= WholeFileLimit()) {
        start = 0;
        length = FSize;
    } else if (APos >= FSize - TailSize()) {
        start = FSize - TailSize();
        length = TailSize();
    } else if (APos + FBlockSize > FSize) {
        start = FSize - FBlockSize;
    }
    // The slot with the smallest LastUse is replaced. Unused slots have zero, so they fill first.
    TBlock &slot = *std::min_element(FBlocks.begin(), FBlocks.end(),
                                     [](const TBlock &A, const TBlock &B) { return A.LastUse < B.LastUse; });
    if (slot.Bytes.capacity() == 0 && !t_spareBlocks.empty()) {
        slot.Bytes = std::move(t_spareBlocks.back());
        t_spareBlocks.pop_back();
    }
    slot.Bytes.resize(length);
    const qint64 got = ReadAt(start, slot.Bytes.data(), length);
    // A short or failed read shrinks the block to the bytes actually read; an empty block gives
    // nullptr.
    slot.Bytes.resize(std::max<qint64>(got, 0));
    slot.Start = start;
    slot.LastUse = ++FUses;
    return slot.Bytes.isEmpty() ? nullptr : &slot;
}

const char *TReadAheadFile::View(qint64 APos, qint64 ACount)
{
    if (!isOpen() || APos < 0 || ACount < 0 || APos + ACount > FSize)
        return nullptr;
    const TBlock *block = FindBlock(APos, ACount);
    // A range larger than a block is loaded only when the whole file fits in one block, since
    // otherwise no block could hold it.
    if (!block && (ACount <= FBlockSize || FSize <= WholeFileLimit()))
        block = LoadBlock(APos);
    // This guards against a short read that left the block without the whole range.
    if (!block || !block->Contains(APos, ACount))
        return nullptr;
    return block->Bytes.constData() + (APos - block->Start);
}

qint64 TReadAheadFile::readData(char *AData, qint64 AMaxSize)
{
    const qint64 from = pos();
    const qint64 wanted = std::min(AMaxSize, FSize - from);
    qint64 done = 0;
    while (done < wanted) {
        const qint64 at = from + done;
        const qint64 left = wanted - done;
        const TBlock *block = FindBlock(at, 1);
        // The block cache is bypassed only on a miss with at least a full block still wanted; a
        // file small enough to read whole always goes through its block.
        if (!block && left >= FBlockSize && FSize > WholeFileLimit()) {
            // Large reads bypass the blocks.
            const qint64 got = ReadAt(at, AData + done, left);
            if (got > 0)
                done += got;
            // A direct read ends the call; a short count is returned as it is.
            break;
        }
        if (!block)
            block = LoadBlock(at);
        if (!block || !block->Contains(at, 1))
            break;
        // Copies up to the end of the block, and the loop continues at the next block. Example:
        // with a block at 0 holding 65536 bytes, a 100-byte read at 65500 copies 36 bytes, then
        // loads the block at 65536.
        const qint64 count = std::min(left, block->Start + block->Bytes.size() - at);
        std::memcpy(AData + done, block->Bytes.constData() + (at - block->Start), size_t(count));
        done += count;
    }
    return done;
}
