// The encoder settings dialogs: list positions, enabling, the normalization
// group, the WMA rate lists, OK and Cancel, and "Encoder options..." of the
// main window with the program's own hooks.
#include "guifixture.h"

#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "join/encoderpresets.h"
#include "platform/wmawriter.h"
#include "ui/aacsettingsform.h"
#include "ui/flacsettingsform.h"
#include "ui/mp3settingsform.h"
#include "ui/mpcsettingsform.h"
#include "ui/oggsettingsform.h"
#include "ui/tavlomainform.h"
#include "ui/wavpacksettingsform.h"
#include "ui/wmasettingsform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Fixture that clears the WMA rate source after each test, so a substitute installed by one test
// does not reach the next.
class EncoderSettingsTest : public GuiFixture
{
protected:
    void TearDown() override
    {
        // The source is cleared before the base teardown runs.
        TWMASettingsForm::SetRateSource({});
        GuiFixture::TearDown();
    }
};

// Returns the item texts of a combo box in list order, for comparing whole lists.
QStringList items(const QComboBox *AList)
{
    QStringList texts;
    for (int i = 0; i < AList->count(); ++i)
        texts << AList->itemText(i);
    return texts;
}

// Every value a dialog edits, as text, one line per record, to compare whole records.
QString line(std::initializer_list<QVariant> AValues)
{
    QStringList texts;
    for (const QVariant &v : AValues)
        texts << v.toString();
    return texts.join(QLatin1Char('|'));
}

// Returns one line per record in a fixed order: MP3, Ogg, FLAC, MPC, WavPack, WMA, AAC, MP4, M4A.
// The main window test relies on this order to count how many records changed.
QStringList dialogFields(const TEncodeParams &s)
{
    // AAC, MP4 and M4A share one record type, so one lambda formats all three.
    const auto aac = [](const TAACEncodeParams &p) { return line({p.VBRQuality, p.CustomString}); };
    const TMP3EncodeParams &m = s.MP3EncodeParams;
    const TOggEncodeParams &o = s.OggEncodeParams;
    const TFLACEncodeParams &f = s.FLACEncodeParams;
    const TWAVPackEncodeParams &w = s.WAVPackEncodeParams;
    const TWMAEncodeParams &a = s.WMAEncodeParams;
    return {
        line({m.EncodeInCBR, m.CBRPreset, m.VBRPreset, m.CustomLameParams, m.UseMP3Gain, m.UseMP3TrackGain,
              m.UseMP3AlbumGain}),
        line({o.OggQuality, o.CustomString, o.UseVorbisGain, o.UseVorbisTrackGain, o.UseVorbisAlbumGain}),
        line({f.FLACCompression, f.CustomString, f.UseFLACGain}),
        line({s.MPCEncodeParams.Quality, s.MPCEncodeParams.CustomString}),
        line({w.Quality, w.CustomString, w.UseWVPackGain, w.UseWVPackTrackGain, w.UseWVPackAlbumGain}),
        line({a.Frequency, a.Channels, a.IsCBR, a.CBRBitrate, a.VBRBitrate}),
        aac(s.AACEncodeParams),
        aac(s.MP4EncodeParams),
        aac(s.M4AEncodeParams),
    };
}

// Changes every control of a settings dialog away from what it shows.
void changeEverything(QDialog *ADialog)
{
    // Each list flips between its first and last item. Lists with fewer than two items have no
    // other value and are skipped.
    for (QComboBox *list : ADialog->findChildren<QComboBox *>())
        if (list->count() > 1)
            list->setCurrentIndex(list->currentIndex() == 0 ? list->count() - 1 : 0);
    for (QLineEdit *edit : ADialog->findChildren<QLineEdit *>())
        edit->setText(QStringLiteral("--changed"));
    // A click toggles a checkbox. A radio button changes only when it was unchecked, so which
    // radio ends up checked depends on the order of findChildren.
    for (QAbstractButton *button : ADialog->findChildren<QAbstractButton *>())
        if (button->isCheckable() && button->isEnabled())
            button->click();
}

