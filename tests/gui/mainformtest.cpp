// The main window's list: adding files (rows from the audio file library and
// the decoder), drops from the file manager, removing, the actions' states.
#include "guifixture.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "ui/mainlistmodel.h"
#include "ui/tavlomainform.h"
#include "ui/vexadragvirtualstringtree.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

class MainFormTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Stand-ins for the properties and analyser windows, so that their actions show.
        TTavloMainFormHooks hooks;
        hooks.ShowProperties = [this](QWidget *, const QString &AFile) { FOpened << AFile; };
        hooks.Analyse = [this](QWidget *, const QStringList &AFiles) { FOpened << AFiles; };
        FForm = std::make_unique<TTavloMainForm>(hooks);
        FForm->show();
    }
    void TearDown() override
    {
        FForm.reset();
        GuiFixture::TearDown();
    }
    QStringList Rows() const { return FForm->ListModel()->Filenames(); }
    QPoint RowCenter(int ARow) const
    {
        return FForm->FileList()->visualRect(FForm->ListModel()->index(ARow, 0)).center();
    }
    QPoint BelowRows() const { return QPoint(5, FForm->FileList()->viewport()->height() - 3); }
    bool Enabled(const char *AAction) const { return FForm->Action(QString::fromLatin1(AAction))->isEnabled(); }

    std::unique_ptr<TTavloMainForm> FForm;
    QStringList FOpened;
};

} // namespace

