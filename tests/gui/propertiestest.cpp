// The file properties window: the overview, the tag tree (the same rows as
// `nimbal info --details`), the pictures with their thumbnails, editing and
// deleting them, the picture dialog's OK rules, time stamps and closing early.
#include "guifixture.h"
#include "testsupport.h"

#include "audiofile/tagexaminer.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "ui/apiceditform.h"
#include "ui/filepropertiesform.h"
#include "ui/mainlistmodel.h"
#include "ui/picturelistmodel.h"
#include "ui/tagexaminerframe.h"
#include "ui/tagexaminermodel.h"
#include "ui/tavlomainform.h"
#include "ui/tavlomainformhooks.h"
#include "ui/vexadragvirtualstringtree.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimeZone>
#include <QToolBar>
#include <QTreeView>

#include <cstdlib>
#include <ctime>

namespace {

using testsupport::run;

// A picture file of the given size (PNG unless AFormat says otherwise).
QString MakeImage(const QString &APath, int AWidth, int AHeight, const char *AFormat = "PNG")
{
    // A solid-colour picture. The EXPECT records a failed save but still returns the path.
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xC0));
    EXPECT_TRUE(image.save(APath, AFormat));
    return APath;
}

// The standard CRC-32 of PNG chunks.
quint32 Crc32(const QByteArray &AData)
{
    // Starts from all ones and inverts at the end. Inside the loop, 0u - (crc & 1u) is all ones
    // when the low bit is set and zero otherwise, so the polynomial is XORed in without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : AData) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares AWidth × AHeight pixels and that holds no image data.
QByteArray HugePng(quint32 AWidth, quint32 AHeight)
{
    // Big-endian: most significant byte first, so 30000 (0x7530) becomes 00 00 75 30.
    const auto be32 = [](quint32 AValue) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char(AValue >> (24 - 8 * i));
        return b;
    };
    const auto chunk = [&be32](const QByteArray &AType, const QByteArray &AData) {
        // The length counts only the data, while the CRC covers type plus data.
        return be32(quint32(AData.size())) + AType + AData + be32(Crc32(AType + AData));
    };
    // Only the header carries the dimensions and the data chunk is empty. A few bytes thus declare
    // a picture far too large to decode.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(AWidth) + be32(AHeight) + QByteArray("\x08\x02\x00\x00\x00", 5)) +
           chunk("IDAT", QByteArray()) + chunk("IEND", QByteArray());
}

class PropertiesTest : public GuiFixture
{
protected:
    void TearDown() override
    {
        // Picture loads run on the global pool and can outlive a window, so all of them finish
        // before the fixture tears down.
        QThreadPool::globalInstance()->waitForDone();
        GuiFixture::TearDown();
    }

