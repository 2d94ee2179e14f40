// The output format table: what every reader of it relies on, and the settings
// its rows store.
#include "join/outputformat.h"
#include "join/encodersettings.h"

#include "core/orskregistryunit.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// What a row must hold so that the format box, the command line, the join and
// the gain step can all work from it alone.
TEST(OutputFormats, EveryFormatIsOneCompleteRow)
{
    QSet<QString> extensions;
    QSet<QString> cliNames;
    for (int mode = emToWAVE; mode <= emToM4A; ++mode) {
        const TOutputFormat *format = TOutputFormat::Find(static_cast<TEncoderMode>(mode));
        ASSERT_NE(format, nullptr) << mode;
        SCOPED_TRACE(format->Name().toStdString());
        EXPECT_EQ(format->Mode, mode);
        EXPECT_TRUE(format->Ext().startsWith(QLatin1Char('.')));
        EXPECT_FALSE(extensions.contains(format->Ext()));
        EXPECT_FALSE(cliNames.contains(format->Cli()));
        extensions << format->Ext();
        cliNames << format->Cli();
        // Each name leads back to its own row.
        EXPECT_EQ(TOutputFormat::FromName(format->Cli()), format);
        EXPECT_EQ(TOutputFormat::FromName(format->Ext().toUpper()), format);
        EXPECT_EQ(TOutputFormat::FromExtension(format->Ext().toUpper()), format);
        EXPECT_EQ(TOutputFormat::AtBoxPosition(format->BoxPosition), format);
        // An encoder program needs its name and the field for its path; our writers need neither.
        const bool process = format->Start == TEncoderStart::Process;
        EXPECT_EQ(format->EncoderTool != nullptr, process);
        EXPECT_EQ(format->EncoderPath != nullptr, process);
        if (format->HasGainTool()) {
            EXPECT_TRUE(format->Gain.Path && format->Gain.Use && format->Gain.Verbose);
        }
    }
    EXPECT_EQ(TOutputFormat::All().size(), static_cast<size_t>(emToM4A));
    // The box has a place for every format, without gaps.
    EXPECT_EQ(TOutputFormat::InBoxOrder().size(), static_cast<qsizetype>(TOutputFormat::All().size()));
    EXPECT_EQ(TOutputFormat::Find(emUnknown), nullptr);
    EXPECT_EQ(TOutputFormat::AtBoxPosition(-1), nullptr);
    for (const char *name : {"", ".", "xyz", "mp", "mp3x", "wave"})
        EXPECT_EQ(TOutputFormat::FromName(QLatin1String(name)), nullptr) << name;
}

// Every stored setting has a key of its own and a field of its own: set one,
// save and load, and only that one comes back set. Keys with a default are
// the store's built-in keys.
TEST(OutputFormats, EverySettingIsStoredUnderItsOwnKeyInItsOwnField)
{
    QList<const TFormatSetting *> settings;
    for (const TOutputFormat &format : TOutputFormat::All())
        for (const TFormatSetting &setting : format.Settings)
            settings << &setting;
    ASSERT_FALSE(settings.isEmpty());
    const TOrskRegistryUnit defaults;
    auto isSet = [](const TFormatSetting &ASetting, TEncodeParams &AParams) {
        return ASetting.Number ? ASetting.Number(AParams) == 7 : ASetting.Flag(AParams);
    };
    for (const TFormatSetting *setting : std::as_const(settings)) {
        SCOPED_TRACE(setting->Key);
        const QString key = QLatin1String(setting->Key);
        EXPECT_EQ(defaults.PropertyExists(key), setting->HasDefault);
        EXPECT_EQ(TOutputFormat::FindSetting(key), setting);
        ASSERT_NE(setting->Number == nullptr, setting->Flag == nullptr);

        TEncodeParams written; // every number 0, every switch off
        if (setting->Number)
            setting->Number(written) = 7;
        else
            setting->Flag(written) = true;
        TOrskRegistryUnit store;
        SaveEncoderSettings(store, written);
        TEncodeParams read = LoadEncoderSettings(store);
        for (const TFormatSetting *other : std::as_const(settings))
            EXPECT_EQ(isSet(*other, read), other == setting) << other->Key;
    }
}

// Only the track switches are stored: the album switches are their other side.
// The verbose switches have no default and read as off when missing.
TEST(OutputFormats, AlbumGainFollowsTheTrackSwitch)
{
    TOrskRegistryUnit store;
    store.SetBoolean(QStringLiteral("MP3_UseTrackGain"), false);
    store.SetBoolean(QStringLiteral("OGG_UseTrackGain"), true);
    const TEncodeParams read = LoadEncoderSettings(store);
    EXPECT_FALSE(read.MP3EncodeParams.VerboseMP3Gain);
    EXPECT_TRUE(read.MP3EncodeParams.UseMP3AlbumGain);
    EXPECT_FALSE(read.OggEncodeParams.UseVorbisAlbumGain);
    EXPECT_EQ(read.WAVPackEncodeParams.UseWVPackAlbumGain, !read.WAVPackEncodeParams.UseWVPackTrackGain);
}

} // namespace