// A dialog of a quality list and a custom edit: the list's positions are the
// record's index; an index outside the list selects nothing and is saved as
// -1; the custom text goes both ways untouched.
template <typename TForm, typename TParams, typename... TArgs>
void checkPresetDialog(int TParams::*AIndex, const QStringList &AEnds, int ACount, TArgs... AArgs)
{
    // The four indexes are first, last, one past the end, and -1. With 11 items they are 0, 10, 11
    // and -1, which must give 0, 10, -1 and -1.
    for (const int index : {0, ACount - 1, ACount, -1}) {
        // The extra arguments go to the dialog's constructor, for example the show flag or the AAC
        // mode.
        TForm form(nullptr, AArgs...);
        EXPECT_EQ(form.PresetList()->count(), ACount);
        EXPECT_EQ(form.PresetList()->itemText(0), AEnds.first());
        EXPECT_EQ(form.PresetList()->itemText(ACount - 1), AEnds.last());
        TParams in;
        in.*AIndex = index;
        in.CustomString = QStringLiteral(" -x 1 ");
        form.Load(in);
        const int expected = index >= 0 && index < ACount ? index : -1;
        EXPECT_EQ(form.PresetList()->currentIndex(), expected) << index;
        EXPECT_EQ(form.CustomEdit()->text(), in.CustomString);
        TParams out;
        // The output starts at 77, so a Save that left the index alone would fail the check.
        out.*AIndex = 77;
        form.Save(out);
        EXPECT_EQ(out.*AIndex, expected) << index;
        // The custom text keeps its surrounding spaces in both directions.
        EXPECT_EQ(out.CustomString, in.CustomString); // not trimmed
    }
}

} // namespace

TEST_F(EncoderSettingsTest, QualityListPositionsAreTheRecordIndexes)
{
    // The Ogg, FLAC and WavPack dialogs take true as their extra argument. MPC takes none.
    checkPresetDialog<TOggSettingsForm, TOggEncodeParams>(
        &TOggEncodeParams::OggQuality, {"0 (~64 kbps (64-80 kbps))", "10 (~500 kbps (500-1000 kbps))"}, 11, true);
    checkPresetDialog<TFLACSettingsForm, TFLACEncodeParams>(&TFLACEncodeParams::FLACCompression,
                                                            {"0 (Low)", "8 (High)"}, 9, true);
    checkPresetDialog<TMPCSettingsForm, TMPCEncodeParams>(&TMPCEncodeParams::Quality,
                                                          {"Low/Medium (~90 kbps)", "Insane (~240 kbps)"}, 5);
    checkPresetDialog<TWAVPackSettingsForm, TWAVPackEncodeParams>(&TWAVPackEncodeParams::Quality,
                                                                  {"Fast mode", "High quality"}, 2, true);
    // The AAC dialog shows the same 11-item list for each of its three output modes.
    for (const TEncoderMode mode : {emToAAC, emToMP4, emToM4A})
        checkPresetDialog<TAACSettingsForm, TAACEncodeParams>(&TAACEncodeParams::VBRQuality,
                                                              {"~25-35 kbps", "~285-320 kbps"}, 11, mode);
}

TEST_F(EncoderSettingsTest, MP3RadiosListsAndCustomParameters)
{
    TMP3SettingsForm form;
    EXPECT_EQ(items(form.CBRComboBox()),
              QStringList({"96 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps", "320 kbps"}));
    EXPECT_EQ(items(form.VBRComboBox()),
              QStringList({"96-128 kbps", "128-160 kbps", "160-192 kbps", "192-256 kbps", "256-320 kbps"}));

    // A custom text selects "Custom parameters" and shows it; only its edit is enabled.
    TMP3EncodeParams p;
    p.EncodeInCBR = true;
    p.CBRPreset = 3;
    p.VBRPreset = 1;
    p.CustomLameParams = QStringLiteral("-V 2");
    form.Load(p);
    EXPECT_TRUE(form.CustomRadioButton()->isChecked());
    EXPECT_EQ(form.CustomParamsEdit()->text(), QStringLiteral("-V 2"));
    EXPECT_TRUE(form.CustomParamsEdit()->isEnabled());
    EXPECT_FALSE(form.CBRComboBox()->isEnabled());
    EXPECT_FALSE(form.VBRComboBox()->isEnabled());
    EXPECT_EQ(form.CBRComboBox()->currentIndex(), 3);
    EXPECT_EQ(form.VBRComboBox()->currentIndex(), 1);

    // Saved with custom parameters: trimmed, and not constant bitrate.
    form.CustomParamsEdit()->setText(QStringLiteral("  -V 0 --lowpass 19  "));
    form.Save(p);
    EXPECT_EQ(p.CustomLameParams, QStringLiteral("-V 0 --lowpass 19"));
    EXPECT_FALSE(p.EncodeInCBR);

    // Saved with "Constant bitrate": the custom text is cleared; each list its own position.
    form.CBRRadioButton()->click();
    EXPECT_TRUE(form.CBRComboBox()->isEnabled());
    EXPECT_FALSE(form.VBRComboBox()->isEnabled());
    EXPECT_FALSE(form.CustomParamsEdit()->isEnabled());
    form.CBRComboBox()->setCurrentIndex(5);
    form.VBRComboBox()->setCurrentIndex(4);
    form.Save(p);
    EXPECT_TRUE(p.CustomLameParams.isEmpty());
    EXPECT_TRUE(p.EncodeInCBR);
    EXPECT_EQ(p.CBRPreset, 5);
    EXPECT_EQ(p.VBRPreset, 4);
    // CBR position 5 is the sixth item, 320 kbps, which gives the preset -h -b 320.
    EXPECT_EQ(GetLamePreset(p), QStringLiteral("-h -b 320"));

    // In VBR mode, position 4 ("256-320 kbps") gives -b 256 -B 320 together with --vbr-new.
    form.VBRRadioButton()->click();
    EXPECT_TRUE(form.VBRComboBox()->isEnabled());
    form.Save(p);
    EXPECT_FALSE(p.EncodeInCBR);
    EXPECT_EQ(GetLamePreset(p), QStringLiteral("-h --vbr-new -b 256 -B 320"));
}