    // An MP3 with an ID3v1 tag (lame) and an ID3v2.3 tag written by mutagen:
    // title, artist, a year frame, a comment over two lines and the pictures
    // ("type|description|mime|file").
    QString MakeTaggedMp3(const QString &AName, const QStringList &APictures)
    {
        // Returns an empty path when mutagen or lame is missing, and callers skip the test.
        if (!testsupport::haveMutagen())
            return {};
        const QString path =
            MakeMp3(AName, 2, QStringLiteral("Test Signal"), QStringLiteral("Morning"), QStringLiteral("Tones"), 2024);
        if (path.isEmpty())
            return {};
        // argv[1] is the MP3 and each further argument is one picture. Fields are split on '|', so
        // a description cannot contain '|'.
        const QString script = QStringLiteral(
            "import sys\n"
            "from mutagen.id3 import ID3, TIT2, TPE1, TYER, COMM, APIC\n"
            "t = ID3()\n"
            "t.add(TIT2(encoding=3, text='Morning Tone'))\n"
            "t.add(TPE1(encoding=3, text='Test Signal'))\n"
            "t.add(TYER(encoding=3, text='2024'))\n"
            "t.add(COMM(encoding=3, lang='eng', desc='note', text='line one\\r\\nline two'))\n"
            "for picture in sys.argv[2:]:\n"
            "    typ, desc, mime, f = picture.split('|')\n"
            "    t.add(APIC(encoding=3, mime=mime, type=int(typ), desc=desc, data=open(f, 'rb').read()))\n"
            "t.save(sys.argv[1], v2_version=3, v1=1)\n");
        const auto r =
            run(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script, path} + APictures);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }

    // Populates a window and waits until every load has reached it.
    void PopulateAndWait(TFilePropertiesForm &AForm, const QString &AFile)
    {
        // An ASSERT inside a helper ends only the helper, not the calling test.
        AForm.Populate(AFile);
        ASSERT_TRUE(WaitFor([&AForm] { return AForm.IsPopulated(); }));
    }

    static QString Label(const TFilePropertiesForm &AForm, const char *AName)
    {
        // The findChild result is not checked; an unknown name dereferences null.
        return AForm.findChild<QLabel *>(QString::fromLatin1(AName))->text();
    }

    // The tree's sections and rows, whole texts.
    static QList<TExaminerSection> TreeRows(const TTagExaminerModel &AModel)
    {
        QList<TExaminerSection> sections;
        for (int s = 0; s < AModel.rowCount(); ++s) {
            const QModelIndex section = AModel.index(s, 0);
            // FullTextRole gives the whole text, not the shortened cell text, so the tree compares
            // with the command-line JSON.
            TExaminerSection out{section.data(TTagExaminerModel::FullTextRole).toString(), {}};
            for (int r = 0; r < AModel.rowCount(section); ++r) {
                const auto cell = [&](int AColumn) {
                    return AModel.index(r, AColumn, section).data(TTagExaminerModel::FullTextRole).toString();
                };
                out.Rows << TExaminerRow{cell(0), cell(1), cell(2)};
            }
            sections << out;
        }
        return sections;
    }

    static QStringList Captions(const QList<TExaminerSection> &ASections)
    {
        QStringList captions;
        for (const TExaminerSection &s : ASections)
            captions << s.Caption;
        return captions;
    }
};

} // namespace

