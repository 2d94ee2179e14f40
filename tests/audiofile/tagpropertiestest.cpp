// Tag properties of the facade: the value choice among tag formats, the
// setters on the ID3v2 model, the rating scale and replay gain values.
#include "audiofixtures.h"
#include "testsupport.h"

#include "audiofile/id3v1/vexaid3v1tag.h"
#include "audiofile/id3v2/id3v2tagiterator.h"
#include "audiofile/id3v2/vexaaudiofileid3v2propertygetter.h"
#include "audiofile/id3v2/vexaaudiofileid3v2tagclass.h"
#include "audiofile/id3v2/vexaid3v2commentfield.h"
#include "audiofile/id3v2/vexaid3v2popmfield.h"
#include "audiofile/id3v2/vexaid3v2textfield.h"
#include "audiofile/id3v2/vexaid3v2txxxwxxxfield.h"
#include "audiofile/vexaaudiofile.h"
#include "audiofile/vexaaudiofilehelper.h"
#include "audiofile/vexatagvaluechooser.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// A format whose title and current track are given.
class StubGetter : public TVexaAudioFileAbstractPropertyGetter
{
public:
    // Passes a null pointer to the base, so this getter reads no tag and answers only from the two
    // fields it is given.
    StubGetter(const QString &ATitle, qint32 ATrack)
        : TVexaAudioFileAbstractPropertyGetter(nullptr), FTitle(ATitle), FTrack(ATrack)
    {
    }
    // Only the title has text; any other text property gives an empty string. The first test shows
    // that an empty title makes the chooser move on to the next format.
    QString GetText(TVexaTagProperty AProperty) const override { return AProperty == tpTitle ? FTitle : QString(); }
    // Only the current track has a number; any other number property gives -1. The second test
    // shows that -1 also lets a later format supply the value.
    qint32 GetNumber(TVexaTagProperty AProperty) const override { return AProperty == tpCurrentTrack ? FTrack : -1; }

private:
    QString FTitle;
    qint32 FTrack;
};

// A tag of one kind that exists: either it answers through a stub getter, or
// (StubTag with a key) its own getter reads the key of the kind's column.
class StubTag : public TVexaAbstractTagClass
{
public:
    // Marks the tag as present and installs a StubGetter, so property lookups go through that
    // getter. No key is stored, so GetContentByKey gives an empty string for every key.
    StubTag(TVexaTagKind AKind, const QString &ATitle, qint32 ATrack = -1) : TVexaAbstractTagClass(AKind)
    {
        FExists = true;
        FPropertyGetter = std::make_unique<StubGetter>(ATitle, ATrack);
    }
    // Installs no stub getter and answers one key with one value. The first test uses it for
    // Lyrics3v2 and ID3v1, whose titles the chooser finds under "ETT" and "Title".
    StubTag(TVexaTagKind AKind, const QByteArray &AKey, const QString &AValue)
        : TVexaAbstractTagClass(AKind), FKey(AKey), FValue(AValue)
    {
        FExists = true;
    }
    // Version, size, loading and saving are inert because these tags are only read through the
    // chooser, never parsed or written.
    QString GetVersion() const override { return {}; }
    qint64 GetSize() const override { return 0; }
    void LoadFromStream(QIODevice &, const QString &, qint64, TVexaSeekOrigin) override {}
    void SaveToStream(QIODevice &) override {}
    // Matches the stored key exactly; any other key gives an empty string.
    QString GetContentByKey(const QByteArray &AKey) const override { return AKey == FKey ? FValue : QString(); }

private:
    QByteArray FKey;
    QString FValue;
};

QString chooseTitle(const TVexaTagValueChooser &AChooser)
{
    return AChooser.ChooseText(tpTitle);
}

} // namespace