// The three dialogs with track and album normalization share its rules.
TEST_F(EncoderSettingsTest, NormalizationGroupWithTrackAndAlbum)
{
    // The three flags match the dialog's switch, its track radio and its album radio.
    struct Gain {
        bool use, track, album;
    };
    struct Dialog {
        const char *name;
        // run builds a dialog with the given show flag as its second constructor argument and
        // passes the flags in and out. It returns the dialog so a test can compare window heights
        // afterwards.
        std::function<std::unique_ptr<TEncoderSettingsForm>(bool AShow, Gain AIn, Gain *AOut)> run;
    };
    // Loads AIn into a new dialog, lets the check below act, saves into AOut (which starts as AIn).
    std::function<void(TEncoderSettingsForm &)> act;
    // ARecord is a copy, and the member pointers pick the three flags of that dialog's record
    // type.
    const auto runWith = [&act](auto AForm, auto ARecord, auto AUse, auto ATrack, auto AAlbum, Gain AIn, Gain *AOut) {
        ARecord.*AUse = AIn.use;
        ARecord.*ATrack = AIn.track;
        ARecord.*AAlbum = AIn.album;
        AForm->Load(ARecord);
        // Load, act, then Save: whatever act changes is what Save reads.
        act(*AForm);
        AForm->Save(ARecord);
        *AOut = {ARecord.*AUse, ARecord.*ATrack, ARecord.*AAlbum};
        // Returning the form keeps it alive for the height comparison. The derived pointer
        // converts to the base type.
        return std::unique_ptr<TEncoderSettingsForm>(std::move(AForm));
    };
    const Dialog dialogs[] = {
        {"MP3",
         [&](bool AShow, Gain AIn, Gain *AOut) {
             return runWith(std::make_unique<TMP3SettingsForm>(nullptr, AShow), TMP3EncodeParams{},
                            &TMP3EncodeParams::UseMP3Gain, &TMP3EncodeParams::UseMP3TrackGain,
                            &TMP3EncodeParams::UseMP3AlbumGain, AIn, AOut);
         }},
        {"Ogg",
         [&](bool AShow, Gain AIn, Gain *AOut) {
             return runWith(std::make_unique<TOggSettingsForm>(nullptr, AShow), TOggEncodeParams{},
                            &TOggEncodeParams::UseVorbisGain, &TOggEncodeParams::UseVorbisTrackGain,
                            &TOggEncodeParams::UseVorbisAlbumGain, AIn, AOut);
         }},
        {"WavPack",
         [&](bool AShow, Gain AIn, Gain *AOut) {
             return runWith(std::make_unique<TWAVPackSettingsForm>(nullptr, AShow), TWAVPackEncodeParams{},
                            &TWAVPackEncodeParams::UseWVPackGain, &TWAVPackEncodeParams::UseWVPackTrackGain,
                            &TWAVPackEncodeParams::UseWVPackAlbumGain, AIn, AOut);
         }},
    };
    for (const Dialog &d : dialogs) {
        SCOPED_TRACE(d.name);
        Gain out{};
        // The radios follow the switch; switching on and choosing album is saved.
        act = [](TEncoderSettingsForm &f) {
            // With the switch off, the track radio is disabled but still checked from the record
            // (track = true).
            EXPECT_FALSE(f.TrackGainRadioButton()->isEnabled());
            EXPECT_TRUE(f.TrackGainRadioButton()->isChecked());
            f.UseNormalizeCheckBox()->click();
            EXPECT_TRUE(f.TrackGainRadioButton()->isEnabled());
            EXPECT_TRUE(f.AlbumGainRadioButton()->isEnabled());
            f.AlbumGainRadioButton()->click();
        };
        // The record goes in as off and track, and comes out as on and album.
        d.run(true, {false, true, false}, &out);
        EXPECT_TRUE(out.use && !out.track && out.album);

        // Switched off, the stored album choice is shown and kept.
        act = [](TEncoderSettingsForm &f) {
            EXPECT_TRUE(f.AlbumGainRadioButton()->isChecked());
            EXPECT_FALSE(f.TrackGainRadioButton()->isChecked());
            // The switch is turned on and off again, and the album choice must not be reset by
            // this.
            f.UseNormalizeCheckBox()->click(); // on and off again
            f.UseNormalizeCheckBox()->click();
        };
        d.run(true, {false, false, true}, &out);
        EXPECT_TRUE(!out.use && !out.track && out.album);

        // Hidden (as the main window opens it): the group is not there and the flags keep their values.
        act = [](TEncoderSettingsForm &f) {
            f.show();
            EXPECT_FALSE(f.NormalizeGroup()->isVisible());
            f.UseNormalizeCheckBox()->setChecked(false);
        };
        // This form is kept as the hidden case for the height check below.
        const auto form = d.run(false, {true, false, true}, &out);
        EXPECT_TRUE(out.use && !out.track && out.album);

        // The group's room is given back: the window is lower than with the group.
        act = [](TEncoderSettingsForm &f) { f.show(); };
        const auto full = d.run(true, {true, true, false}, &out);
        // The hidden group gives its room back, so its window is lower than the one that shows the
        // group.
        EXPECT_LT(form->height(), full->height());
    }
}