TEST_F(MainFormTest, AddedFilesShowTheLibrarysPropertiesAndTheDecodedLength)
{
    const QString a = MakeMp3(QStringLiteral("a.mp3"), 3, QStringLiteral("Artist A"), QStringLiteral("Song A"),
                              QStringLiteral("Album X"), 2001);
    if (a.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    const QString b = MakeMp3(QStringLiteral("b.mp3"), 2, QStringLiteral("Artist B"), QStringLiteral("Song B"),
                              QStringLiteral("Album X"), 2001);
    const QString c = MakeWav(QStringLiteral("c.wav"), 1.5);
    EXPECT_EQ(FForm->HeaderLineText(), Misc(21));
    ASSERT_TRUE(FForm->AddItems({a, b, c}, false));
    ASSERT_EQ(Rows(), (QStringList{a, b, c}));

    const TMainListEntry &e = FForm->ListModel()->Entry(0);
    EXPECT_EQ(e.Artist, QStringLiteral("Artist A"));
    EXPECT_EQ(e.Title, QStringLiteral("Song A"));
    EXPECT_EQ(e.Album, QStringLiteral("Album X"));
    EXPECT_EQ(e.Year, 2001);
    EXPECT_EQ(e.Bitrate, 128);
    EXPECT_EQ(e.Duration, 3);
    EXPECT_EQ(e.FileSize, QFileInfo(a).size());
    EXPECT_NEAR(e.PlayLength, 3.0, 0.1);
    // The WAV length is exact: 1.5 s of samples.
    EXPECT_DOUBLE_EQ(FForm->ListModel()->Entry(2).PlayLength, 1.5);
    const auto cell = [this](int ARow, int ACol) { return FForm->ListModel()->index(ARow, ACol).data().toString(); };
    EXPECT_EQ(cell(0, TMainListModel::colLength), QStringLiteral("00:03"));
    EXPECT_EQ(cell(0, TMainListModel::colBitrate), QStringLiteral("128 kbps"));
    EXPECT_EQ(cell(0, TMainListModel::colYear), QStringLiteral("2001"));

    // The tag panel is prefilled with what occurs more than once.
    EXPECT_EQ(FForm->findChild<QLineEdit *>(QStringLiteral("AlbumEdit"))->text(), QStringLiteral("Album X"));
    EXPECT_EQ(FForm->findChild<QSpinBox *>(QStringLiteral("YearEdit"))->value(), 2001);
    EXPECT_EQ(FForm->HeaderLineText(), Format(Misc(45), {3, 0}));
}

TEST_F(MainFormTest, DroppedFilesAndFoldersGoBehindTheRowTheyLandOnInTheirOrder)
{
    QStringList rows;
    for (const char *n : {"r0.wav", "r1.wav", "r2.wav"})
        rows << MakeWav(QString::fromLatin1(n), 0.2);
    ASSERT_TRUE(FForm->AddItems(rows, false));
    const QString x = MakeWav(QStringLiteral("x.wav"), 0.2);
    const QString y = MakeWav(QStringLiteral("y.WAV"), 0.2);
    const QString z = MakeWav(QStringLiteral("z.wav"), 0.2);
    QFile notes(Dir() + QStringLiteral("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not audio");
    notes.close();

    // Three files (and a text file, which is skipped) dropped on the second row.
    FForm->FileList()->DropFiles({x, notes.fileName(), y, z}, RowCenter(1));
    ASSERT_TRUE(WaitFor([this] { return Rows().size() == 6; }));
    EXPECT_EQ(Rows(), (QStringList{rows[0], rows[1], x, y, z, rows[2]}));

    // A folder dropped on a row brings its audio files (subfolders included,
    // hidden ones not) behind it; dropped below the rows, they are appended.
    QDir(Dir()).mkpath(QStringLiteral("album/cd2"));
    QDir(Dir()).mkpath(QStringLiteral("album/.hidden"));
    const QString f1 = MakeWav(QStringLiteral("album/f1.wav"), 0.2);
    const QString f2 = MakeWav(QStringLiteral("album/cd2/f2.wav"), 0.2);
    MakeWav(QStringLiteral("album/.hidden/f3.wav"), 0.2);
    QFile(Dir() + QStringLiteral("album/empty.mp3")).open(QIODevice::WriteOnly);
    FForm->FileList()->DropFiles({Dir() + QStringLiteral("album")}, RowCenter(0));
    ASSERT_TRUE(WaitFor([this] { return Rows().size() == 8; }));
    const QStringList fromFolder = Rows().mid(1, 2);
    EXPECT_EQ(QSet<QString>(fromFolder.begin(), fromFolder.end()), (QSet<QString>{f1, f2}));
    EXPECT_EQ(Rows().at(0), rows[0]);
    EXPECT_EQ(Rows().mid(3), (QStringList{rows[1], x, y, z, rows[2]}));

    const QStringList before = Rows();
    FForm->FileList()->DropFiles({Dir() + QStringLiteral("album")}, BelowRows());
    ASSERT_TRUE(WaitFor([this] { return Rows().size() == 10; }));
    EXPECT_EQ(Rows().mid(0, 8), before);
    const QStringList appended = Rows().mid(8);
    EXPECT_EQ(QSet<QString>(appended.begin(), appended.end()), (QSet<QString>{f1, f2}));

    // A single picture is ignored.
    QFile(Dir() + QStringLiteral("cover.gif")).open(QIODevice::WriteOnly);
    FForm->FileList()->DropFiles({Dir() + QStringLiteral("cover.gif")}, BelowRows());
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows().size(), 10);
}

TEST_F(MainFormTest, TheFileManagersDropReachesTheListAndOtherDataIsRefused)
{
    const QString r0 = MakeWav(QStringLiteral("r0.wav"), 0.2);
    const QString r1 = MakeWav(QStringLiteral("r1.wav"), 0.2);
    ASSERT_TRUE(FForm->AddItems({r0, r1}, false));
    const QString x = MakeWav(QStringLiteral("x.wav"), 0.2);
    QWidget *viewport = FForm->FileList()->viewport();

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/song.mp3"))});
    QDragEnterEvent refused(RowCenter(0), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(x)});
    QDragEnterEvent enter(RowCenter(0), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(RowCenter(0)), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(WaitFor([this] { return Rows().size() == 3; }));
    EXPECT_EQ(Rows(), (QStringList{r0, x, r1}));
}

TEST_F(MainFormTest, DraggingTheSelectedRowsMovesThemAsABlockWithTheMouse)
{
    QStringList rows;
    for (int i = 0; i < 5; ++i)
        rows << MakeWav(Format(QStringLiteral("d%d.wav"), {i}), 0.1);
    ASSERT_TRUE(FForm->AddItems(rows, false));
    TVexaDragVirtualStringTree *list = FForm->FileList();
    list->SelectRows({0, 1});
    QSignalSpy moved(list, &TVexaDragVirtualStringTree::OnMoveItems);
    QWidget *viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowCenter(0));
    // Moves with the button held (QTest's moves carry no buttons).
    const auto drag = [viewport](const QPoint &APos) {
        QMouseEvent move(QEvent::MouseMove, QPointF(APos), viewport->mapToGlobal(QPointF(APos)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    };
    drag(RowCenter(1));
    drag(RowCenter(2));
    EXPECT_EQ(Rows(), (QStringList{rows[2], rows[3], rows[0], rows[1], rows[4]}));
    EXPECT_EQ(list->SelectedRows(), (QList<int>{2, 3}));
    drag(RowCenter(4)); // the block would leave the list: it stays
    EXPECT_EQ(Rows(), (QStringList{rows[2], rows[3], rows[0], rows[1], rows[4]}));
    EXPECT_EQ(moved.count(), 0); // reported once, when the drag ends
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowCenter(4));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(list->SelectedRows(), (QList<int>{2, 3}));

    // A click without moving selects the clicked row alone.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, RowCenter(3));
    EXPECT_EQ(list->SelectedRows(), QList<int>{3});
}

TEST_F(MainFormTest, RemovingAndMovingFollowTheSelection)
{
    QStringList rows;
    for (int i = 0; i < 5; ++i)
        rows << MakeWav(Format(QStringLiteral("m%d.wav"), {i}), 0.1);
    ASSERT_TRUE(FForm->AddItems(rows, false));
    TVexaDragVirtualStringTree *list = FForm->FileList();
    EXPECT_FALSE(Enabled("RemoveAction"));

    list->SelectRows({1, 3});
    EXPECT_TRUE(Enabled("RemoveAction"));
    EXPECT_FALSE(Enabled("PropertiesAction")); // only for exactly one row
    EXPECT_TRUE(Enabled("MoveDownAction"));
    FForm->Action(QStringLiteral("MoveDownAction"))->trigger();
    EXPECT_EQ(Rows(), (QStringList{rows[0], rows[2], rows[1], rows[4], rows[3]}));
    EXPECT_EQ(list->SelectedRows(), (QList<int>{2, 4}));
    EXPECT_FALSE(Enabled("MoveDownAction")); // the last row is selected
    EXPECT_TRUE(Enabled("MoveUpAction"));
    EXPECT_EQ(FForm->HeaderLineText(), Format(Misc(45), {5, 2}));

    FForm->Action(QStringLiteral("RemoveAction"))->trigger();
    EXPECT_EQ(Rows(), (QStringList{rows[0], rows[2], rows[4]}));
    EXPECT_EQ(FForm->HeaderLineText(), Format(Misc(45), {3, 0}));
    list->SelectRows({1});
    EXPECT_TRUE(Enabled("PropertiesAction"));
    FForm->Action(QStringLiteral("PropertiesAction"))->trigger();
    EXPECT_EQ(FOpened, QStringList{rows[2]});
    // Analyse takes the selected rows, or every row when none is selected.
    FForm->Action(QStringLiteral("AnalyseAction"))->trigger();
    list->SelectNone();
    FForm->Action(QStringLiteral("AnalyseAction"))->trigger();
    EXPECT_EQ(FOpened, (QStringList{rows[2], rows[2], rows[0], rows[2], rows[4]}));
    list->SelectRows({0});
    EXPECT_FALSE(Enabled("MoveUpAction"));
    FForm->Action(QStringLiteral("SelectAllAction"))->trigger();
    FForm->Action(QStringLiteral("RemoveAction"))->trigger();
    EXPECT_EQ(FForm->HeaderLineText(), Misc(21));
    EXPECT_FALSE(Enabled("AnalyseAction"));
}

TEST_F(MainFormTest, AddingHundredsOfFilesKeepsTheWindowResponsiveAndTheOrder)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << MakeWav(Format(QStringLiteral("many%.3d.wav"), {i}), 0.05, i % 7);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    ASSERT_TRUE(FForm->AddItems(files, false));
    ticker.stop();
    EXPECT_EQ(Rows(), files);
    EXPECT_GT(ticks, 0); // the event loop ran while the files were read
}

