// nimbal's help: --version, the help of the tool and of each command, and the
// messages for unknown options, from the built program.
#include "testsupport.h"

#include "clihelptable.h"

#include "core/plixglobal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class CliHelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    }
    ToolResult nimbal(const QStringList &args) const { return run(binDir() + "/nimbal", args, 60000, dir.path()); }
    QTemporaryDir dir;
};

TEST_F(CliHelpTest, VersionIsTheProgramsVersion)
{
    const ToolResult r = nimbal({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral("nimbal (Nimbal Audio Joiner) %1\n").arg(TPlixGlobal::GetVersionText()));
}

// Decoding, the network, the keychain and the report's XSLT are modules loaded
// on first use: the tool itself starts without their libraries.
TEST_F(CliHelpTest, TheToolStartsWithoutTheLibrariesOfItsModules)
{
    if (!haveTool("readelf"))
        GTEST_SKIP() << "readelf is needed";
    const ToolResult r = run("readelf", {"-d", binDir() + "/nimbal"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_TRUE(r.out.contains("(NEEDED)"));
    for (const char *library : {"libavcodec", "libavformat", "libQt6Network", "keychain", "libxslt", "libxml2"})
        EXPECT_FALSE(r.out.contains(library)) << library;
}

TEST_F(CliHelpTest, EveryCommandExplainsItsOptions)
{
    const ToolResult tool = nimbal({"--help"});
    EXPECT_EQ(tool.exitCode, 0);
    for (const CliCommandHelp &c : NimbalHelp().Commands) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(tool.out.contains(QByteArray("  ") + c.Name + "  ")) << tool.out.constData();
        for (const char *help : {"--help", "-h"}) {
            const ToolResult r = nimbal({QString::fromUtf8(c.Name), QString::fromUtf8(help)});
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(r.out.startsWith(QByteArray("usage: nimbal ") + c.Name)) << r.out.constData();
            for (const CliOptionHelp &o : c.Options) {
                // Each option on a line of its own, with its explanation.
                const QByteArray names = o.Short ? QByteArray(o.Short) + ", " + o.Long : QByteArray(o.Long);
                EXPECT_TRUE(r.out.contains("\n  " + names + (o.Value ? QByteArray(" ") + o.Value : QByteArray())))
                    << names.constData();
                EXPECT_TRUE(r.out.contains(QByteArray(o.Text).left(20))) << o.Text;
            }
        }
    }
}

// What the help lists is what the commands take: no option of the table is
// unknown to its command. (No operands are given, so nothing is done.)
TEST_F(CliHelpTest, TheCommandsTakeEveryOptionTheHelpNames)
{
    for (const CliCommandHelp &c : NimbalHelp().Commands) {
        for (const CliOptionHelp &o : c.Options) {
            for (const char *name : {o.Short, o.Long}) {
                if (!name)
                    continue;
                QStringList args{QString::fromUtf8(c.Name), QString::fromUtf8(name)};
                if (o.Kind == CliValueKind::Format)
                    args << QStringLiteral("mp3");
                else if (o.Kind == CliValueKind::Setting)
                    args << QStringLiteral("UpdateSite=http://127.0.0.1:9"); // never leaves this machine
                else if (o.Value)
                    args << QStringLiteral("1");
                SCOPED_TRACE(args.join(' ').toStdString());
                const ToolResult r = nimbal(args);
                EXPECT_FALSE(r.err.contains("unknown option")) << r.err.constData();
            }
        }
    }
}

TEST_F(CliHelpTest, UnknownOptionsAreNamedWithAHint)
{
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{"join", "--bogus", "a.wav", "b.wav"}, "nimbal join: unknown option \"--bogus\" (\"nimbal join --help\""},
        {{"formats", "-x"}, "nimbal formats: unknown option \"-x\" (\"nimbal formats --help\""},
        {{"info", "--frames", "a.mp3"}, "unknown option \"--frames\" (\"nimbal info --help\""},
        {{"--bogus"}, "nimbal: unknown option \"--bogus\" (\"nimbal --help\""},
        {{"frobnicate"}, "nimbal: unknown command \"frobnicate\" (\"nimbal --help\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolResult r = nimbal(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.constData();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
