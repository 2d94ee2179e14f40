// What nimbal does with bad input and failing disks: it never reports a
// failure as success, never replaces or damages a file it was not asked to
// write, and leaves no working files behind.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// A small tmpfs of its own, to fill a disk or forbid writing (root only).
class ScratchMount
{
public:
    ScratchMount(const QString &APath, const char *AOptions) : FPath(APath)
    {
        QDir().mkpath(APath);
        FMounted = ::mount("tmpfs", QFile::encodeName(APath).constData(), "tmpfs", 0, AOptions) == 0;
    }
    ~ScratchMount()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    bool Mounted() const { return FMounted; }

private:
    QString FPath;
    bool FMounted = false;
};

class CliFaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Settings, logs and the private temporary folder of every run stay here.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        QDir().mkpath(dir.filePath("tmp"));
        qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
        for (int i = 0; i < 2; ++i) {
            pcm[i] = tonePcm(44100, 2, 0.5, i);
            ASSERT_TRUE(writeWav(path(QStringLiteral("t%1.wav").arg(i)), pcm[i], 44100, 2));
        }
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QString path(const QString &n) const { return dir.filePath(n); }
    QString program() const { return binDir() + "/nimbal"; }
    ToolResult nimbal(const QStringList &args, int timeoutMs = 120000) const
    {
        return run(program(), args, timeoutMs, dir.path());
    }
    static QByteArray readAll(const QString &AFile)
    {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeFileBytes(const QString &AFile, const QByteArray &ABytes)
    {
        QFile f(AFile);
        return f.open(QIODevice::WriteOnly) && f.write(ABytes) == ABytes.size();
    }
    // What the runs left in the private temporary folder (below nimbal-<uid>).
    QStringList workingFiles() const
    {
        QStringList left;
        const QDir tmp(path("tmp"));
        for (const QString &sub : tmp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDirIterator it(tmp.filePath(sub), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                left << QDir(tmp.filePath(sub)).relativeFilePath(it.next());
        }
        return left;
    }

    QTemporaryDir dir;
    QByteArray pcm[2];
};

// Sources that open but decode to nothing fail like unreadable ones; when no
// source gave audio, nothing is written and an existing output stays.
TEST_F(CliFaultsTest, SourcesWithoutAudioAreFailures)
{
    ASSERT_TRUE(writeWav(path("empty.wav"), {}, 44100, 2));
    ASSERT_TRUE(writeWav(path("empty8k.wav"), {}, 8000, 1));
    const QByteArray good = readAll(path("t0.wav"));
    ASSERT_TRUE(QFile::copy(path("t0.wav"), path("out.wav")));

    ToolResult r = nimbal({"join", "-o", "out.wav", "empty.wav", "empty8k.wav"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_EQ(r.err.count("The file contains no audio."), 2) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains("Joined"));
    EXPECT_EQ(readAll(path("out.wav")), good);

    // An empty first source does not set the result's format: the tone does.
    r = nimbal({"join", "-o", "one.wav", "empty8k.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Joined 1 of 2 files")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("The file contains no audio. File: " + path("empty8k.wav").toUtf8()));
    int rate = 0, channels = 0;
    EXPECT_EQ(readWavPcm(path("one.wav"), &rate, &channels), pcm[1]);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);

    // The same through an encoder process.
    if (haveTool("lame")) {
        r = nimbal({"join", "-o", "x.mp3", "empty.wav", "empty.wav"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(QFile::exists(path("x.mp3")));
    }
    EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
}

// The output is compared with the inputs as files, not as path texts.
TEST_F(CliFaultsTest, AnOutputThatIsAnInputIsRefused)
{
    const QByteArray original = readAll(path("t0.wav"));
    ASSERT_TRUE(QFile::link(path("t0.wav"), path("link.wav")));
    ASSERT_TRUE(QFile::link(dir.path(), path("d")));
    ASSERT_EQ(::link(QFile::encodeName(path("t0.wav")).constData(), QFile::encodeName(path("hard.wav")).constData()),
              0);
    for (const char *output : {"link.wav", "d/t0.wav", "hard.wav", "./t0.wav"}) {
        SCOPED_TRACE(output);
        const ToolResult r = nimbal({"join", "-o", output, "t0.wav", "t1.wav"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("is one of the files to join")) << r.err.toStdString();
        EXPECT_EQ(readAll(path("t0.wav")), original);
    }
}

// A FIFO, a folder or a device as input is refused at once by every command
// (reading a FIFO would block for ever).
TEST_F(CliFaultsTest, FilesThatAreNotPlainFilesAreRefused)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.mp3")).constData(), 0600), 0);
    const struct {
        QStringList args;
        int status;
        const char *says;
    } cases[] = {
        {{"join", "-o", "o.wav", "t0.wav", "fifo.mp3"}, 2, "Not a regular file"},
        {{"join", "-o", "o.wav", "t0.wav", "/dev/zero"}, 2, "Not a regular file"},
        {{"info", "fifo.mp3"}, 2, "Not a regular file"},
        {{"info", "--json", "t0.wav", "fifo.mp3"}, 1, "Not a regular file"},
        {{"tag", "--title", "T", "fifo.mp3"}, 2, "Not a regular file"},
        {{"analyse", "fifo.mp3"}, 2, "Not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = nimbal(c.args, 30000);
        EXPECT_EQ(r.exitCode, c.status) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("o.wav")));
}

// A name that is not valid UTF-8 cannot pass through unchanged: it is refused
// with its bytes shown, never read or written under another name.
TEST_F(CliFaultsTest, NamesNotValidInTheSystemEncodingAreRefused)
{
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.wav";
    ASSERT_TRUE(QFile::copy(path("t0.wav"), path("source.wav")));
    ASSERT_EQ(::symlink("source.wav", latin1.constData()), 0); // an input of that name exists
    for (const char *script : {"exec \"$0\" join -o \"$(printf 'out\\351.wav')\" t0.wav t1.wav",
                               "exec \"$0\" join -o out.wav t0.wav \"$(printf 'caf\\351.wav')\"",
                               "exec \"$0\" info \"$(printf 'caf\\351.wav')\""}) {
        SCOPED_TRACE(script);
        const ToolResult r = run("/bin/sh", {"-c", script, program()}, 60000, dir.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("\\xe9.wav\" is not valid in the system's encoding")) << r.err.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList({"out*"}).size(), 0);
    ::unlink(latin1.constData()); // a name the temporary folder's clean-up cannot see
}

// A full disk is reported with the system's reason, and a tag write that
// could not be done is never called a success.
TEST_F(CliFaultsTest, FullDisksAreReportedWithTheirReason)
{
    ScratchMount tiny(path("tiny"), "size=64k");
    ScratchMount small(path("small"), "size=1m");
    if (!tiny.Mounted() || !small.Mounted())
        GTEST_SKIP() << "mounting a scratch file system needs root";
    ASSERT_TRUE(writeWav(path("small/old.wav"), pcm[0], 44100, 2));
    const QByteArray old = readAll(path("small/old.wav"));

    // The result does not fit: nothing written, and why.
    ToolResult r = nimbal({"join", "-o", "tiny/out.wav", "t0.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("No space left on device")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Unknown error")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("tiny/out.wav")));

    if (!haveTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    // The result fits, rewriting it with tags would not.
    r = nimbal({"join", "--title", "T", "-o", "small/out.mp3", "t0.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Joined 2 of 2 files"));
    EXPECT_FALSE(r.out.contains("Tags written")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Not enough free space")) << r.err.toStdString();
    const QByteArray joined = readAll(path("small/out.mp3"));
    EXPECT_FALSE(joined.isEmpty());

    r = nimbal({"tag", "--title", "T", "small/out.mp3"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("Not enough free space")) << r.err.toStdString();
    EXPECT_EQ(readAll(path("small/out.mp3")), joined);
    EXPECT_EQ(readAll(path("small/old.wav")), old);
    EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
}

// A folder that cannot take the result is found out before the encode.
TEST_F(CliFaultsTest, AnUnwritableOutputFolderIsRefusedFirst)
{
    ScratchMount readOnly(path("ro"), "ro,size=64k");
    if (!readOnly.Mounted())
        GTEST_SKIP() << "mounting a scratch file system needs root";
    const ToolResult r = nimbal({"join", "-o", "ro/out.wav", "t0.wav", "t1.wav"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("cannot be written to")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("[1/2]")) << "refused only after encoding";
}

// nimbal tag refuses a user's write-protected file (and leaves its protection
// alone), a file of someone else, and files that hold no MPEG audio.
TEST_F(CliFaultsTest, TagRefusesFilesItMayNotOrShouldNotWrite)
{
    if (!haveTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    ASSERT_EQ(run("lame", {"--silent", "-b", "128", path("t0.wav"), path("a.mp3")}).exitCode, 0);
    const QByteArray mp3 = readAll(path("a.mp3"));
    ASSERT_TRUE(QFile::copy(path("a.mp3"), path("ro.mp3")));
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro.mp3")).constData(), 0444), 0);
    ASSERT_TRUE(writeFileBytes(path("text.mp3"), "just some text\n"));
    ASSERT_TRUE(writeFileBytes(path("zero.mp3"), {}));

    const struct {
        const char *file;
        const char *says;
    } cases[] = {
        {"ro.mp3", "is write-protected"},
        {"text.mp3", "no audio of its type"},
        {"zero.mp3", "no audio of its type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray before = readAll(path(c.file));
        const ToolResult r = nimbal({"tag", "--title", "T", c.file});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(readAll(path(c.file)), before);
    }
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("ro.mp3")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();

    // Someone else's file in a folder we may write to: renaming a new file
    // over it would replace it, so it is refused like a protected one.
    if (::geteuid() != 0 || !haveTool("setpriv"))
        GTEST_SKIP() << "running as another user needs root and setpriv";
    const QString shared = path("shared");
    QDir().mkpath(shared);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QFile::copy(path("a.mp3"), shared + "/theirs.mp3"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared + "/theirs.mp3").constData(), 0644), 0);
    const ToolResult r = run("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "env",
                                         "XDG_DATA_HOME=" + shared + "/data", "XDG_CONFIG_HOME=" + shared + "/data",
                                         "TMPDIR=" + shared, program(), "tag", "--title", "T", shared + "/theirs.mp3"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("is write-protected")) << r.err.toStdString();
    EXPECT_EQ(readAll(shared + "/theirs.mp3"), mp3);
}

// A join stopped by a signal ends cleanly (status 128 + signal, no output, no
// working files); what a killed run leaves goes with the next start.
TEST_F(CliFaultsTest, StoppedRunsLeaveNoWorkingFiles)
{
    if (!haveTool("lame"))
        GTEST_SKIP() << "lame is not installed";
    // Long enough to be caught in the middle.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writeWav(path(QStringLiteral("long%1.wav").arg(i)), tonePcm(44100, 2, 90, i), 44100, 2));
    ASSERT_TRUE(QFile::copy(path("t0.wav"), path("keep.mp3")));
    const QByteArray kept = readAll(path("keep.mp3"));

    const auto startJoin = [&](QProcess &AJoin) {
        AJoin.setWorkingDirectory(dir.path());
        AJoin.start(program(), {"join", "-o", "keep.mp3", "long0.wav", "long1.wav"});
        ASSERT_TRUE(AJoin.waitForStarted());
        // Wait until the join works on its files.
        for (int i = 0; i < 300 && workingFiles().filter(".mp3").isEmpty(); ++i)
            QThread::msleep(20);
        ASSERT_FALSE(workingFiles().filter(".mp3").isEmpty()) << AJoin.readAllStandardError().toStdString();
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess join;
        startJoin(join);
        ::kill(static_cast<pid_t>(join.processId()), signal);
        ASSERT_TRUE(join.waitForFinished(60000));
        EXPECT_EQ(join.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(join.exitCode(), 128 + signal) << join.readAllStandardError().toStdString();
        EXPECT_EQ(readAll(path("keep.mp3")), kept);
        EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
    }

    QProcess killed;
    startJoin(killed);
    killed.kill(); // SIGKILL: no chance to clean up
    ASSERT_TRUE(killed.waitForFinished(10000));
    EXPECT_FALSE(workingFiles().isEmpty());
    EXPECT_EQ(readAll(path("keep.mp3")), kept);
    const ToolResult next = nimbal({"formats"});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1) // nimbal-<uid>
        << QDir(path("tmp")).entryList().join(' ').toStdString();
}

// A path listed twice is joined once, at its first place.
TEST_F(CliFaultsTest, AnInputListedTwiceIsJoinedOnce)
{
    const ToolResult r = nimbal({"join", "-o", "twice.wav", "t0.wav", "t1.wav", "t0.wav"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Joined 2 of 3 files")) << r.out.toStdString();
    EXPECT_EQ(readWavPcm(path("twice.wav")), pcm[0] + pcm[1]);
}

} // namespace