TEST_F(MainFormTest, AMissingFileStopsTheAdditionWithTheLibrarysError)
{
    const QString a = MakeWav(QStringLiteral("a.wav"), 0.1);
    const QString b = MakeWav(QStringLiteral("b.wav"), 0.1);
    EXPECT_FALSE(FForm->AddItems({a, Dir() + QStringLiteral("gone.wav"), b}, false));
    EXPECT_EQ(Rows(), QStringList{a});
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.constFirst().contains(QStringLiteral("gone.wav")));
}

// However narrow the window or the stored panel width, the side panel keeps
// room for its whole content, also in a longer translation: no box, button or
// check box is cut off.
TEST_F(MainFormTest, TheSidePanelNeverCutsItsContentOff)
{
    TTavloMainForm form(DefaultMainFormHooks());
    auto *capitalize = form.findChild<QCheckBox *>(QStringLiteral("CapitalizeCheckBox"));
    capitalize->setText(QStringLiteral("Die Wörter der Tag-Informationen immer großschreiben"));
    form.show();
    form.resize(400, 500);
    QCoreApplication::processEvents();
    auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("SidePanel"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    EXPECT_LE(capitalize->mapTo(scroll->viewport(), QPoint(capitalize->sizeHint().width(), 0)).x(),
              scroll->viewport()->width());
}

// Leaving an edit capitalises it, also when its text did not change since the
// box was ticked; Year and Track can be emptied, which writes none.
TEST_F(MainFormTest, TagPanelCapitalisesOnLeavingAndNumbersCanBeEmptied)
{
    TTavloMainForm form(DefaultMainFormHooks());
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *title = form.findChild<QLineEdit *>(QStringLiteral("TitleEdit"));
    auto *artist = form.findChild<QLineEdit *>(QStringLiteral("ArtistEdit"));
    auto *capitalize = form.findChild<QCheckBox *>(QStringLiteral("CapitalizeCheckBox"));
    capitalize->setChecked(false);
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("the beatles"));
    artist->setFocus();
    EXPECT_EQ(title->text(), QStringLiteral("the beatles"));
    capitalize->setChecked(true);
    title->setFocus();
    artist->setFocus();
    EXPECT_EQ(title->text(), QStringLiteral("The Beatles"));

    for (const char *name : {"YearEdit", "TrackEdit"}) {
        auto *box = form.findChild<QSpinBox *>(QString::fromLatin1(name));
        box->setValue(2001);
        box->setFocus();
        auto *text = box->findChild<QLineEdit *>();
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Delete);
        artist->setFocus();
        EXPECT_EQ(box->value(), -1) << name;
    }
    EXPECT_EQ(form.TagValues().Year, -1);
    EXPECT_EQ(form.TagValues().Track, -1);
}

