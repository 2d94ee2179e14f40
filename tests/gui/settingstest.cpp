// The main window's settings across a restart: Options.dat and columns.dat.
#include "guifixture.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "ui/mainlistmodel.h"
#include "ui/tavlomainform.h"
#include "ui/vexadragvirtualstringtree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>

namespace {

// Adds nothing to GuiFixture; the tests use the fixture's answer hook, message list, Start and
// Stop as they stand.
class SettingsTest : public GuiFixture
{
};

// Returns an empty array when the file cannot be opened, so a missing Options.dat fails the ASSERT
// below instead of reaching lines.first() on an empty list.
QByteArray readAll(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(SettingsTest, WindowSettingsAndTheColumnLayoutSurviveARestart)
{
    {
        // The inner scope destroys the first form before Stop(), so the files are read only after
        // that window is gone.
        TTavloMainForm form;
        form.show();
        form.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"))
            ->setCurrentIndex(TTavloMainForm::PositionOfMode(emToOgg));
        form.findChild<QCheckBox *>(QStringLiteral("GenerateCueCheckBox"))->setChecked(false);
        form.findChild<QCheckBox *>(QStringLiteral("WriteChaptersCheckBox"))->setChecked(false);
        form.EncoderSettings().OggEncodeParams.OggQuality = 7;
        QHeaderView *header = form.FileList()->header();
        header->resizeSection(2, 233);
        // Moves logical column 9 to visual position 0, which the second form must restore as
        // logicalIndex(0) == 9.
        header->moveSection(header->visualIndex(9), 0); // Year first
        header->hideSection(8);                         // no Genre
        // Sorts by column 1, yet the restored header is expected to show no sort indicator.
        form.FileList()->HeaderClicked(1);

        // The close question: No keeps the window, Yes closes it.
        FAnswer = [](const QString &) { return false; };
        // With the answer hook returning false, the close is refused and exactly one message,
        // Misc(13), has been shown.
        EXPECT_FALSE(form.close());
        EXPECT_EQ(FMessages, QStringList{Misc(13)});
        FAnswer = [](const QString &) { return true; };
        EXPECT_TRUE(form.close());
    }
    Stop();

    // Options.dat as the settings store writes it: ASCII lines ended by CR LF.
    const QByteArray options = readAll(TPlixGlobal::OptionsFilename());
    ASSERT_FALSE(options.isEmpty());
    // Splitting on '\n' leaves each '\r' in place and an empty last element after the final CR LF,
    // so "</items>" sits at size() - 2.
    const QList<QByteArray> lines = options.split('\n');
    EXPECT_EQ(lines.first(), QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r"));
    EXPECT_EQ(lines.at(1), QByteArray("<items>\r"));
    EXPECT_EQ(lines.at(lines.size() - 2), QByteArray("</items>\r"));
    EXPECT_TRUE(lines.last().isEmpty());
    // An item line has a name without quotes or markup characters, a type from 0 to 3, and text
    // without angle brackets.
    const QRegularExpression item(QStringLiteral("^<item name=\"[^\"<>&]+\" type=\"[0-3]\">[^<>]*</item>\r$"));
    for (int i = 2; i < lines.size() - 2; ++i)
        EXPECT_TRUE(item.match(QString::fromLatin1(lines.at(i))).hasMatch()) << lines.at(i).toStdString();
    // Type 2 items hold integers and type 3 items booleans, stored as 0 or -1.
    EXPECT_TRUE(options.contains("<item name=\"ActiveEncoderType\" type=\"2\">6</item>\r\n"));
    EXPECT_TRUE(options.contains("<item name=\"GenerateCueFile\" type=\"3\">0</item>\r\n"));
    EXPECT_TRUE(options.contains("<item name=\"AS_WriteChapters\" type=\"3\">0</item>\r\n"));
    EXPECT_TRUE(options.contains("<item name=\"OGG_Quality\" type=\"2\">7</item>\r\n"));
    EXPECT_TRUE(options.contains("<item name=\"TavloMainForm\" type=\"1\">"));
    EXPECT_TRUE(QFile::exists(TPlixGlobal::ColumnsFilename()));

    // Start() begins a second run that reads the files the first form wrote.
    Start();
    TTavloMainForm again;
    EXPECT_EQ(again.ActiveEncoderMode(), emToOgg);
    EXPECT_FALSE(again.findChild<QCheckBox *>(QStringLiteral("GenerateCueCheckBox"))->isChecked());
    EXPECT_FALSE(again.findChild<QCheckBox *>(QStringLiteral("WriteChaptersCheckBox"))->isChecked());
    EXPECT_EQ(again.EncoderSettings().OggEncodeParams.OggQuality, 7);
    QHeaderView *header = again.FileList()->header();
    EXPECT_EQ(header->sectionSize(2), 233);
    EXPECT_EQ(header->logicalIndex(0), 9);
    EXPECT_TRUE(header->isSectionHidden(8));
    EXPECT_EQ(header->sortIndicatorSection(), -1); // saved without a sort column
    // The headers are translated again after the saved layout was read.
    EXPECT_EQ(again.ListModel()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Year"));
}

TEST_F(SettingsTest, AMissingFormatPositionFallsBackToMP4)
{
    // 42 matches no position in the format list, so the form falls back to emToMP4.
    PlixGlobal()->Reg()->SetInteger(QStringLiteral("ActiveEncoderType"), 42);
    TTavloMainForm form;
    EXPECT_EQ(form.ActiveEncoderMode(), emToMP4);
}

// "Capitalize words" of the tag panel is kept across a restart, ticked or not.
TEST_F(SettingsTest, CapitalizeWordsSurvivesARestart)
{
    // The false pass starts from the settings the true pass saved, so it shows that an untick is
    // written too, not just left at a default.
    for (const bool ticked : {true, false}) {
        {
            TTavloMainForm form;
            form.show();
            form.findChild<QCheckBox *>(QStringLiteral("CapitalizeCheckBox"))->setChecked(ticked);
            EXPECT_TRUE(form.close());
        }
        Stop();
        // A ticked box is stored as -1 and an unticked one as 0.
        EXPECT_TRUE(readAll(TPlixGlobal::OptionsFilename())
                        .contains(QByteArray("<item name=\"CapitalizeWords\" type=\"3\">") + (ticked ? "-1" : "0") +
                                  "</item>\r\n"))
            << ticked;
        Start();
        TTavloMainForm again;
        EXPECT_EQ(again.findChild<QCheckBox *>(QStringLiteral("CapitalizeCheckBox"))->isChecked(), ticked);
    }
}