TEST(TagValueChoice, OrderAmongTheFormatsByFileType)
{
    // Each format's title spells its own name, so the expected string shows which format won. The
    // empty variants let a format exist while offering no title.
    const StubTag id3v2(tkID3v2, QStringLiteral("id3v2")), ape(tkAPEv2, QStringLiteral("ape")),
        vorbis(tkVorbis, QStringLiteral("vorbis")), emptyID3v2(tkID3v2, QStringLiteral("")),
        emptyAPEv2(tkAPEv2, QStringLiteral(""));
    // These two answer by key instead of through a stub getter.
    const StubTag lyrics(tkLyrics3v2, "ETT", QStringLiteral("lyrics3")),
        id3v1(tkID3v1, "Title", QStringLiteral("id3v1"));
    TVexaTagValueChooser c;
    c.FileType = aftMPEG;
    c.Tags[tkID3v2] = &id3v2;
    c.Tags[tkAPEv2] = &ape;
    c.Tags[tkVorbis] = &vorbis;
    c.Tags[tkLyrics3v2] = &lyrics;
    c.Tags[tkID3v1] = &id3v1;
    // For MPEG with every slot filled, ID3v2 comes first.
    EXPECT_EQ(chooseTitle(c), QStringLiteral("id3v2"));
    // The flag moves APEv2 ahead of ID3v2, so "ape" wins while ID3v2 still has a title.
    c.GiveAPE2Priority = true;
    EXPECT_EQ(chooseTitle(c), QStringLiteral("ape"));
    c.GiveAPE2Priority = false;
    // With the flag off again, an empty ID3v2 title does not count as a value, so the chooser
    // falls through to APEv2.
    c.Tags[tkID3v2] = &emptyID3v2;
    EXPECT_EQ(chooseTitle(c), QStringLiteral("ape"));
    // Once APEv2 is empty too, Lyrics3v2 is next, ahead of ID3v1.
    c.Tags[tkAPEv2] = &emptyAPEv2;
    EXPECT_EQ(chooseTitle(c), QStringLiteral("lyrics3"));
    // A null slot is skipped like an absent tag, which leaves ID3v1.
    c.Tags[tkLyrics3v2] = nullptr;
    EXPECT_EQ(chooseTitle(c), QStringLiteral("id3v1"));

    c.FileType = aftMPEGPlus; // APEv2, then ID3v1: the ID3v2 title takes no part
    c.Tags[tkID3v2] = &id3v2;
    // APEv2 is still empty here, and ID3v2 is not consulted for this type even though its title is
    // back, so ID3v1 answers.
    EXPECT_EQ(chooseTitle(c), QStringLiteral("id3v1"));
    c.FileType = aftFLAC;
    // FLAC reads only Vorbis among the filled slots.
    EXPECT_EQ(chooseTitle(c), QStringLiteral("vorbis"));
    c.FileType = aftWMA; // no ASF tag: nothing
    EXPECT_EQ(chooseTitle(c), QString());
    c.FileType = aftUnknown;
    EXPECT_EQ(chooseTitle(c), QString());
    // For the ID3v2 cache type, an empty ID3v2 title falls back to ID3v1, as it does for MPEG.
    c.FileType = aftID3v2Cache;
    c.Tags[tkID3v2] = &emptyID3v2;
    EXPECT_EQ(chooseTitle(c), QStringLiteral("id3v1"));
}

TEST(TagValueChoice, IntegersAndTheID3v1Track)
{
    const StubTag id3v2(tkID3v2, QString(), -1), ape(tkAPEv2, QString(), 7);
    TVexaID3v1Tag id3v1;
    // Uses a real ID3v1 tag, so the track comes from the integer stored under "Track". The tag is
    // marked as existing like the stubs.
    id3v1.SetContentByKeyAsInteger("Track", 5);
    id3v1.SetExists(true);
    TVexaTagValueChooser c;
    c.FileType = aftMPEG;
    c.Tags[tkID3v2] = &id3v2;
    c.Tags[tkID3v1] = &id3v1;
    const auto track = [&] { return c.ChooseNumber(tpCurrentTrack); };
    // ID3v2's -1 counts as unset, so ID3v1's 5 wins.
    EXPECT_EQ(track(), 5);
    c.Tags[tkAPEv2] = &ape;
    // Once APEv2 is present, it ranks ahead of ID3v1 for MPEG.
    EXPECT_EQ(track(), 7);
    c.FileType = aftOGG; // the ID3v1 track does not take part
    // ID3v2 still gives -1 and ID3v1 is ignored for OGG, so no format supplies a track.
    EXPECT_EQ(track(), -1);
}