// Return capitalises like leaving the edit. Without a capitaliser the box is
// hidden and the texts stay as typed, even when the stored setting ticks it.
TEST_F(MainFormTest, ReturnCapitalisesTooAndWithoutACapitaliserTextsStayAsTyped)
{
    TTavloMainForm form(DefaultMainFormHooks());
    form.show();
    for (TTavloMainForm *window : {&form, FForm.get()}) {
        const bool capitalizer = window == &form;
        auto *title = window->findChild<QLineEdit *>(QStringLiteral("TitleEdit"));
        auto *capitalize = window->findChild<QCheckBox *>(QStringLiteral("CapitalizeCheckBox"));
        EXPECT_EQ(capitalize->isHidden(), !capitalizer);
        capitalize->setChecked(true);
        QTest::keyClicks(title, QStringLiteral("the beatles"));
        QTest::keyClick(title, Qt::Key_Return);
        EXPECT_EQ(title->text(), capitalizer ? QStringLiteral("The Beatles") : QStringLiteral("the beatles"));
        EXPECT_EQ(window->TagValues().Title, title->text());
    }
}

// The language file finds the window's controls by their names, those of the
// tag panel included, and each shows its text and hint.
TEST_F(MainFormTest, EveryControlOfTheLanguageFileIsFoundByNameAndTranslated)
{
    const TRTForm *texts = PlixGlobal()->TM()->NativeManager().FormCollection().FindForm(FForm->objectName());
    ASSERT_NE(texts, nullptr);
    ASSERT_FALSE(texts->Components().empty());
    for (const TRTComponent &entry : texts->Components()) {
        const std::string name = entry.Name.toStdString();
        const QObject *control = FForm->findChild<QObject *>(entry.Name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(entry.HasAction, qobject_cast<const QAction *>(control) != nullptr) << name;
        if (entry.HasAction) {
            EXPECT_EQ(FForm->Action(entry.Name), control) << name;
        }
        for (const TRTProperty &p : entry.Properties) {
            if (p.Name == QLatin1String("Caption")) {
                EXPECT_EQ(control->property("text").toString(), p.Value) << name;
            } else if (p.Name == QLatin1String("Hint")) {
                EXPECT_EQ(control->property("toolTip").toString(), p.Value) << name;
            }
        }
    }
}

// Files and folders named on the command line land in the list as if
// dropped: a file as it is, a folder with its audio files, relative names from
// the working folder; a missing name is left out and the rest still added.
TEST_F(MainFormTest, CommandLineArgumentsAreAddedLikeADrop)
{
    const QString a = MakeWav(QStringLiteral("a.wav"), 0.5);
    ASSERT_TRUE(QDir().mkpath(Dir() + QStringLiteral("folder")));
    const QString b = MakeWav(QStringLiteral("folder/b.wav"), 0.5);
    const QString c = MakeWav(QStringLiteral("folder/c.wav"), 0.5);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir()));
    EXPECT_TRUE(FForm->AddArguments({QStringLiteral("a.wav"), QStringLiteral("missing.wav"), Dir() + "folder"}));
    QDir::setCurrent(previous);
    EXPECT_EQ(Rows(), (QStringList{a, b, c}));
}