TEST_F(EncoderSettingsTest, FLACNormalizationIsOneSwitch)
{
    TFLACSettingsForm form;
    // FLAC has a switch but no track or album radios, so the track radio accessor returns null.
    EXPECT_EQ(form.TrackGainRadioButton(), nullptr);
    TFLACEncodeParams p;
    p.UseFLACGain = false;
    form.Load(p);
    form.UseNormalizeCheckBox()->click();
    form.Save(p);
    EXPECT_TRUE(p.UseFLACGain);

    // The hidden FLAC dialog keeps UseFLACGain true even after its switch is unchecked.
    TFLACSettingsForm hidden(nullptr, false);
    hidden.Load(p);
    hidden.UseNormalizeCheckBox()->setChecked(false);
    hidden.Save(p);
    EXPECT_TRUE(p.UseFLACGain);

    // MPC, WMA and AAC have no normalization at all.
    EXPECT_EQ(TMPCSettingsForm().NormalizeGroup(), nullptr);
    EXPECT_EQ(TWMASettingsForm().NormalizeGroup(), nullptr);
    EXPECT_EQ(TAACSettingsForm().NormalizeGroup(), nullptr);
}

TEST_F(EncoderSettingsTest, AACDialogNamesItsOutput)
{
    struct Case {
        TEncoderMode mode;
        int caption;
    };
    // Each mode has its own caption number, and its info text is three numbers further on. For
    // example, emToMP4 uses 16 for the title and 19 for the info label.
    for (const Case c : {Case{emToAAC, 15}, Case{emToMP4, 16}, Case{emToM4A, 17}}) {
        TAACSettingsForm form(nullptr, c.mode);
        EXPECT_EQ(form.windowTitle(), Misc(c.caption));
        EXPECT_EQ(form.ToolNameLabel()->text(), Misc(c.caption));
        EXPECT_EQ(form.InfoLabel()->text(), Misc(c.caption + 3));
    }
    EXPECT_EQ(Misc(16), QStringLiteral("MP4 Encoding Options"));
}