TEST_F(PropertiesTest, ShowsOverviewTreeAndPicturesOfAnMp3)
{
    // Sizes: wide 500×250, square 300×300, small 100×50, and tiny 4×4, which must be left out.
    const QString cover = MakeImage(Dir() + QStringLiteral("wide.png"), 500, 250);
    const QString square = MakeImage(Dir() + QStringLiteral("square.jpg"), 300, 300, "JPEG");
    const QString small = MakeImage(Dir() + QStringLiteral("small.png"), 100, 50);
    const QString tiny = MakeImage(Dir() + QStringLiteral("tiny.png"), 4, 4);
    // The PNG is declared as JPEG: the saved file is named by what decoded.
    const QString file =
        MakeTaggedMp3(QStringLiteral("tone.mp3"),
                      {QStringLiteral("3|front|image/jpeg|") + cover, QStringLiteral("4|back|image/jpeg|") + square,
                       QStringLiteral("8||image/png|") + small, QStringLiteral("0|tiny|image/png|") + tiny});
    if (file.isEmpty())
        GTEST_SKIP() << "lame or python3-mutagen missing";

    TFilePropertiesForm form;
    form.show();
    PopulateAndWait(form, file);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();

    // Overview.
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("FilenameEdit"))->text(), QStringLiteral("tone.mp3"));
    // The path shows the folder with native separators.
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("PathEdit"))->text(), QDir::toNativeSeparators(Dir()));
    EXPECT_EQ(Label(form, "SongLengthLabel"), QStringLiteral("00:02"));
    EXPECT_EQ(Label(form, "BitrateLabel"), QStringLiteral("128 kbps"));
    EXPECT_EQ(Label(form, "FrequencyLabel"), QStringLiteral("44100 Hz"));
    EXPECT_EQ(Label(form, "VBRLabel"), Misc(27));
    EXPECT_EQ(Label(form, "FormatLabel"), QStringLiteral("MPEG 1 (Layer III)"));
    EXPECT_EQ(Label(form, "FileSizeLabel"), TTagExaminer::FileSizeText(QFileInfo(file).size()));
    EXPECT_EQ(Label(form, "TrackGainLabel"), QStringLiteral("0 dB"));
    EXPECT_FALSE(Label(form, "ModifiedLabel").isEmpty());
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("TagsImage"))->toolTip(), QStringLiteral("ID3v2, ID3v1"));
    EXPECT_FALSE(form.findChild<QCheckBox *>(QStringLiteral("ReadOnlyCheckBox"))->isChecked());
    // Read-only is shown but cannot be toggled here.
    EXPECT_FALSE(form.findChild<QCheckBox *>(QStringLiteral("ReadOnlyCheckBox"))->isEnabled());

    // The tree: sections in order, the 2.3 year frame under its own name.
    const QList<TExaminerSection> tree = TreeRows(*form.TagExaminer()->Model());
    // A translated first section, then ID3v1, then ID3v2.3.0.
    ASSERT_EQ(Captions(tree),
              (QStringList{PlixGlobal()->TM()->PropString(1), QStringLiteral("ID3v1"), QStringLiteral("ID3v2.3.0")}));
    const QList<TExaminerRow> &id3v2 = tree.at(2).Rows;
    const auto has = [&id3v2](const QString &AName) {
        return std::any_of(id3v2.begin(), id3v2.end(), [&AName](const TExaminerRow &r) { return r.Name == AName; });
    };
    // The 2.3 TYER frame is listed as it is, not under the 2.4 name TDRC.
    EXPECT_TRUE(has(QStringLiteral("TYER")));
    EXPECT_FALSE(has(QStringLiteral("TDRC")));
    EXPECT_TRUE(form.TagExaminer()->Tree()->isExpanded(form.TagExaminer()->Model()->index(2, 0)));

    // The same rows as the command-line tool gives.
    const auto cli = run(testsupport::binDir() + QStringLiteral("/nimbal"),
                         {QStringLiteral("info"), QStringLiteral("--details"), QStringLiteral("--json"), file});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    // The JSON holds sections with caption and rows, and each row has name, content and extended,
    // matching the three tree columns.
    const QJsonObject json = QJsonDocument::fromJson(cli.out).object();
    QList<TExaminerSection> fromCli;
    for (const QJsonValue s : json[QStringLiteral("sections")].toArray()) {
        TExaminerSection section{s[QStringLiteral("caption")].toString(), {}};
        for (const QJsonValue r : s[QStringLiteral("rows")].toArray())
            section.Rows << TExaminerRow{r[QStringLiteral("name")].toString(), r[QStringLiteral("content")].toString(),
                                         r[QStringLiteral("extended")].toString()};
        fromCli << section;
    }
    EXPECT_EQ(fromCli, tree);

    // Pictures (in the order mutagen wrote them): the 4×4 one is left out;
    // thumbnails by the longer side.
    const TPictureListModel &pictures = *form.Pictures();
    ASSERT_EQ(pictures.rowCount(), 3);
    // indexOf gives -1 for an unknown description; the contains ASSERT below runs first.
    const auto row = [&pictures](const char *ADescription) -> const TPictureRow & {
        return pictures.Row(int(pictures.Descriptions().indexOf(QString::fromLatin1(ADescription))));
    };
    // Thumbnails fit 128 pixels on the longer side: 500×250 becomes 128×64 and 300×300 becomes
    // 128×128. 100×50 is already smaller and stays as it is.
    for (const auto &[description, size] :
         {std::pair{"front", QSize(128, 64)}, std::pair{"back", QSize(128, 128)}, std::pair{"", QSize(100, 50)}}) {
        ASSERT_TRUE(pictures.Descriptions().contains(QString::fromLatin1(description))) << description;
        const TPictureRow &r = row(description);
        EXPECT_EQ(r.Thumbnail.deviceIndependentSize().toSize(), size) << description;
        EXPECT_TRUE(QFileInfo(r.Filename).fileName().startsWith(QStringLiteral("prop_")));
        EXPECT_TRUE(QFileInfo::exists(r.Filename));
    }
    EXPECT_EQ(row("front").Width, 500);
    EXPECT_EQ(row("front").Height, 250);
    EXPECT_EQ(row("front").PictureType, 3);
    // front was declared JPEG but holds PNG data, so its copy ends in .png; back holds real JPEG
    // data.
    EXPECT_EQ(QFileInfo(row("front").Filename).suffix(), QStringLiteral("png"));
    EXPECT_EQ(QFileInfo(row("back").Filename).suffix(), QStringLiteral("jpg"));
    EXPECT_FALSE(form.PictureList()->isHidden());

    // "View Original" hands over our own copy; the copies go with the window.
    QStringList opened;
    // The opener records the URL instead of launching a viewer and is cleared right after.
    TPlixGlobal::SetDocumentOpener([&opened](const QUrl &AUrl) {
        opened << AUrl.toLocalFile();
        return true;
    });
    // Disabled until a picture is selected.
    EXPECT_FALSE(form.ViewOriginalAction()->isEnabled());
    const int back = int(pictures.Descriptions().indexOf(QStringLiteral("back")));
    form.PictureList()->selectionModel()->select(pictures.index(back, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(form.ViewOriginalAction()->isEnabled());
    form.ViewOriginalAction()->trigger();
    TPlixGlobal::SetDocumentOpener({});
    EXPECT_EQ(opened, QStringList{row("back").Filename});
    const QString folder = form.PictureFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    form.close();
}

TEST_F(PropertiesTest, PictureFolderGoesWithTheWindowEvenWhenClosedWhileLoading)
{
    const QString cover = MakeImage(Dir() + QStringLiteral("big.png"), 2000, 2000);
    QStringList pictures;
    // Twelve 2000×2000 pictures give the loads time; the types cycle through 0 to 20 as i % 21.
    for (int i = 0; i < 12; ++i)
        pictures << Format(QStringLiteral("%d|picture %d|image/png|%s"), {i % 21, i, cover});
    const QString file = MakeTaggedMp3(QStringLiteral("many.mp3"), pictures);
    if (file.isEmpty())
        GTEST_SKIP() << "lame or python3-mutagen missing";
    QStringList folders;
    // Rounds 0 and 2 destroy the window right after Populate. Round 1 waits for the tree first, so
    // it is destroyed after the tree arrived and before the pictures finish.
    for (int round = 0; round < 3; ++round) {
        auto form = std::make_unique<TFilePropertiesForm>();
        form->show();
        form->Populate(file);
        if (round == 1)
            WaitFor([&form] { return form->TagExaminer()->Model()->rowCount() > 0; });
        folders << form->PictureFolder();
        form.reset(); // closed while the pictures load
    }
    // Lets unfinished loads end and queued events arrive before the folders are checked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (const QString &folder : folders)
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    // Cancelled loads show no message.
    EXPECT_TRUE(FMessages.isEmpty());

    TFilePropertiesForm form;
    PopulateAndWait(form, file);
    EXPECT_EQ(form.Pictures()->rowCount(), 12);
    const QString folder = form.PictureFolder();
    // A complete load leaves one file per picture in the window's folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 12);
    {
        // A second window on the same file gets its own folder. It is destroyed at the end of the
        // block while the first folder remains.
        TFilePropertiesForm other;
        PopulateAndWait(other, file);
        EXPECT_NE(other.PictureFolder(), folder); // each window has its own files
    }
    EXPECT_TRUE(QFileInfo::exists(folder));
}

TEST_F(PropertiesTest, BrokenAndOversizedPicturesAreReportedInOneBoxAndTheRestIsListed)
{
    const QString good = MakeImage(Dir() + QStringLiteral("good.png"), 64, 32);
    QFile broken(Dir() + QStringLiteral("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A few header bytes followed by text, so decoding it fails.
    broken.write(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 24));
    broken.close();
    QFile huge(Dir() + QStringLiteral("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(HugePng(30000, 30000));
    huge.close();
    const QString file =
        MakeTaggedMp3(QStringLiteral("bad.mp3"),
                      {QStringLiteral("3|a|image/jpeg|") + broken.fileName(), QStringLiteral("4|b|image/png|") + good,
                       QStringLiteral("5|c|image/png|") + huge.fileName()});
    if (file.isEmpty())
        GTEST_SKIP() << "lame or python3-mutagen missing";
    TFilePropertiesForm form;
    PopulateAndWait(form, file);
    // Only the good picture is listed.
    ASSERT_EQ(form.Pictures()->rowCount(), 1);
    EXPECT_EQ(form.Pictures()->Row(0).Description, QStringLiteral("b"));
    // Both failures come in one message box, one line each, and the second line names the
    // oversized picture.
    ASSERT_EQ(FMessages.size(), 1);
    const QStringList lines = FMessages.first().split('\n');
    ASSERT_EQ(lines.size(), 2);
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(Misc(66))) << line.toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("30000"))) << lines.at(1).toStdString();
}

TEST_F(PropertiesTest, FilesWithoutPicturesOrGone)
{
    // A WAV file: its fields are listed, its type holds no pictures.
    const QString wav = MakeWav(QStringLiteral("tone.wav"), 1);
    // ffmpeg copies the WAV with a title tag added; without ffmpeg this part is skipped.
    if (testsupport::haveTool(QStringLiteral("ffmpeg"))) {
        const QString tagged = Dir() + QStringLiteral("tagged.wav");
        const auto r =
            run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), wav, QStringLiteral("-metadata"),
                 QStringLiteral("title=Noon"), QStringLiteral("-c"), QStringLiteral("copy"), tagged});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        TFilePropertiesForm form;
        PopulateAndWait(form, tagged);
        // The last section is the RIFF one, and the label reports that this type holds no
        // pictures.
        EXPECT_EQ(Captions(TreeRows(*form.TagExaminer()->Model())).last(), QStringLiteral("WAVE/RIFF"));
        EXPECT_EQ(form.PictureStaticLabel()->text(), Misc(68));
        EXPECT_FALSE(form.PictureStaticLabel()->isHidden());
        EXPECT_TRUE(form.PictureList()->isHidden());
    }

    // A file that is gone: its path and name, nothing else.
    TFilePropertiesForm form;
    // A missing file gives its name, empty labels, no tree rows, a "gone" label and no message
    // box.
    PopulateAndWait(form, Dir() + QStringLiteral("gone.mp3"));
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("FilenameEdit"))->text(), QStringLiteral("gone.mp3"));
    EXPECT_TRUE(Label(form, "SongLengthLabel").isEmpty());
    EXPECT_EQ(form.TagExaminer()->Model()->rowCount(), 0);
    EXPECT_EQ(form.PictureStaticLabel()->text(), Misc(67));
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(PropertiesTest, AttributesAreShownAndNeverChanged)
{
    // A leading dot makes the file hidden, and the permissions below make it read-only.
    const QString file = MakeWav(QStringLiteral(".hidden.wav"), 0.5);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadUser);
    const QFile::Permissions before = QFile::permissions(file);
    {
        TFilePropertiesForm form;
        PopulateAndWait(form, file);
        EXPECT_TRUE(form.findChild<QCheckBox *>(QStringLiteral("HiddenCheckBox"))->isChecked());
        EXPECT_TRUE(form.findChild<QCheckBox *>(QStringLiteral("ReadOnlyCheckBox"))->isChecked());
    }
    // Closing the window leaves the file and its permissions unchanged.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFile::permissions(file), before);
    // Gives the owner write access back after the check.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(PropertiesTest, EditingAndDeletingPicturesChangesOnlyTheList)
{
    const QString a = MakeImage(Dir() + QStringLiteral("a.png"), 200, 100);
    const QString replacement = MakeImage(Dir() + QStringLiteral("new.png"), 60, 90);
    const QString file = MakeTaggedMp3(QStringLiteral("edit.mp3"),
                                       {QStringLiteral("3|one|image/png|") + a, QStringLiteral("4|two|image/png|") + a,
                                        QStringLiteral("5|three|image/png|") + a});
    if (file.isEmpty())
        GTEST_SKIP() << "lame or python3-mutagen missing";
    // The original bytes are kept to show at the end that the MP3 was never written.
    const QByteArray original = [&file] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TFilePropertiesForm form;
    form.show();
    PopulateAndWait(form, file);
    ASSERT_EQ(form.Pictures()->rowCount(), 3);
    QItemSelectionModel *selection = form.PictureList()->selectionModel();
    const int two = int(form.Pictures()->Descriptions().indexOf(QStringLiteral("two")));
    ASSERT_GE(two, 0);
    selection->select(form.Pictures()->index(two, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // The dialog opens on the row; OK replaces its picture, description and type.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        // The cast result is not checked, so the hook assumes a picture dialog.
        auto *dialog = qobject_cast<TAPICEditForm *>(ADialog);
        EXPECT_EQ(dialog->DescriptionEdit()->text(), QStringLiteral("two"));
        // The combo index equals the picture type, 4.
        EXPECT_EQ(dialog->TypeComboBox()->currentIndex(), 4);
        dialog->PictureEdit()->setText(replacement);
        dialog->DescriptionEdit()->setText(QStringLiteral("ONE"));
        // "ONE" clashes with "one" regardless of case, so OK turns off.
        EXPECT_FALSE(dialog->OKButton()->isEnabled()); // another picture's description
        dialog->DescriptionEdit()->setText(QStringLiteral("renamed"));
        dialog->TypeComboBox()->setCurrentIndex(7);
        EXPECT_TRUE(dialog->OKButton()->isEnabled());
        return int(QDialog::Accepted);
    });
    form.EditPictureAction()->trigger();
    const TPictureRow &edited = form.Pictures()->Row(two);
    EXPECT_EQ(edited.Description, QStringLiteral("renamed"));
    EXPECT_EQ(edited.PictureType, 7);
    EXPECT_EQ(edited.Filename, replacement);
    // 60×90 is under 128 on both sides, so the thumbnail keeps its size.
    EXPECT_EQ(edited.Thumbnail.deviceIndependentSize().toSize(), QSize(60, 90));

    // A file that is no picture: the message, the row stays as it was.
    const QString text = Dir() + QStringLiteral("notes.png");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("no picture here");
    notes.close();
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        qobject_cast<TAPICEditForm *>(ADialog)->PictureEdit()->setText(text);
        return int(QDialog::Accepted);
    });
    form.EditPictureAction()->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages.first().startsWith(Misc(66)));
    EXPECT_EQ(form.Pictures()->Row(two).Filename, replacement);

    // Deleting asks first; No keeps the rows.
    const int one = int(form.Pictures()->Descriptions().indexOf(QStringLiteral("one")));
    // Select adds "one" to the selected "two", so two rows are selected.
    selection->select(form.Pictures()->index(one, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // FAnswer decides the confirmation. No leaves all three rows, and the question ends up in
    // FMessages.
    FAnswer = [](const QString &) { return false; };
    form.DeletePicturesAction()->trigger();
    EXPECT_EQ(form.Pictures()->rowCount(), 3);
    EXPECT_EQ(FMessages.last(), Misc(401));
    FAnswer = [](const QString &) { return true; };
    // Yes removes both selected rows, leaving "three". The action turns off because nothing stays
    // selected.
    form.DeletePicturesAction()->trigger();
    ASSERT_EQ(form.Pictures()->rowCount(), 1);
    EXPECT_EQ(form.Pictures()->Row(0).Description, QStringLiteral("three"));
    EXPECT_FALSE(form.DeletePicturesAction()->isEnabled());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original); // the file is never written
}

