/*
 * Gives each GUI test a freshly started program with a scratch folder for generated WAV and MP3
 * files. Lambdas over the fixture's fields answer its message and save dialogs. SetUp deletes the
 * options and columns files, creates the folder, installs the hooks and only then calls Start.
 * TearDown calls Stop before clearing every hook, so a box shown while the program ends is still
 * recorded here. Tests may call Stop and Start again mid-test to simulate a restart.
 */
#include "guifixture.h"

#include "../core/isolatedhome.h"
#include "testsupport.h"

#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "join/encoderpresets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

void GuiFixture::SetUp()
{
    // Deleting these before Start makes the program begin from defaults instead of from files an
    // earlier test left.
    QFile::remove(TPlixGlobal::OptionsFilename());
    QFile::remove(TPlixGlobal::ColumnsFilename());
    FDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(FDir->isValid());
    // Every box's text is recorded. Only confirmations consult FAnswer; every other kind is
    // answered true.
    TPlixDialogs::SetMessageHook([this](TPlixDialogs::TBoxKind AKind, const QString &AText) {
        FMessages << AText;
        return AKind == TPlixDialogs::TBoxKind::bkConfirmation ? FAnswer(AText) : true;
    });
    // The hook counts calls, keeps the default name offered and returns FSaveAs, so an empty
    // FSaveAs acts as a cancelled dialog.
    TPlixDialogs::SetSaveHook([this](const QString &AName, const QString &, const QString &) {
        ++FSaveCalls;
        FSaveDefault = AName;
        return FSaveAs;
    });
    // Clears an exec hook a previous test may have installed.
    TPlixDialogs::SetExecHook({});
    Start();
}

void GuiFixture::TearDown()
{
    Stop();
    TPlixDialogs::SetMessageHook({});
    TPlixDialogs::SetSaveHook({});
    TPlixDialogs::SetOpenHook({});
    TPlixDialogs::SetExecHook({});
}

void GuiFixture::Start()
{
    // Read-write mode, so resetting this object in Stop writes the settings back.
    FStartup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadWrite);
    LoadEncoderDescriptionTexts();
}

void GuiFixture::Stop()
{
    FStartup.reset();
}

QString GuiFixture::Misc(int AIndex) const
{
    return PlixGlobal()->TM()->MiscString(AIndex);
}

// A failed write is only a non-fatal expectation; the path is returned either way.
QString GuiFixture::MakeWav(const QString &AName, double ASeconds, int ASeed, int ARate)
{
    const QString path = Dir() + AName;
    EXPECT_TRUE(testsupport::writeWav(path, testsupport::tonePcm(ARate, 2, ASeconds, ASeed), ARate, 2));
    return path;
}

QString GuiFixture::MakeMp3(const QString &AName, double ASeconds, const QString &AArtist, const QString &ATitle,
                            const QString &AAlbum, int AYear)
{
    // The intermediate WAV uses AYear as its seed and is deleted once lame has finished.
    if (!testsupport::haveTool(QStringLiteral("lame")))
        return QString();
    const QString wav = MakeWav(AName + QStringLiteral(".wav"), ASeconds, AYear);
    const QString path = Dir() + AName;
    const auto r = testsupport::run(QStringLiteral("lame"),
                                    {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                                     QStringLiteral("--id3v1-only"), QStringLiteral("--ta"), AArtist,
                                     QStringLiteral("--tt"), ATitle, QStringLiteral("--tl"), AAlbum,
                                     QStringLiteral("--ty"), QString::number(AYear), wav, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile::remove(wav);
    return path;
}

// The timeout is checked only after the condition fails, so a condition that is true on entry
// returns at once. Each round processes events for up to 20 ms and then sleeps 5 ms, so the wait
// can overrun AMaxMs by one round.
bool WaitFor(const std::function<bool()> &ACondition, int AMaxMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > AMaxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