TEST_F(EncoderSettingsTest, WMARateListsComeFromTheWriter)
{
    TWMASettingsForm form;
    EXPECT_EQ(items(form.FrequencyComboBox()), QStringList({"44100", "48000"}));
    EXPECT_EQ(items(form.ChannelsComboBox()), QStringList({"2 channels", "5.1 channels", "7.1 channels"}));
    TWMAEncodeParams p;
    p.Frequency = 44100;
    p.Channels = 2;
    p.IsCBR = true;
    p.CBRBitrate = 128;
    p.VBRBitrate = 100;
    form.Load(p);
    // The writer's rates are divided by 1000 for the labels, so 128000 becomes "128 kbps".
    QStringList expected;
    for (int rate : WmaWriter::GetRates(44100, 2, false))
        expected << Format(QStringLiteral("%d kbps"), {rate / 1000});
    // This assert makes sure the selection check below tests a rate that is actually offered.
    ASSERT_TRUE(expected.contains(QStringLiteral("128 kbps")));
    EXPECT_EQ(items(form.BitrateComboBox()), expected);
    EXPECT_EQ(form.BitrateComboBox()->currentText(), QStringLiteral("128 kbps"));
    // The writer has no VBR: its radio, list and label are disabled.
    EXPECT_EQ(form.QualityComboBox()->count(), 0);
    EXPECT_FALSE(form.VBRRadioButton()->isEnabled());
    EXPECT_FALSE(form.QualityComboBox()->isEnabled());
    EXPECT_FALSE(form.QualityLabel()->isEnabled());
    EXPECT_TRUE(form.BitrateLabel()->isEnabled());
    EXPECT_TRUE(form.OKButton()->isEnabled());

    // 5.1 and 7.1 channels: nothing to offer, so nothing can be confirmed.
    for (int position : {1, 2}) {
        form.ChannelsComboBox()->setCurrentIndex(position);
        EXPECT_EQ(form.BitrateComboBox()->count(), 0);
        EXPECT_FALSE(form.CBRRadioButton()->isEnabled());
        EXPECT_FALSE(form.BitrateComboBox()->isEnabled());
        EXPECT_FALSE(form.BitrateLabel()->isEnabled());
        EXPECT_FALSE(form.OKButton()->isEnabled());
    }
    // Back to stereo at 48 kHz: the writer's list for that, its first item chosen.
    form.ChannelsComboBox()->setCurrentIndex(0);
    form.FrequencyComboBox()->setCurrentIndex(1);
    expected.clear();
    for (int rate : WmaWriter::GetRates(48000, 2, false))
        expected << Format(QStringLiteral("%d kbps"), {rate / 1000});
    EXPECT_EQ(items(form.BitrateComboBox()), expected);
    EXPECT_EQ(form.BitrateComboBox()->currentIndex(), 0);
    EXPECT_TRUE(form.OKButton()->isEnabled());
    form.BitrateComboBox()->setCurrentIndex(form.BitrateComboBox()->findText(QStringLiteral("192 kbps")));
    form.Save(p);
    EXPECT_EQ(p.Frequency, 48000);
    EXPECT_EQ(p.Channels, 2);
    EXPECT_TRUE(p.IsCBR);
    EXPECT_EQ(p.CBRBitrate, 192);
    // The quality list is empty, so Save leaves the loaded VBR value of 100 alone.
    EXPECT_EQ(p.VBRBitrate, 100); // no quality item
}