TEST_F(PropertiesTest, PictureDialogOKRules)
{
    const QString picture = MakeImage(Dir() + QStringLiteral("p.png"), 20, 20);
    const QString missing = Dir() + QStringLiteral("missing.png");
    struct Case {
        bool M4A;
        bool Modifying;
        QString Original;
        QString File;
        QString Description;
        bool OK;
    };
    // Existing descriptions, one per line, with a trailing newline.
    const QString taken = QStringLiteral("Front\nBack\n");
    // Descriptions compare without case: renaming a picture to its own description is allowed, and
    // another picture's is refused. A new picture may not take any listed description. A missing
    // file always disables OK. For M4A, only the file counts.
    const Case cases[] = {
        {false, true, QStringLiteral("Front"), picture, QStringLiteral("front"), true},   // its own, in another case
        {false, true, QStringLiteral("Front"), picture, QStringLiteral("BACK"), false},   // another picture's
        {false, true, QStringLiteral("Front"), picture, QStringLiteral("Side"), true},    // free
        {false, false, QStringLiteral("Front"), picture, QStringLiteral("Front"), false}, // new, taken
        {false, true, QStringLiteral("Front"), missing, QStringLiteral("Side"), false},   // no file
        {true, true, QString(), picture, QStringLiteral("Back"), true},                   // MP4: the file alone
        {true, true, QString(), missing, QString(), false},
    };
    for (const Case &c : cases) {
        TAPICEditForm form;
        // Arguments: modifying, taken descriptions, M4A, original description, file, picture type.
        form.Setup(c.Modifying, taken, c.M4A, c.Original, c.File, 3);
        form.DescriptionEdit()->setText(c.Description);
        EXPECT_EQ(form.OKButton()->isEnabled(), c.OK) << c.Description.toStdString() << ' ' << c.M4A;
        // For M4A the description and type cannot be edited.
        EXPECT_EQ(form.DescriptionEdit()->isEnabled(), !c.M4A);
        EXPECT_EQ(form.TypeComboBox()->isEnabled(), !c.M4A);
    }
    // Browsing sets the file and evaluates OK again.
    TAPICEditForm form;
    form.Setup(false, taken, false, QString(), QString(), 0);
    form.DescriptionEdit()->setText(QStringLiteral("Side"));
    EXPECT_FALSE(form.OKButton()->isEnabled());
    // The open hook returns the picture as if chosen in the file dialog.
    TPlixDialogs::SetOpenHook([&picture](const QString &) { return QStringList{picture}; });
    form.BrowseButton()->click();
    EXPECT_EQ(form.PictureEdit()->text(), picture);
    EXPECT_TRUE(form.OKButton()->isEnabled());
    // 21 picture types.
    EXPECT_EQ(form.TypeComboBox()->count(), 21);
    EXPECT_EQ(form.TypeComboBox()->itemText(17), QStringLiteral("A bright coloured fish"));
}