// Values are snapped onto the steps 0, 25, 51 … 255. Worked example: 21 lies four below 25, so it
// goes one step higher to 51, while 20 lies five below and still gives 25.
TEST(RatingScale, SnapsEveryValueToTheNearestStep)
{
    const struct {
        int in, out;
    } cases[] = {// Values up to five below a step go one step higher (so 200 gives 229).
                 {0, 0},     {1, 25},    {20, 25},   {21, 51},   {24, 51},   {25, 25},   {26, 51},
                 {46, 51},   {47, 76},   {51, 51},   {52, 76},   {71, 76},   {72, 102},  {76, 76},
                 {77, 102},  {97, 102},  {98, 127},  {102, 102}, {103, 127}, {122, 127}, {123, 153},
                 {127, 127}, {128, 153}, {148, 153}, {149, 178}, {153, 153}, {154, 178}, {173, 178},
                 {174, 204}, {178, 178}, {179, 204}, {199, 204}, {200, 229}, {203, 229}, {204, 204},
                 {205, 229}, {224, 229}, {225, 255}, {228, 255}, {229, 229}, {230, 255}, {255, 255}};
    // Streaming the input makes a failure name the value that snapped wrongly.
    for (const auto &c : cases)
        EXPECT_EQ(TVexaAudioFile::SnapRating(c.in), c.out) << c.in;
}

TEST(TagProperties, TrackSettersOnTheModel)
{
    // before is the starting "TRCK" text; current chooses SetCurrentTrack over SetTotalTrack;
    // value is what is set; after is the expected frame text.
    const struct {
        const char *before; // nullptr: no "TRCK" frame
        bool current;
        int value;
        const char *after;
    } cases[] = {
        {nullptr, false, 12, "12"}, {"3", false, 12, "3/12"}, {"", false, 12, "-1/12"},
        {"3/12", true, 4, "4/12"},  {nullptr, true, 4, "4"},  {"/12", true, 2, "2/12"},
    };
    for (const auto &c : cases) {
        // A fresh file per case keeps one case's frame from carrying into the next.
        TVexaAudioFile file;
        if (c.before)
            file.ID3v2Tag()->SetTextFrame("TRCK", QString::fromLatin1(c.before));
        if (c.current)
            file.SetCurrentTrack(c.value);
        else
            file.SetTotalTrack(c.value);
        const TVexaID3v2TextField *frame = file.ID3v2Tag()->FindTextFrame("TRCK");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Content(), QString::fromLatin1(c.after)) << (c.before ? c.before : "(none)");
    }
    TVexaAudioFile file;
    // The model starts without a "TRCK" frame, and setting -1 does not create one.
    file.SetCurrentTrack(-1); // "not set" makes no frame
    EXPECT_EQ(file.ID3v2Tag()->FindTextFrame("TRCK"), nullptr);
}

TEST(TagProperties, TrackTextsRead)
{
    TVexaAudioFile file;
    file.ID3v2Tag()->SetTextFrame("TRCK", QStringLiteral("3/12"));
    EXPECT_EQ(file.GetCurrentTrack(), 3);
    EXPECT_EQ(file.GetTotalTrack(), 12);
    // Without a number before the slash, the current track reads as -1 while the total is still
    // 12.
    file.ID3v2Tag()->SetTextFrame("TRCK", QStringLiteral("/12"));
    EXPECT_EQ(file.GetCurrentTrack(), -1);
    EXPECT_EQ(file.GetTotalTrack(), 12);
}

TEST(TagProperties, SettersWriteTheirFrames)
{
    TVexaAudioFile file;
    file.SetForceSaveContentsFromID3v2(true); // the active type becomes MPEG
    file.SetTitle(QStringLiteral("  Title\t"));
    file.SetComment(QStringLiteral("A comment"));
    file.SetGenre(QStringLiteral("(17)(6)"));
    file.SetMedia(QStringLiteral("CD/DD"));
    file.SetArtistURL(QStringLiteral("http://example.org/a"));
    file.SetLyrics(QStringLiteral("la la"));
    // Unlike the title, this custom field keeps its blanks.
    file.SetCustomTagField2(QStringLiteral(" kept "));
    file.SetTIPL(QStringLiteral("producer\r\nSomeone"));
    // The -1 time parts are left out, so the saved text holds the date only.
    file.SetRecordingDate({2001, 5, 17, -1, -1, -1});
    file.SetQuality(tqGood);
    file.SetObscure(3);
    file.SetReleaseType(TReleaseType::rtAlbum);
    EXPECT_EQ(file.GetTitle(), QStringLiteral("Title"));
    EXPECT_EQ(file.GetComment(), QStringLiteral("A comment"));
    // The comment is also written as a user text, besides the comment the getter reads.
    EXPECT_EQ(file.ID3v2Tag()->FindUserText(QStringLiteral("#Nimbal Comment"))->Content(), QStringLiteral("A comment"));
    EXPECT_EQ(file.GetGenre(), QStringLiteral("Rock, Grunge"));
    EXPECT_EQ(file.GetMedia(), QStringLiteral("CD (DDD)"));
    EXPECT_EQ(file.GetArtistURL(), QStringLiteral("http://example.org/a"));
    EXPECT_EQ(file.GetLyrics(), QStringLiteral("la la"));
    EXPECT_EQ(file.GetCustomTagField2(), QStringLiteral(" kept "));
    EXPECT_EQ(file.GetTIPL(), QStringLiteral("producer\r\nSomeone"));
    EXPECT_EQ(TVexaAudioFileHelper::DateToSaveText(file.GetRecordingDate()), QStringLiteral("2001-05-17"));
    EXPECT_EQ(file.GetQuality(), tqGood);
    EXPECT_EQ(file.GetObscure(), 3);
    EXPECT_EQ(file.GetReleaseType(), TReleaseType::rtAlbum);
    file.SetObscure(0); // integer user texts go away at 0
    EXPECT_EQ(file.ID3v2Tag()->FindUserText(QStringLiteral("#Nimbal Obscure")), nullptr);
}