TEST_F(EncoderSettingsTest, WMAListsFollowFrequencyChannelsAndMode)
{
    // A writer with VBR levels, and bitrates that depend on the format asked for.
    QStringList asked;
    // The substitute logs every query as rate/channels/mode. VBR gives seven levels, except for 8
    // channels, which get none. CBR gives the rate rounded to thousands, 128000, and 32000 per
    // channel; 48000 with 2 channels gives 48000, 128000 and 64000.
    TWMASettingsForm::SetRateSource([&asked](int ARate, int AChannels, bool AVBR) -> QList<int> {
        asked << Format(QStringLiteral("%d/%d/%s"), {ARate, AChannels, AVBR ? "vbr" : "cbr"});
        if (AVBR)
            return AChannels == 8 ? QList<int>{} : QList<int>{10, 25, 50, 75, 90, 98, 100};
        return {ARate / 1000 * 1000, 128000, AChannels * 32000};
    });
    struct Case {
        int frequency, channels; // stored
        int frequencyPosition, channelsPosition;
        QString rates; // asked for when loading
    };
    // The stored channel counts 2, 6 and 8 sit at positions 0, 1 and 2. A stored 22050/4 matches
    // no item and is queried as 44100/2.
    const Case cases[] = {
        {44100, 2, 0, 0, "44100/2"},
        {48000, 6, 1, 1, "48000/6"},
        {48000, 8, 1, 2, "48000/8"},
        {22050, 4, -1, 0, "44100/2"}, // not in the lists: no frequency, 2 channels; saved as 44100 Hz, 2 channels
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rates.toStdString());
        TWMASettingsForm form;
        asked.clear();
        // The fields are frequency, channels, constant-bitrate flag, CBR rate and VBR quality, in
        // the order the checks below read them.
        TWMAEncodeParams p{c.frequency, c.channels, false, 128, 75};
        form.Load(p);
        // Load asks the source exactly twice: CBR first, then VBR.
        EXPECT_EQ(asked, QStringList({c.rates + QStringLiteral("/cbr"), c.rates + QStringLiteral("/vbr")}));
        EXPECT_EQ(form.FrequencyComboBox()->currentIndex(), c.frequencyPosition);
        EXPECT_EQ(form.ChannelsComboBox()->currentIndex(), c.channelsPosition);
        // Every case finds 128 kbps because the substitute always returns 128000.
        EXPECT_EQ(form.BitrateComboBox()->currentText(), QStringLiteral("128 kbps"));
        EXPECT_FALSE(form.BitrateComboBox()->isEnabled()); // variable bitrate is selected
        // Only 8 channels gets an empty VBR list. VBR is selected, so that case leaves nothing to
        // confirm and OK is disabled.
        const bool vbr = c.channels != 8;
        EXPECT_EQ(form.VBRRadioButton()->isEnabled(), vbr);
        EXPECT_EQ(form.QualityComboBox()->isEnabled(), vbr);
        EXPECT_EQ(form.QualityLabel()->isEnabled(), vbr);
        EXPECT_EQ(form.QualityComboBox()->currentText(), vbr ? QStringLiteral("75") : QString());
        EXPECT_EQ(form.OKButton()->isEnabled(), vbr);
        TWMAEncodeParams out;
        form.Save(out);
        // A frequency with no selection is saved as 44100, and 4 channels is saved as 2.
        EXPECT_EQ(out.Frequency, c.frequencyPosition == 1 ? 48000 : 44100);
        EXPECT_EQ(out.Channels, c.channels == 4 ? 2 : c.channels);
        EXPECT_FALSE(out.IsCBR);
        EXPECT_EQ(out.CBRBitrate, 128);
        // With no quality item, the saved VBR value is 100 instead of the loaded 75.
        EXPECT_EQ(out.VBRBitrate, vbr ? 75 : 100);
    }

    // The radios switch the lists; a change of frequency rebuilds both and selects their first items.
    TWMASettingsForm form;
    form.Load({44100, 2, false, 128, 75});
    form.CBRRadioButton()->click();
    EXPECT_TRUE(form.BitrateComboBox()->isEnabled());
    EXPECT_TRUE(form.BitrateLabel()->isEnabled());
    EXPECT_FALSE(form.QualityComboBox()->isEnabled());
    EXPECT_FALSE(form.QualityLabel()->isEnabled());
    asked.clear();
    // A frequency change queries both modes again and selects the first items. 48000/1000*1000 =
    // 48000 becomes "48 kbps", and the first quality is "10".
    form.FrequencyComboBox()->setCurrentIndex(1);
    EXPECT_EQ(asked, QStringList({"48000/2/cbr", "48000/2/vbr"}));
    EXPECT_EQ(items(form.BitrateComboBox()), QStringList({"48 kbps", "128 kbps", "64 kbps"}));
    EXPECT_EQ(form.BitrateComboBox()->currentIndex(), 0);
    EXPECT_EQ(form.QualityComboBox()->currentText(), QStringLiteral("10"));
    TWMAEncodeParams out;
    form.Save(out);
    // The CBR rate is stored in kbps, so 48000 is saved as 48.
    EXPECT_EQ(out.CBRBitrate, 48);
    EXPECT_EQ(out.VBRBitrate, 10);
    EXPECT_TRUE(out.IsCBR);
}

// A stored rate that is not offered leaves the list without a selection; OK
// waits for one instead of storing -1 kbps, which no join could use.
TEST_F(EncoderSettingsTest, WMAWithoutARateCannotBeConfirmed)
{
    // 999 is not among the offered rates, so the bitrate list opens with no selection.
    TWMAEncodeParams settings{44100, 2, true, 999, 100};
    QStringList seen;
    TPlixDialogs::SetExecHook([&seen](QDialog *ADialog) {
        auto *form = qobject_cast<TWMASettingsForm *>(ADialog);
        EXPECT_EQ(form->BitrateComboBox()->currentIndex(), -1);
        EXPECT_TRUE(form->BitrateComboBox()->count() > 0);
        EXPECT_FALSE(form->OKButton()->isEnabled());
        // OK is disabled, so the click does nothing and result() is still Rejected, which the hook
        // returns.
        form->OKButton()->click(); // no effect
        seen << QString::number(form->result());
        return form->result();
    });
    EXPECT_FALSE(TWMASettingsForm::WMASettings(settings));
    EXPECT_EQ(seen, QStringList{QString::number(QDialog::Rejected)});
    // A rejected dialog leaves the stored 999 untouched.
    EXPECT_EQ(settings.CBRBitrate, 999);

    // Choosing a rate enables OK, and that rate is stored.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        auto *form = qobject_cast<TWMASettingsForm *>(ADialog);
        form->BitrateComboBox()->setCurrentIndex(form->BitrateComboBox()->findText(QStringLiteral("64 kbps")));
        EXPECT_TRUE(form->OKButton()->isEnabled());
        form->OKButton()->click();
        return form->result();
    });
    EXPECT_TRUE(TWMASettingsForm::WMASettings(settings));
    EXPECT_EQ(settings.CBRBitrate, 64);
}