// The file name takes the width the other columns leave.
TEST_F(MainFormTest, TheFilenameColumnTakesTheFreeWidth)
{
    for (const int width : {1500, 1900}) {
        FForm->resize(width, 700);
        QCoreApplication::processEvents();
        const QHeaderView *header = FForm->FileList()->header();
        int others = 0;
        for (int i = 0; i < TMainListModel::colCount; ++i) {
            if (i == TMainListModel::colFilename)
                continue;
            EXPECT_LT(header->sectionSize(i), header->sectionSize(TMainListModel::colFilename)) << i;
            others += header->sectionSize(i);
        }
        EXPECT_EQ(header->sectionSize(TMainListModel::colFilename) + others, FForm->FileList()->viewport()->width());
    }
}

// Every action has an icon drawn at the size asked for: at 200 % a 24-pixel
// icon is 48 pixels of picture, not a small bitmap scaled up.
TEST_F(MainFormTest, TheActionsIconsAreSharpAtTwiceTheSize)
{
    const QList<QAction *> actions = FForm->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_GE(actions.size(), 16);
    for (const QAction *action : actions) {
        SCOPED_TRACE(action->objectName().toStdString());
        ASSERT_FALSE(action->icon().isNull());
        const QPixmap pixmap = action->icon().pixmap(QSize(24, 24), 2.0);
        EXPECT_EQ(pixmap.size(), QSize(48, 48));
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        // Something is drawn near the edge of the picture, where a scaled-up
        // 16-pixel bitmap would leave a wide empty margin.
        const QImage image = pixmap.toImage();
        int opaque = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(opaque, 48 * 48 / 5);
    }
}
