#pragma once
// A started program (settings and texts in a scratch home) with its dialogs
// answered by the test, and sample audio files.
#include "i18n/plixstartup.h"
#include "ui/plixdialogs.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TTavloMainForm;

class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (again) like the program: Options.dat and the texts are loaded.
    void Start();
    // Ends like the program: Options.dat is written.
    void Stop();
    QString Misc(int AIndex) const;

    // A WAV tone of ASeconds in the scratch folder.
    QString MakeWav(const QString &AName, double ASeconds, int ASeed = 0, int ARate = 44100);
    // An MP3 tone with an ID3v1 tag (lame); empty when lame is missing.
    QString MakeMp3(const QString &AName, double ASeconds, const QString &AArtist, const QString &ATitle,
                    const QString &AAlbum, int AYear);
    QString Dir() const { return FDir->path() + QLatin1Char('/'); }

    // Message boxes seen (their texts) and the answer to questions.
    QStringList FMessages;
    std::function<bool(const QString &)> FAnswer = [](const QString &) { return true; };
    // Save dialog: the name to return (empty: cancelled); the last default name offered.
    QString FSaveAs;
    QString FSaveDefault;
    int FSaveCalls = 0;

    std::unique_ptr<TPlixStartup> FStartup;
    std::unique_ptr<QTemporaryDir> FDir;
};

// Waits (running the event loop) until ACondition holds or AMaxMs pass.
bool WaitFor(const std::function<bool()> &ACondition, int AMaxMs = 60000);