TEST_F(EncoderSettingsTest, EncoderOptionsOfTheMainWindow)
{
    struct Case {
        TEncoderMode mode;
        const char *dialog; // class name
        bool normalize;     // the dialog has a Normalization group (hidden here)
    };
    const Case cases[] = {
        {emToMP3, "TMP3SettingsForm", true},         {emToOgg, "TOggSettingsForm", true},
        {emToFLAC, "TFLACSettingsForm", true},       {emToMPC, "TMPCSettingsForm", false},
        {emToWAVPack, "TWAVPackSettingsForm", true}, {emToWMA, "TWMASettingsForm", false},
        {emToAAC, "TAACSettingsForm", false},        {emToMP4, "TAACSettingsForm", false},
        {emToM4A, "TAACSettingsForm", false},
    };
    // The main window is built with the default hooks, and the dialogs it opens go through the
    // exec hook.
    TTavloMainForm form(DefaultMainFormHooks());
    form.show();
    QAction *action = form.Action(QStringLiteral("EncoderOptionsAction"));
    auto *box = form.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"));
    auto *line = form.findChild<QLabel *>(QStringLiteral("SettingsDescriptionLabel"));
    EXPECT_TRUE(action->isVisible());
    // WAVE output has no encoder dialog, so the action is disabled in that mode.
    box->setCurrentIndex(TTavloMainForm::PositionOfMode(emToWAVE));
    EXPECT_FALSE(action->isEnabled());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        box->setCurrentIndex(TTavloMainForm::PositionOfMode(c.mode));
        EXPECT_TRUE(action->isEnabled());
        // This snapshot is the baseline for both the Cancel check and the OK check.
        const TEncodeParams before = form.EncoderSettings();

        // Cancel keeps every value of every record.
        QString shown;
        TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
            // The class name from the meta object tells which dialog the action opened for this
            // mode.
            shown = QString::fromLatin1(ADialog->metaObject()->className());
            // The dialog is shown so the group's visibility reflects how the main window opened
            // it.
            ADialog->show();
            auto *settings = qobject_cast<TEncoderSettingsForm *>(ADialog);
            EXPECT_EQ(settings->NormalizeGroup() != nullptr, c.normalize);
            if (settings->NormalizeGroup()) {
                EXPECT_FALSE(settings->NormalizeGroup()->isVisible());
            }
            changeEverything(ADialog);
            return int(QDialog::Rejected);
        });
        action->trigger();
        EXPECT_EQ(shown, QString::fromLatin1(c.dialog));
        // After Cancel, all nine records must read exactly as before, not only the record of the
        // current mode.
        EXPECT_EQ(dialogFields(form.EncoderSettings()), dialogFields(before));

        // OK stores the change in the mode's own record, and the settings line follows.
        TPlixDialogs::SetExecHook([](QDialog *ADialog) {
            changeEverything(ADialog);
            // changeEverything can leave the WMA dialog with no offered rate selected, which keeps
            // OK disabled. So stereo, the first frequency, CBR and 64 kbps are set explicitly.
            if (auto *wma = qobject_cast<TWMASettingsForm *>(ADialog)) {
                wma->FrequencyComboBox()->setCurrentIndex(0);
                wma->ChannelsComboBox()->setCurrentIndex(0);
                wma->CBRRadioButton()->click();
                wma->BitrateComboBox()->setCurrentIndex(wma->BitrateComboBox()->findText(QStringLiteral("64 kbps")));
            }
            return int(QDialog::Accepted);
        });
        action->trigger();
        const QStringList after = dialogFields(form.EncoderSettings());
        const QStringList old = dialogFields(before);
        // Exactly one of the nine records may differ: the one belonging to the current mode.
        int changed = 0;
        for (int i = 0; i < after.size(); ++i)
            changed += after.at(i) != old.at(i);
        EXPECT_EQ(changed, 1);
        // The settings line must be rebuilt from the new values, and so must differ from the line
        // for the old ones.
        EXPECT_EQ(line->text(), GetEncoderSettingsDescription(c.mode, form.EncoderSettings()));
        EXPECT_NE(line->text(), GetEncoderSettingsDescription(c.mode, before));
    }
    // The WMA case left 64 kbps, and the modes that came after it did not overwrite it.
    EXPECT_EQ(form.EncoderSettings().WMAEncodeParams.CBRBitrate, 64);
}