// Every property's setter writes the place its getter reads, no two properties
// share a place, and every value survives the model's cache file.
TEST(TagProperties, EveryPropertyReadsBackWhatItsSetterWrote)
{
    using T = TVexaTagPropertyTable;
    // Each value contains the property's name, so two properties that wrote to one place would
    // show the wrong name. Text values are padded to test trimming, and list values join two items
    // with CRLF.
    const auto text = [](const T::TRow &ARow) {
        const QString name = QLatin1String(ARow.Name);
        if (ARow.Property == tpBPM)
            return QStringLiteral("120"); // the frame holds a number only
        return ARow.Form == T::vfList ? QStringLiteral("%1 one\r\n%1 two").arg(name)
                                      : QStringLiteral(" %1 value ").arg(name);
    };
    const auto number = [](const T::TRow &ARow) {
        // Rating takes 204, which is already a step on the scale and so reads back unchanged. The
        // other numbers run from 1 to 5; for example, tpCurrentTrack itself gets 1.
        return ARow.Property == tpRating ? 204 : (ARow.Property - tpCurrentTrack) % 5 + 1;
    };
    const auto date = [](const T::TRow &ARow) {
        // Adding the property to the year gives each date property a distinct date, so a shared
        // place shows up as a wrong year.
        return TVexaAudioFileDateRecord{2000 + ARow.Property, 5, 17, 10, 11, 12};
    };
    // AInModel: the blanks the custom fields keep do not survive the file's frames.
    const auto expectEveryValue = [&](const TVexaAudioFile &AFile, bool AInModel) {
        const char *where = AInModel ? " in the model" : " from the cache file";
        for (const T::TRow &row : T::Rows()) {
            switch (row.Form) {
            case T::vfText:
            case T::vfList:
                // Rows flagged to keep blanks read back padded only in the model; after the cache
                // file every text reads back trimmed.
                EXPECT_EQ(AFile.GetText(row.Property),
                          AInModel && (row.Flags & T::pfKeepBlanks) ? text(row) : text(row).trimmed())
                    << row.Name << where;
                break;
            case T::vfNumber:
                EXPECT_EQ(AFile.GetNumber(row.Property), number(row)) << row.Name << where;
                break;
            case T::vfDate:
                EXPECT_EQ(TVexaAudioFileHelper::DateToSaveText(AFile.GetDate(row.Property)),
                          TVexaAudioFileHelper::DateToSaveText(date(row)))
                    << row.Name << where;
                break;
            case T::vfFeaturedArtist:
                // Nothing is set for this form, so nothing is checked.
                break; // no setter; the reader turns it into the multiple artists
            }
        }
    };

    TVexaAudioFile model(false, false, true); // version 2.4 keeps every frame
    model.SetForceSaveContentsFromID3v2(true);
    for (const T::TRow &row : T::Rows()) {
        if (row.Form == T::vfText || row.Form == T::vfList)
            model.SetText(row.Property, text(row));
        else if (row.Form == T::vfNumber)
            model.SetNumber(row.Property, number(row));
        else if (row.Form == T::vfDate)
            model.SetDate(row.Property, date(row));
    }
    expectEveryValue(model, true);

    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("model.ID32"));
    // The cache file holds the ID3v2 tag only. Loading it into a fresh file checks that every
    // frame survives writing and parsing.
    model.SaveID3v2CacheAsFile(cache);
    TVexaAudioFile loaded;
    ASSERT_TRUE(loaded.LoadFromFile(cache));
    expectEveryValue(loaded, false);
}