TEST_F(PropertiesTest, TimesAreLocalTimeOfTheirDate)
{
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library read the changed TZ; the C locale makes the formatted dates
    // predictable.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const QLocale oldLocale;
    QLocale::setDefault(QLocale::c());
    // Berlin is UTC+2 in July, giving 12:00, and UTC+1 in January, giving 11:00. 23:00 UTC on 15
    // January is midnight on the 16th locally, and a midnight time shows as the date alone.
    const QDateTime summer(QDate(2024, 7, 1), QTime(10, 0), QTimeZone::utc());
    const QDateTime winter(QDate(2024, 1, 15), QTime(10, 0), QTimeZone::utc());
    const QDateTime midnight(QDate(2024, 1, 15), QTime(23, 0), QTimeZone::utc());
    EXPECT_TRUE(TFilePropertiesForm::FileTimeText(summer).endsWith(QStringLiteral("12:00:00")))
        << TFilePropertiesForm::FileTimeText(summer).toStdString();
    EXPECT_TRUE(TFilePropertiesForm::FileTimeText(winter).endsWith(QStringLiteral("11:00:00")));
    EXPECT_EQ(TFilePropertiesForm::FileTimeText(midnight),
              QLocale::c().toString(QDate(2024, 1, 16), QLocale::ShortFormat));
    // An invalid time gives an empty text.
    EXPECT_TRUE(TFilePropertiesForm::FileTimeText(QDateTime()).isEmpty());
    QLocale::setDefault(oldLocale);
    // Puts the earlier TZ back, removing it if it was unset before.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST_F(PropertiesTest, CellsShowOneLineOfPlainTextAndCopyGivesTheWholeRow)
{
    const QString longText(5000, QLatin1Char('x'));
    struct Case {
        QString In;
        QString Shown;
    };
    // Line breaks become " ↵ ". The bell and a direction override become U+FFFD, and a tab becomes
    // a space. Markup is kept as literal text. Anything longer than kMaxCellText is cut and ends
    // with an ellipsis.
    const Case cases[] = {
        {QStringLiteral("a\r\nb\nc"), QStringLiteral("a \u21B5 b \u21B5 c")},
        {QStringLiteral("bell\x07tab\t"), QStringLiteral("bell\uFFFDtab ")},
        {QStringLiteral("abc\u202Edef"), QStringLiteral("abc\uFFFDdef")},
        {QStringLiteral("<b>bold</b>"), QStringLiteral("<b>bold</b>")},
        {longText, QString(TTagExaminerModel::kMaxCellText, QLatin1Char('x')) + QChar(0x2026)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTagExaminerModel::CellText(c.In), c.Shown) << c.In.left(40).toStdString();

    TTagExaminerFrame frame;
    frame.SetSections(
        QStringLiteral("x.mp3"),
        {{QStringLiteral("ID3v2.4"),
          {{QStringLiteral("COMM (Description: )"), longText + "\r\nend", QStringLiteral("Language: eng")}}}});
    QTreeView *tree = frame.Tree();
    const QModelIndex section = frame.Model()->index(0, 0);
    // A section reports its number of rows, here 1.
    EXPECT_EQ(section.data(TTagExaminerModel::ItemCountRole).toInt(), 1);
    tree->setCurrentIndex(section);
    EXPECT_EQ(frame.CopyText(), QStringLiteral("ID3v2.4"));
    // Even with a single cell current, copying gives the whole row: name, full untruncated content
    // and extended text, joined by CRLF.
    tree->setCurrentIndex(frame.Model()->index(0, 1, section));
    frame.CopyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("COMM (Description: )\r\n") + longText + QStringLiteral("\r\nend\r\nLanguage: eng"));
}

TEST_F(PropertiesTest, PropertiesActionOfTheMainWindowOpensTheWindow)
{
    const QString first = MakeWav(QStringLiteral("one.wav"), 0.5);
    const QString second = MakeWav(QStringLiteral("two.wav"), 0.5, 1);
    TTavloMainForm main(DefaultMainFormHooks());
    main.show();
    main.AddItems({first, second}, false);
    // AddItems' result is ignored; the wait checks for both rows instead.
    ASSERT_TRUE(WaitFor([&main] { return main.ListModel()->rowCount() == 2; }));
    QAction *properties = main.Action(QStringLiteral("PropertiesAction"));
    ASSERT_TRUE(properties->isVisible());
    main.FileList()->SelectRows({1});
    QString shown;
    TPlixDialogs::SetExecHook([&shown](QDialog *ADialog) {
        auto *form = qobject_cast<TFilePropertiesForm *>(ADialog);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // The dialog loads while the hook runs, so the hook waits for it before checking.
        EXPECT_TRUE(WaitFor([form] { return form->IsPopulated(); }));
        EXPECT_EQ(form->PageControl()->currentIndex(), 0);
        // "&&" is how Qt writes a literal ampersand in text that can carry a mnemonic.
        EXPECT_EQ(form->PageControl()->tabText(1), QStringLiteral("Detailed File && Tag Information"));
        shown = form->Filename();
        return int(QDialog::Accepted);
    });
    properties->trigger();
    EXPECT_EQ(shown, second);
}
