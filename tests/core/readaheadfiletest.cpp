/*
 * Tests TReadAheadFile, a block-buffered file reader that is opened only through its own Open().
 * The tests check that read(), seek(), pos() and the pointer-returning View() give the file's
 * bytes for reads that cross block borders, run past the end or exceed a block. They check that
 * small files and their tails read back whole, and that Open() sorts a name into opened, missing,
 * not-a-file or failed. Each case writes a position-dependent byte pattern into a temporary
 * directory and compares against it.
 */
#include <gtest/gtest.h>

#include "core/readaheadfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns the written path, or an empty QString when the file cannot be opened or the write comes
// up short, so the caller's Open() assertion fails instead of reading a partial file.
QString write(const QTemporaryDir &ADir, const QString &AName, const QByteArray &AData)
{
    const QString path = ADir.filePath(AName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(AData) != AData.size())
        return {};
    return path;
}

// Each byte depends on its index, so a read taken from the wrong offset shows up as a mismatch.
// For example, i = 1 gives 7919 >> 3 = 989, which char truncates to 221.
QByteArray pattern(qsizetype ASize)
{
    QByteArray data(ASize, '\0');
    for (qsizetype i = 0; i < ASize; ++i)
        data[i] = char((i * 7919) >> 3);
    return data;
}
} // namespace

TEST(ReadAheadFile, ReadsAndViewsGiveTheFileBytes)
{
    QTemporaryDir dir;
    const QByteArray data = pattern(700 * 1024);
    // The file is 716800 bytes; with 262144-byte blocks it spans three blocks, and the last one
    // holds 716800 - 524288 = 192512 bytes.
    TReadAheadFile reader(256 * 1024);
    ASSERT_EQ(reader.Open(write(dir, QStringLiteral("bytes.bin"), data)), TReadAheadFile::orOpened);
    EXPECT_EQ(reader.size(), data.size());
    // Reads that cross block borders, seeks back and forth, reads of more than
    // a block, near the end and over it.
    const struct {
        qint64 at, count;
    } reads[] = {{0, 4},      {262140, 10}, {262139, 1}, {100, 600000}, {524287, 2},
                 {716796, 8}, {716800, 4},  {5, 4},      {716000, 100}, {400000, 300000}};
    // read() is compared with data.mid(), which clips at the end. So {716796, 8} yields 4 bytes
    // and leaves pos() at 716800, and {716800, 4} yields nothing.
    for (const auto &r : reads) {
        ASSERT_TRUE(reader.seek(r.at));
        EXPECT_EQ(reader.read(r.count), data.mid(r.at, r.count)) << r.at;
        EXPECT_EQ(reader.pos(), std::min<qint64>(r.at + r.count, data.size()));
        const char *view = reader.View(r.at, r.count);
        // View() returns bytes only when the whole range lies inside the file and is no longer
        // than 256 KiB, even across a border as in {262140, 10}. {100, 600000} and {716796, 8}
        // must give nullptr.
        if (r.count <= 256 * 1024 && r.at + r.count <= data.size())
            EXPECT_EQ(QByteArray(view, r.count), data.mid(r.at, r.count)) << r.at;
        else
            EXPECT_EQ(view, nullptr) << r.at;
    }
    // The last read ends at 700000, short of 716800, so the reader is not at its end.
    EXPECT_FALSE(reader.atEnd());
    reader.close();
    EXPECT_FALSE(reader.isOpen());
    // After close() there is nothing to view, even for a range that was valid before.
    EXPECT_EQ(reader.View(0, 4), nullptr);
}

TEST(ReadAheadFile, SmallFilesAndTheirTails)
{
    QTemporaryDir dir;
    // Whole, just beyond that (head block and tail), and longer than two
    // blocks, where reads from the end walk backwards.
    for (const qsizetype size : {0, 1, 100, 4096 + 1024, 4096 + 1025, 4096 * 2, 4096 * 2 + 1, 50000}) {
        const QByteArray data = pattern(size);
        TReadAheadFile reader(4096);
        ASSERT_EQ(reader.Open(write(dir, QStringLiteral("f%1").arg(size), data)), TReadAheadFile::orOpened);
        EXPECT_EQ(reader.readAll(), data) << size;
        // Offsets larger than the file are skipped. back = 32 reads exactly the last 32 bytes; the
        // larger ones land in earlier blocks.
        for (qint64 back : {32, 128, 160, 1024, 1025, 3000, 5000, 6000}) {
            if (back > size)
                continue;
            ASSERT_TRUE(reader.seek(size - back));
            EXPECT_EQ(reader.read(32), data.mid(size - back, 32)) << size << " " << back;
        }
    }
}

TEST(ReadAheadFile, OpenTellsWhatTheNameIs)
{
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("plain.mp3"), QByteArray("ID3"));
    TReadAheadFile reader;
    ASSERT_EQ(reader.Open(file), TReadAheadFile::orOpened);
    EXPECT_EQ(reader.FileName(), file);
    // The comparison is in whole seconds since the epoch, so sub-second timestamp parts do not
    // matter.
    EXPECT_EQ(reader.LastModified(), QFileInfo(file).lastModified().toSecsSinceEpoch());
    EXPECT_FALSE(reader.open(QIODevice::ReadOnly)); // only Open() opens

    EXPECT_EQ(reader.Open(dir.filePath(QStringLiteral("missing.mp3"))), TReadAheadFile::orMissing);
    EXPECT_FALSE(reader.isOpen());
    // A path below a regular file counts as missing, not as failed.
    EXPECT_EQ(reader.Open(dir.filePath(QStringLiteral("plain.mp3/below"))), TReadAheadFile::orMissing);
    // A directory exists but is refused as not a file.
    EXPECT_EQ(reader.Open(dir.path()), TReadAheadFile::orNotAFile);
    // A FIFO without a writer is refused at once, not waited for.
    const QString fifo = dir.filePath(QStringLiteral("fifo.mp3"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(reader.Open(fifo), TReadAheadFile::orNotAFile);
    if (geteuid() != 0) { // root reads everything
        // Leaving only the owner's write bit removes read access, so the name exists and is a file
        // but cannot be opened, which gives orFailed.
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
        EXPECT_EQ(reader.Open(file), TReadAheadFile::orFailed);
    }
}