TEST(GenreTranslation, Texts)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"(17)", "Rock"},
                 {"(17)Rock", "Rock"},
                 {"(17)(6)", "Rock, Grunge"},
                 {"Jazz", "Jazz"},
                 {"(RX)", "RX"},
                 {"(17)Other", "Rock, Other"},
                 {"(17", "17"},
                 {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TVexaAudioFileID3v2PropertyGetter::TranslateGenre(QString::fromLatin1(c.in)),
                  QString::fromLatin1(c.out))
            << c.in;
}

TEST(TagProperties, RatingSetterAndPreferenceComment)
{
    TVexaAudioFile file;
    // A rating frame under another address must survive SetRating untouched.
    file.ID3v2Tag()->AddTagItem(new TVexaID3v2POPMField(QByteArrayLiteral("someone@example.org"), 51));
    // SetRating adds a second frame under "Default" and stores the raw 200 there, without
    // snapping.
    file.SetRating(200);
    TID3v2TagIterator *it = file.ID3v2Tag()->ID3v2Iterator();
    ASSERT_EQ(it->POPMCount(), 2);
    EXPECT_EQ(it->FindPOPMFrame(QStringLiteral("Default"))->Rating(), 200);
    EXPECT_EQ(it->FindPOPMFrame(QStringLiteral("someone@example.org"))->Rating(), 51);

    TVexaAudioFile other;
    other.AddCOMMItemToID3v2List(QStringLiteral("MusicMatch_Preference"), QStringLiteral("Good"));
    other.AddTXXXItemToID3v2List(QStringLiteral("#Nimbal Rating"), QStringLiteral("153"));
    other.SetRating(200);
    EXPECT_EQ(other.GetRating(), 229);
    EXPECT_EQ(other.ID3v2Tag()->FindUserText(QStringLiteral("#Nimbal Rating")), nullptr);
    EXPECT_NE(other.ID3v2Tag()->FindComment(QStringLiteral("MusicMatch_Preference")), nullptr);
    // A rating of 0 also removes the preference comment.
    other.SetRating(0);
    EXPECT_EQ(other.GetRating(), 0);
    EXPECT_EQ(other.ID3v2Tag()->FindComment(QStringLiteral("MusicMatch_Preference")), nullptr);
}

class TagPropertiesFileTest : public ::testing::Test
{
protected:
    // Encodes the audio once for the whole suite and only if lame is installed; "-b 128" asks lame
    // for a 128 kbps bitrate. sAudio stays empty otherwise, and SetUp then skips every test.
    static void SetUpTestSuite()
    {
        sDir = new QTemporaryDir;
        const QString path = sDir->filePath(QStringLiteral("base.mp3"));
        if (testsupport::haveTool(QStringLiteral("lame")) &&
            lameMp3(path, {QStringLiteral("-b"), QStringLiteral("128")}, 2.0))
            sAudio = readFile(path);
    }
    static void TearDownTestSuite()
    {
        // Deleting the shared directory also removes the encoded file; sAudio keeps its own copy
        // of the bytes.
        delete sDir;
        sDir = nullptr;
    }
    void SetUp() override
    {
        if (sAudio.isEmpty())
            GTEST_SKIP() << "lame is not installed";
    }
    // The ID3v2 tag a fileless model writes after AFill set it up.
    QByteArray id3v2(const std::function<void(TVexaAudioFile &)> &AFill)
    {
        // The model has no file behind it, so its cache file holds nothing but the ID3v2 tag.
        // Those bytes can then be placed in front of the audio.
        TVexaAudioFile model;
        AFill(model);
        const QString cache = FDir.filePath(QStringLiteral("model.ID32"));
        model.SaveID3v2CacheAsFile(cache);
        return readFile(cache);
    }
    QString make(const QByteArray &AData)
    {
        const QString p = FDir.filePath(QStringLiteral("test.mp3"));
        EXPECT_TRUE(writeFile(p, AData));
        return p;
    }

    static QTemporaryDir *sDir;
    static QByteArray sAudio;
    // FDir is per test, so every test writes its own "model.ID32" and "test.mp3".
    QTemporaryDir FDir;
};
QTemporaryDir *TagPropertiesFileTest::sDir = nullptr;
QByteArray TagPropertiesFileTest::sAudio;