// What the dialogs stored comes back after a restart, and the dialogs show it.
TEST_F(EncoderSettingsTest, StoredValuesSurviveARestart)
{
    {
        // The inner scope destroys the first window before the restart.
        TTavloMainForm form(DefaultMainFormHooks());
        form.show();
        auto *box = form.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"));
        // MP3 switches to VBR position 1, and WMA to 48 kHz at 96 kbps. Every other dialog moves
        // its preset list to position 1.
        TPlixDialogs::SetExecHook([](QDialog *ADialog) {
            if (auto *mp3 = qobject_cast<TMP3SettingsForm *>(ADialog)) {
                mp3->VBRRadioButton()->click();
                mp3->VBRComboBox()->setCurrentIndex(1);
            } else if (auto *wma = qobject_cast<TWMASettingsForm *>(ADialog)) {
                wma->FrequencyComboBox()->setCurrentIndex(1);
                wma->BitrateComboBox()->setCurrentIndex(wma->BitrateComboBox()->findText(QStringLiteral("96 kbps")));
            } else {
                auto *settings = qobject_cast<TEncoderSettingsForm *>(ADialog);
                settings->PresetList()->setCurrentIndex(1);
            }
            return int(QDialog::Accepted);
        });
        for (TEncoderMode mode :
             {emToMP3, emToOgg, emToFLAC, emToMPC, emToWAVPack, emToWMA, emToAAC, emToMP4, emToM4A}) {
            box->setCurrentIndex(TTavloMainForm::PositionOfMode(mode));
            form.Action(QStringLiteral("EncoderOptionsAction"))->trigger();
        }
        // Closing must succeed so the first window goes away before Stop and Start.
        EXPECT_TRUE(form.close());
    }
    Stop();
    Start();
    // The second window is built after Stop and Start, so it sees only what outlived the first
    // window.
    TTavloMainForm again(DefaultMainFormHooks());
    const TEncodeParams &s = again.EncoderSettings();
    EXPECT_FALSE(s.MP3EncodeParams.EncodeInCBR);
    EXPECT_EQ(s.MP3EncodeParams.VBRPreset, 1);
    EXPECT_EQ(s.OggEncodeParams.OggQuality, 1);
    EXPECT_EQ(s.FLACEncodeParams.FLACCompression, 1);
    EXPECT_EQ(s.MPCEncodeParams.Quality, 1);
    EXPECT_EQ(s.WAVPackEncodeParams.Quality, 1);
    EXPECT_EQ(s.AACEncodeParams.VBRQuality, 1);
    EXPECT_EQ(s.MP4EncodeParams.VBRQuality, 1);
    EXPECT_EQ(s.M4AEncodeParams.VBRQuality, 1);
    EXPECT_EQ(s.WMAEncodeParams.Frequency, 48000);
    EXPECT_EQ(s.WMAEncodeParams.CBRBitrate, 96);
    // The untouched gain settings kept their defaults (track normalization).
    EXPECT_TRUE(s.MP3EncodeParams.UseMP3TrackGain);
    EXPECT_FALSE(s.MP3EncodeParams.UseMP3Gain);

    // Opened again, the dialogs show the stored values.
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        if (auto *mp3 = qobject_cast<TMP3SettingsForm *>(ADialog)) {
            EXPECT_TRUE(mp3->VBRRadioButton()->isChecked());
            EXPECT_EQ(mp3->VBRComboBox()->currentIndex(), 1);
        } else if (auto *wma = qobject_cast<TWMASettingsForm *>(ADialog)) {
            EXPECT_EQ(wma->FrequencyComboBox()->currentIndex(), 1);
            EXPECT_EQ(wma->BitrateComboBox()->currentText(), QStringLiteral("96 kbps"));
        } else {
            EXPECT_EQ(qobject_cast<TEncoderSettingsForm *>(ADialog)->PresetList()->currentIndex(), 1);
        }
        return int(QDialog::Rejected);
    });
    auto *box = again.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"));
    // One preset dialog of each kind is reopened, along with the MP3 and WMA dialogs.
    for (TEncoderMode mode : {emToMP3, emToOgg, emToWMA, emToM4A}) {
        box->setCurrentIndex(TTavloMainForm::PositionOfMode(mode));
        again.Action(QStringLiteral("EncoderOptionsAction"))->trigger();
    }
}