TEST_F(TagPropertiesFileTest, FallsBackToID3v1AndTrims)
{
    // Empty title and "/12" leave ID3v2 without a title or a current track, so those must come
    // from the ID3v1 tag appended after the audio.
    const QByteArray tag = id3v2([](TVexaAudioFile &m) {
        m.SetArtist(QStringLiteral("  Spaced Artist \t"));
        m.SetTitle(QString());
        m.ID3v2Tag()->SetTextFrame("TRCK", QStringLiteral("/12"));
    });
    TVexaAudioFile file;
    ASSERT_TRUE(file.LoadFromFile(make(tag + sAudio + id3v1Tag("Id3v1 title", 5))));
    EXPECT_EQ(file.GetTitle(), QStringLiteral("Id3v1 title"));
    EXPECT_EQ(file.GetArtist(), QStringLiteral("Spaced Artist"));
    // The current track comes from ID3v1, while the total still comes from ID3v2's "/12".
    EXPECT_EQ(file.GetCurrentTrack(), 5);
    EXPECT_EQ(file.GetTotalTrack(), 12);
    EXPECT_EQ(file.GetGenre(), QStringLiteral("Rock")); // ID3v1 genre 17
}

TEST_F(TagPropertiesFileTest, RatingReadsBackOnTheScale)
{
    const QByteArray tag = id3v2([](TVexaAudioFile &m) { m.SetRating(200); });
    TVexaAudioFile file;
    ASSERT_TRUE(file.LoadFromFile(make(tag + sAudio)));
    // Written as 200, the rating reads back snapped to 229 after a full file round trip.
    EXPECT_EQ(file.GetRating(), 229);
    ASSERT_NE(file.ID3v2Tag()->ID3v2Iterator()->FindPOPMFrame(QStringLiteral("Default")), nullptr);
}

TEST_F(TagPropertiesFileTest, ReplayGainTexts)
{
    const QByteArray tag = id3v2([](TVexaAudioFile &m) {
        m.AddTXXXItemToID3v2List(QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("-6.48 dB"));
        m.AddTXXXItemToID3v2List(QStringLiteral("REPLAYGAIN_TRACK_PEAK"), QStringLiteral("0.988"));
        // This album gain is given as a bare number with no "dB" suffix.
        m.AddTXXXItemToID3v2List(QStringLiteral("REPLAYGAIN_ALBUM_GAIN"), QStringLiteral("150"));
    });
    // German writes decimals with a comma. Getting equal results under both locales shows the
    // texts are parsed the same way whatever the default locale is.
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale(QLocale::German)}) {
        // A default-constructed QLocale holds the current default, so it is restored at the end
        // and later tests see the old locale.
        const QLocale previous;
        QLocale::setDefault(locale);
        TVexaAudioFile file;
        ASSERT_TRUE(file.LoadFromFile(make(tag + sAudio)));
        EXPECT_DOUBLE_EQ(file.GetReplayTrackGain(), -6.48);
        EXPECT_DOUBLE_EQ(file.GetReplayTrackPeak(), 0.988);
        EXPECT_DOUBLE_EQ(file.GetReplayAlbumGain(), 1.0); // above 100
        EXPECT_DOUBLE_EQ(file.GetReplayAlbumPeak(), 0.0); // not tagged
        // The track gain is reported as found in an ID3v2 frame; the album peak is not, since no
        // such text was added.
        EXPECT_TRUE(file.ID3v2TrackGain());
        EXPECT_FALSE(file.ID3v2AlbumPeak());
        QLocale::setDefault(previous);
    }
}

TEST(TagProperties, PlayCounterOfAFileWithoutID3v2TakesTheID3v1Contents)
{
    TVexaAudioFile file;
    file.ID3v1Tag()->SetContentByKey("Title", QStringLiteral(" From v1 "));
    file.ID3v1Tag()->SetContentByKeyAsInteger("Track", 4);
    file.ID3v1Tag()->SetExists(true);
    // The file has no ID3v2 tag. Writing the play counter builds one, copying ID3v1's title with
    // its blanks trimmed and its track as plain text.
    file.UpdatePCNT(9);
    EXPECT_EQ(file.ID3v2PCNT(), 9u);
    EXPECT_EQ(file.ID3v2Tag()->FindTextFrame("TIT2")->Content(), QStringLiteral("From v1"));
    EXPECT_EQ(file.ID3v2Tag()->FindTextFrame("TRCK")->Content(), QStringLiteral("4"));
}
