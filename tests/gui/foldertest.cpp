// Adding folders: the folder tree's check boxes, the "Add Folders" dialog,
// the recursive scan, the scan on the main window's worker, and the "Browse
// For Folder" dialog.
#include "guifixture.h"
#include "testsupport.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/tavlolog.h"
#include "i18n/orsktranslationengine.h"
#include "ui/addfilesjob.h"
#include "ui/addfolderform.h"
#include "ui/browseforfolderform.h"
#include "ui/foldertreemodel.h"
#include "ui/foldertreeview.h"
#include "ui/mainlistmodel.h"
#include "ui/tavlomainform.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace {

// While it lives, the calling thread (and threads it starts) is refused
// folders without read permission even when running as root: the
// capabilities that bypass file permissions are left out of its effective set.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, FSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        FActive = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~FilePermissionsEnforced()
    {
        if (!FActive)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, FSaved);
    }
    bool Active() const { return FActive; }

private:
    __user_cap_data_struct FSaved[2] = {};
    bool FActive = false;
};

} // namespace

void PrintTo(const TScanFolder &AFolder, std::ostream *AOut)
{
    *AOut << '{' << AFolder.Path.toStdString() << (AFolder.Recursive ? ", with subfolders}" : ", alone}");
}

namespace {

QStringList Sorted(QStringList AList)
{
    AList.sort();
    return AList;
}

class FolderTest : public GuiFixture
{
protected:
    void TearDown() override
    {
        for (const QString &folder : std::as_const(FMadeInHome))
            QDir(folder).removeRecursively();
        GuiFixture::TearDown();
    }

    TOrskRegistryUnit &Reg() { return *PlixGlobal()->Reg(); }

    // A folder of the scratch home (removed after the test).
    QString HomeFolder(const QString &AName)
    {
        const QString path = QDir::homePath() + QLatin1Char('/') + AName;
        QDir().mkpath(path);
        FMadeInHome << path;
        return path;
    }
    static void MakeFolder(const QString &APath) { ASSERT_TRUE(QDir().mkpath(APath)) << APath.toStdString(); }
    // A file of ASize bytes (the scan only looks at names and sizes).
    static QString MakeFile(const QString &APath, int ASize = 16)
    {
        QDir().mkpath(QFileInfo(APath).path());
        QFile f(APath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(ASize, 'x'));
        return APath;
    }
    // A short tone the audio file library reads.
    static QString MakeTone(const QString &APath, int ASeed = 0)
    {
        QDir().mkpath(QFileInfo(APath).path());
        EXPECT_TRUE(testsupport::writeWav(APath, testsupport::tonePcm(44100, 2, 0.05, ASeed), 44100, 2));
        return APath;
    }

    // Lists the row's folder and waits until the file system model has done so.
    static void Load(TFolderTreeModel *AModel, const QModelIndex &AIndex, int AExpectedRows)
    {
        if (AModel->canFetchMore(AIndex))
            AModel->fetchMore(AIndex);
        ASSERT_TRUE(
            WaitFor([&] { return AModel->IsLoaded(AIndex) && AModel->rowCount(AIndex) == AExpectedRows; }, 10000))
            << AModel->FilePath(AIndex).toStdString() << ": " << AModel->rowCount(AIndex) << " rows";
    }
    static Qt::CheckState State(TFolderTreeModel *AModel, const QString &APath)
    {
        return static_cast<Qt::CheckState>(AModel->IndexOfPath(APath).data(Qt::CheckStateRole).toInt());
    }
    static void SetState(TFolderTreeModel *AModel, const QString &APath, Qt::CheckState AState)
    {
        ASSERT_TRUE(AModel->setData(AModel->IndexOfPath(APath), AState, Qt::CheckStateRole)) << APath.toStdString();
    }

    QStringList FMadeInHome;
};

} // namespace

// --- the folder tree ------------------------------------------------------------------

TEST_F(FolderTest, TheTreeShowsTheUsersFoldersThenTheComputerWithoutACheckBox)
{
    const QString music = HomeFolder(QStringLiteral("Music"));
    HomeFolder(QStringLiteral("Videos"));
    TFolderTreeModel model(true);
    QStringList top;
    for (int row = 0; row < model.rowCount(); ++row)
        top << model.index(row, 0).data().toString();
    // No documents or pictures folder in this home: those rows are left out.
    EXPECT_EQ(top, (QStringList{Misc(912), Misc(913), Misc(916), Misc(911)}));
    EXPECT_EQ(model.FilePath(model.index(1, 0)), music);

    const QModelIndex computer = model.ComputerIndex();
    EXPECT_EQ(computer.row(), model.rowCount() - 1);
    EXPECT_FALSE(computer.flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(computer.data(Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.setData(computer, Qt::Checked, Qt::CheckStateRole));
    ASSERT_GT(model.rowCount(computer), 0);
    EXPECT_EQ(model.FilePath(model.index(0, 0, computer)), QStringLiteral("/")); // the root volume first
    EXPECT_TRUE(model.index(0, 0, computer).flags() & Qt::ItemIsUserCheckable);
    // The music folder is found under its own row, not inside the home row.
    EXPECT_EQ(model.IndexOfPath(music + QStringLiteral("/")), model.index(1, 0));
}

TEST_F(FolderTest, CheckBoxesFollowTheSubfoldersAndThePartlyCheckedRules)
{
    const QString music = HomeFolder(QStringLiteral("Music"));
    for (const char *sub : {"A/A1", "A/A2", "B"})
        MakeFolder(music + QLatin1Char('/') + QLatin1String(sub));
    TFolderTreeModel model(true);
    Load(&model, model.IndexOfPath(music), 2);
    Load(&model, model.IndexOfPath(music + QStringLiteral("/A")), 2);

    using S = Qt::CheckState;
    const S x = Qt::Checked;
    const S o = Qt::Unchecked;
    const S p = Qt::PartiallyChecked;
    struct TStep {
        const char *Folder; // below the music folder; "" is the music folder
        S To;
        // Music, A, A1, A2, B afterwards
        S Expected[5];
    };
    const TStep steps[] = {
        {"", x, {x, x, x, x, x}},     // checking gives the subfolders the same state
        {"A/A1", o, {p, p, o, x, x}}, // unchecking makes the checked folders above partly checked
        {"A/A1", x, {x, x, x, x, x}}, // all subfolders checked again: checked again, upwards
        {"A", o, {p, o, o, o, x}},    {"A/A2", x, {p, o, o, x, x}}, // an unchecked folder above stays unchecked
        {"B", o, {p, o, o, x, o}},    {"B", x, {p, o, o, x, x}}, // partly checked with an unchecked subfolder stays so
        {"", x, {x, x, x, x, x}}, // a partly checked folder checked: everything below too
        {"", o, {o, o, o, o, o}},
    };
    const char *const rows[] = {"", "A", "A/A1", "A/A2", "B"};
    const auto path = [&music](const char *ASub) {
        return *ASub ? music + QLatin1Char('/') + QLatin1String(ASub) : music;
    };
    for (const TStep &step : steps) {
        SetState(&model, path(step.Folder), step.To);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(State(&model, path(rows[i])), step.Expected[i])
                << "after setting \"" << step.Folder << "\" to " << step.To << ": " << rows[i];
    }

    // A partly checked folder is scanned alone, its checked subfolders with
    // theirs; a checked folder below an unchecked one on its own.
    SetState(&model, music, Qt::Checked);
    SetState(&model, path("A"), Qt::Unchecked);
    SetState(&model, path("A/A2"), Qt::Checked);
    EXPECT_EQ(model.ChosenFolders(), (QList<TScanFolder>{{music, false}, {path("A/A2"), true}, {path("B"), true}}));

    // A subfolder that appears under a checked folder comes checked.
    SetState(&model, music, Qt::Checked);
    MakeFolder(path("C"));
    ASSERT_TRUE(WaitFor([&] { return model.rowCount(model.IndexOfPath(music)) == 3; }, 10000));
    EXPECT_EQ(State(&model, path("C")), Qt::Checked);
    EXPECT_EQ(model.ChosenFolders(), (QList<TScanFolder>{{music, true}}));
}

// --- the "Add Folders" dialog ------------------------------------------------------------

TEST_F(FolderTest, TheDialogNeedsACheckedFolderAndStoresTheChosenTypes)
{
    const QString music = HomeFolder(QStringLiteral("Music"));
    Reg().SetString(QStringLiteral("AddFolderFormats"), QStringLiteral("*.mp3;*.MP2;*.FLAC;*.FLA"));
    QStringList texts;
    QList<bool> checked;
    int okClicks = 0;
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TAddFolderForm *>(ADialog);
        EXPECT_NE(form, nullptr);
        form->show();
        // The computer row is open; the type list hidden behind "Show Advanced".
        EXPECT_TRUE(form->Tree()->isExpanded(form->Tree()->FolderModel()->ComputerIndex()));
        EXPECT_FALSE(form->AdvancedShown());
        EXPECT_EQ(form->AdvancedButton()->text(), Misc(24));
        // The list shows beside the tree: the window grows by it, and back.
        const QSize closedSize = form->size();
        const int treeWidth = form->Tree()->width();
        form->AdvancedButton()->click();
        EXPECT_TRUE(form->FormatsList()->isVisible());
        EXPECT_EQ(form->AdvancedButton()->text(), Misc(25));
        EXPECT_TRUE(WaitFor([&] { return form->Tree()->width() == treeWidth; }, 2000)) << form->Tree()->width();
        EXPECT_GT(form->width(), closedSize.width());
        form->AdvancedButton()->click();
        EXPECT_FALSE(form->FormatsList()->isVisible());
        EXPECT_EQ(form->AdvancedButton()->text(), Misc(24));
        EXPECT_TRUE(WaitFor([&] { return form->size() == closedSize; }, 2000))
            << form->width() << "x" << form->height() << " " << closedSize.width() << "x" << closedSize.height();
        form->AdvancedButton()->click();
        for (int i = 0; i < form->FormatsList()->count(); ++i) {
            texts << form->FormatsList()->item(i)->text();
            checked << (form->FormatsList()->item(i)->checkState() == Qt::Checked);
            EXPECT_FALSE(form->FormatsList()->item(i)->icon().isNull());
        }
        // Nothing checked: the dialog says so and stays open.
        form->OKButton()->click();
        ++okClicks;
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
        EXPECT_TRUE(form->isVisible());
        form->FormatsList()->item(9)->setCheckState(Qt::Checked);   // AAC
        form->FormatsList()->item(1)->setCheckState(Qt::Unchecked); // FLAC
        TFolderTreeModel *model = form->Tree()->FolderModel();
        model->setData(model->IndexOfPath(music), Qt::Checked, Qt::CheckStateRole);
        form->OKButton()->click();
        return form->result();
    });
    QList<TScanFolder> folders;
    QString filter;
    ASSERT_TRUE(TAddFolderForm::AddFolder(nullptr, folders, filter));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(FMessages, QStringList{Misc(31)});
    EXPECT_EQ(texts.value(0), QStringLiteral("MPEG Audio (*.mp3, *.mp2)"));
    EXPECT_EQ(texts.value(2), QStringLiteral("MPEG-4 Audio (*.m4a, *.m4p, *.mp4, *.m4b)"));
    EXPECT_EQ(texts.value(9), QStringLiteral("AAC (*.aac)"));
    EXPECT_EQ(texts.size(), 10);
    // The stored text is compared upper-cased: both of the first rows count.
    EXPECT_EQ(checked, (QList<bool>{true, true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(folders, (QList<TScanFolder>{{music, true}}));
    EXPECT_EQ(filter, QStringLiteral("*.MP3;*.MP2;*.AAC;"));
    EXPECT_EQ(Reg().GetString(QStringLiteral("AddFolderFormats")), filter);

    // Cancel: nothing chosen, nothing stored.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TAddFolderForm *>(ADialog);
        form->FormatsList()->item(0)->setCheckState(Qt::Unchecked);
        TFolderTreeModel *model = form->Tree()->FolderModel();
        model->setData(model->IndexOfPath(music), Qt::Checked, Qt::CheckStateRole);
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TAddFolderForm::AddFolder(nullptr, folders, filter));
    EXPECT_TRUE(folders.isEmpty());
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_EQ(Reg().GetString(QStringLiteral("AddFolderFormats")), QStringLiteral("*.MP3;*.MP2;*.AAC;"));

    // No type checked: an empty setting, and a scan that finds nothing.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TAddFolderForm *>(ADialog);
        for (int i = 0; i < form->FormatsList()->count(); ++i)
            form->FormatsList()->item(i)->setCheckState(Qt::Unchecked);
        TFolderTreeModel *model = form->Tree()->FolderModel();
        model->setData(model->IndexOfPath(music), Qt::Checked, Qt::CheckStateRole);
        form->OKButton()->click();
        return form->result();
    });
    MakeFile(music + QStringLiteral("/a.mp3"));
    ASSERT_TRUE(TAddFolderForm::AddFolder(nullptr, folders, filter));
    EXPECT_EQ(filter, QString());
    EXPECT_EQ(Reg().GetString(QStringLiteral("AddFolderFormats")), QString());
    TRecursiveScan scan;
    scan.AddDirectories(music, filter);
    EXPECT_TRUE(scan.FileList().isEmpty());
}

// The folders checked count whether or not their rows are open: a folder
// checked and then hidden by closing its parent is still added.
TEST_F(FolderTest, AFolderCheckedUnderAClosedParentIsChosen)
{
    const QString docs = HomeFolder(QStringLiteral("Documents"));
    MakeFolder(docs + QStringLiteral("/Recordings/Live"));
    MakeFolder(docs + QStringLiteral("/Letters"));
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TAddFolderForm *>(ADialog);
        form->show();
        TFolderTreeView *tree = form->Tree();
        TFolderTreeModel *model = tree->FolderModel();
        const QModelIndex docsRow = model->IndexOfPath(docs);
        tree->expand(docsRow);
        Load(model, docsRow, 2);
        const QModelIndex recordings = model->IndexOfPath(docs + QStringLiteral("/Recordings"));
        tree->expand(recordings);
        Load(model, recordings, 1);
        model->setData(model->index(0, 0, recordings), Qt::Checked, Qt::CheckStateRole);
        tree->collapse(recordings);
        tree->collapse(docsRow);
        EXPECT_FALSE(tree->isExpanded(docsRow));
        form->OKButton()->click();
        return form->result();
    });
    QList<TScanFolder> folders;
    QString filter;
    ASSERT_TRUE(TAddFolderForm::AddFolder(nullptr, folders, filter));
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_EQ(folders, (QList<TScanFolder>{{docs + QStringLiteral("/Recordings/Live"), true}}));
}

// "Add Folders..." in the main window: the music folder checked with one of
// its subfolders unchecked adds the music folder's own files and those of the
// still checked subfolders with theirs.
TEST_F(FolderTest, TheMainWindowAddsTheChosenFoldersFiles)
{
    const QString music = HomeFolder(QStringLiteral("Music"));
    const QString top = MakeTone(music + QStringLiteral("/top.wav"), 1);
    const QString kept = MakeTone(music + QStringLiteral("/Kept/kept.wav"), 2);
    const QString deeper = MakeTone(music + QStringLiteral("/Kept/Deeper/deeper.wav"), 3);
    MakeTone(music + QStringLiteral("/Skipped/skipped.wav"), 4);
    MakeTone(music + QStringLiteral("/Skipped/Below/below.wav"), 5);
    MakeFile(music + QStringLiteral("/notes.txt"));
    Reg().SetString(QStringLiteral("AddFolderFormats"), QStringLiteral("*.WAV;*.WAVE;"));

    TTavloMainForm form; // the program's own hooks
    form.show();
    QAction *action = form.Action(QStringLiteral("AddFoldersAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *dialog = qobject_cast<TAddFolderForm *>(ADialog);
        TFolderTreeModel *model = dialog->Tree()->FolderModel();
        const QModelIndex musicRow = model->IndexOfPath(music);
        Load(model, musicRow, 2);
        model->setData(musicRow, Qt::Checked, Qt::CheckStateRole);
        model->setData(model->IndexOfPath(music + QStringLiteral("/Skipped")), Qt::Unchecked, Qt::CheckStateRole);
        dialog->OKButton()->click();
        return dialog->result();
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    action->trigger();
    ticker.stop();
    const QStringList rows = form.ListModel()->Filenames();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.first(), top); // the music folder alone first, then the kept subfolder with its own
    EXPECT_EQ(Sorted(rows.mid(1)), Sorted({kept, deeper}));
    EXPECT_GT(ticks, 0); // the window went on while the folders were scanned
    EXPECT_TRUE(FMessages.isEmpty());
}

// The language file finds every control of both dialogs by its name.
TEST_F(FolderTest, TheDialogsControlsAreTranslatedByName)
{
    TAddFolderForm addFolder;
    TBrowseForFolderForm browse;
    for (QWidget *form : {static_cast<QWidget *>(&addFolder), static_cast<QWidget *>(&browse)}) {
        const TRTForm *texts = PlixGlobal()->TM()->NativeManager().FormCollection().FindForm(form->objectName());
        ASSERT_NE(texts, nullptr) << form->objectName().toStdString();
        EXPECT_FALSE(form->windowTitle().isEmpty());
        for (const TRTComponent &entry : texts->Components()) {
            const std::string name = form->objectName().toStdString() + "." + entry.Name.toStdString();
            const QObject *control = form->findChild<QObject *>(entry.Name);
            ASSERT_NE(control, nullptr) << name;
            for (const TRTProperty &p : entry.Properties) {
                if (p.Name == QLatin1String("Caption")) {
                    const char *text = qobject_cast<const QGroupBox *>(control) ? "title" : "text";
                    EXPECT_EQ(control->property(text).toString(), p.Value) << name;
                } else if (p.Name == QLatin1String("Hint")) {
                    EXPECT_EQ(control->property("toolTip").toString(), p.Value) << name;
                }
            }
        }
    }
}

// --- the scan ----------------------------------------------------------------------------

TEST_F(FolderTest, TheScanTakesMatchingFilesWithContentAndLeavesHiddenFoldersOut)
{
    const QString root = Dir() + QStringLiteral("scan");
    const QString a = MakeFile(root + QStringLiteral("/a.mp3"));
    const QString hiddenFile = MakeFile(root + QStringLiteral("/.hidden.MP3"));
    const QString flac = MakeFile(root + QStringLiteral("/c.flac"));
    MakeFile(root + QStringLiteral("/empty.mp3"), 0);
    MakeFile(root + QStringLiteral("/x.mp3x"));
    MakeFile(root + QStringLiteral("/.secret/inside.mp3"));
    const QString sub = MakeFile(root + QStringLiteral("/sub/b.Mp3"));
    MakeFile(root + QStringLiteral("/sub/empty.flac"), 0);

    struct TCase {
        const char *Filter;
        bool Recursive;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"*.MP3", true, {}}, // a filter without ";" scans nothing
        {"*.MP3", false, {}},
        {"*.MP3;", true, {a, hiddenFile, sub}},
        {"*.mp3;", false, {a, hiddenFile}},
        {"*.MP3;*.FLAC;", true, {a, hiddenFile, flac, sub}},
        {"*.FLAC;*.MP3;*.mp3;", false, {a, hiddenFile, flac}}, // each file once
        {"*.*;", false, {a, hiddenFile, flac, root + QStringLiteral("/x.mp3x")}},
        {"", true, {}},
    };
    for (const TCase &c : cases) {
        TRecursiveScan scan;
        if (c.Recursive)
            scan.AddDirectories(root, QString::fromLatin1(c.Filter));
        else
            scan.AddSingleDirectory(root, QString::fromLatin1(c.Filter));
        EXPECT_EQ(Sorted(scan.FileList()), Sorted(c.Expected)) << c.Filter << (c.Recursive ? " recursive" : "");
    }
    // The single-folder scan goes pattern after pattern.
    TRecursiveScan scan;
    scan.AddSingleDirectory(root, QStringLiteral("*.FLAC;*.MP3;"));
    EXPECT_EQ(scan.FileList().value(0), flac);

    // The class helpers: one folder alone, or several with their subfolders in turn.
    QStringList result{QStringLiteral("left over")};
    TRecursiveScan::AddDirectoryEx(root + QStringLiteral("/sub"), QStringLiteral("*.MP3;"), result);
    EXPECT_EQ(result, QStringList{sub});
    TRecursiveScan::AddDirectoriesEx(QStringLiteral("*.FLAC;"), {root + QStringLiteral("/sub"), root}, result);
    EXPECT_EQ(result, QStringList{flac});
}

TEST_F(FolderTest, LinksBackUpAndTwiceToOneFolderEndTheScanWithEachFileOnce)
{
    const QString root = Dir() + QStringLiteral("links");
    const QString song = MakeTone(root + QStringLiteral("/shared/song.wav"), 1);
    const QString other = MakeTone(root + QStringLiteral("/other/other.wav"), 2);
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/other/back-to-top")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/shared"), root + QStringLiteral("/other/shared-1")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/shared"), root + QStringLiteral("/shared-2")));

    TRecursiveScan scan;
    scan.AddDirectories(root, QStringLiteral("*.WAV;"));
    QStringList canonical;
    for (const QString &file : scan.FileList())
        canonical << QFileInfo(file).canonicalFilePath();
    EXPECT_EQ(Sorted(canonical), Sorted({QFileInfo(song).canonicalFilePath(), QFileInfo(other).canonicalFilePath()}));

    // Chosen folders that overlap (a folder and one inside it, through a
    // link too) add each file once.
    TAddFilesJob job(
        {{root, true}, {root + QStringLiteral("/shared-2"), true}, {root + QStringLiteral("/other"), false}},
        QStringLiteral("*.WAV;"));
    job.start();
    ASSERT_TRUE(job.wait(30000));
    QStringList added;
    for (const TMainListEntry &entry : job.TakeEntries())
        added << QFileInfo(entry.Filename).canonicalFilePath();
    EXPECT_EQ(Sorted(added), Sorted(canonical));
}

TEST_F(FolderTest, AFolderThatCannotBeReadAddsNothingAndIsLogged)
{
    const QString root = Dir() + QStringLiteral("locked");
    const QString open = MakeFile(root + QStringLiteral("/open/a.mp3"));
    const QString closed = root + QStringLiteral("/closed");
    MakeFile(closed + QStringLiteral("/b.mp3"));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::Permissions()));
    QStringList recursive;
    QStringList single;
    {
        FilePermissionsEnforced enforced;
        if (!enforced.Active()) {
            QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "file permissions cannot be enforced here";
        }
        TRecursiveScan scan;
        scan.AddDirectories(root, QStringLiteral("*.MP3;"));
        recursive = scan.FileList();
        scan.AddSingleDirectory(closed, QStringLiteral("*.MP3;"));
        single = scan.FileList();
    }
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(recursive, QStringList{open});
    EXPECT_TRUE(single.isEmpty());
    QFile log(TTavloLog::Filename());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("The folder ") + closed + QStringLiteral(" could not be read")), 2)
        << text.toStdString();
}

// The scan runs on the worker, never on the window's thread, and Cancel
// ends it before any file is read.
TEST_F(FolderTest, TheFolderScanRunsOnTheWorkerAndCancelEndsIt)
{
    const QString root = Dir() + QStringLiteral("many");
    for (int i = 0; i < 40; ++i)
        MakeTone(root + QStringLiteral("/f%1/t.wav").arg(i), i);
    TAddFilesJob job({{root, true}}, QStringLiteral("*.WAV;"));
    QThread *scanThread = nullptr;
    QStringList folders;
    QObject::connect(
        &job, &TAddFilesJob::Progress, &job,
        [&](int, int AMax, const QString &AFolder) {
            if (AMax != 0 || AFolder.isEmpty())
                return;
            scanThread = QThread::currentThread();
            folders << AFolder;
            job.Cancel();
        },
        Qt::DirectConnection);
    job.start();
    ASSERT_TRUE(job.wait(30000));
    EXPECT_NE(scanThread, nullptr);
    EXPECT_NE(scanThread, QThread::currentThread());
    EXPECT_EQ(folders, QStringList{root});
    EXPECT_TRUE(job.TakeEntries().isEmpty());

    // Without Cancel every tone arrives.
    TAddFilesJob whole({{root, true}}, QStringLiteral("*.WAV;"));
    whole.start();
    ASSERT_TRUE(whole.wait(60000));
    EXPECT_EQ(whole.TakeEntries().size(), 40);
}

// --- "Browse For Folder" ------------------------------------------------------------------

TEST_F(FolderTest, BrowseForFolderStartsAtTheFolderMakesAndRenamesFolders)
{
    const QString start = Dir() + QStringLiteral("reports");
    MakeFolder(start + QStringLiteral("/old"));
    MakeFolder(start + QStringLiteral("/taken"));
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TBrowseForFolderForm *>(ADialog);
        form->show();
        TFolderTreeView *tree = form->Tree();
        TFolderTreeModel *model = tree->FolderModel();
        // Opened at the start folder: selected and open.
        EXPECT_EQ(form->SelectedFolder(), start + QLatin1Char('/'));
        EXPECT_TRUE(tree->isExpanded(tree->currentIndex()));
        EXPECT_TRUE(form->OKButton()->isEnabled());
        EXPECT_TRUE(form->NewFolderButton()->isVisible());
        Load(model, tree->currentIndex(), 2);

        // "New Folder" makes a folder in the selected one, selects it and
        // opens its name for editing; a second one gets a number.
        form->NewFolderButton()->click();
        EXPECT_TRUE(QFileInfo(start + QLatin1Char('/') + Misc(917)).isDir());
        EXPECT_EQ(form->SelectedFolder(), start + QLatin1Char('/') + Misc(917) + QLatin1Char('/'));
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        EXPECT_NE(editor, nullptr);
        if (editor) {
            editor->setText(QStringLiteral("Saved Reports"));
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // The name is taken once the editor closes.
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(start + QStringLiteral("/Saved Reports")).isDir(); }, 5000));
        EXPECT_FALSE(QFileInfo::exists(start + QLatin1Char('/') + Misc(917)));
        EXPECT_EQ(form->SelectedFolder(), start + QStringLiteral("/Saved Reports/"));
        tree->setCurrentIndex(model->IndexOfPath(start));
        form->NewFolderButton()->click();
        tree->setCurrentIndex(model->IndexOfPath(start));
        form->NewFolderButton()->click();
        EXPECT_TRUE(QFileInfo(start + QLatin1Char('/') + Misc(917)).isDir());
        EXPECT_EQ(form->SelectedFolder(), start + QLatin1Char('/') + Misc(917) + QStringLiteral(" (2)/"));

        // Renaming to a name that is taken or not a name: an error, the folder stays.
        const QPersistentModelIndex old = model->IndexOfPath(start + QStringLiteral("/old"));
        EXPECT_FALSE(model->setData(old, QStringLiteral("taken")));
        EXPECT_FALSE(model->setData(old, QStringLiteral("a/b")));
        EXPECT_FALSE(model->setData(old, QString()));
        EXPECT_TRUE(QFileInfo(start + QStringLiteral("/old")).isDir());
        EXPECT_EQ(FMessages.size(), 3);
        // Top rows are not renamed.
        EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model->flags(old) & Qt::ItemIsEditable);
        // A renamed row moves to its place in the sorted rows.
        EXPECT_TRUE(model->setData(old, QStringLiteral("zz-new")));
        EXPECT_EQ(model->FilePath(old), start + QStringLiteral("/zz-new"));
        EXPECT_EQ(old.row(), model->rowCount(old.parent()) - 1);
        tree->setCurrentIndex(old);
        form->OKButton()->click();
        return form->result();
    });
    QString chosen = QStringLiteral("left over");
    ASSERT_TRUE(TBrowseForFolderForm::SelectFolder(nullptr, start, chosen));
    EXPECT_EQ(chosen, start + QStringLiteral("/zz-new/"));
    EXPECT_TRUE(QFileInfo(start + QStringLiteral("/zz-new")).isDir());

    // Cancel, or "Computer" chosen: false with an empty result; no "New Folder" when not asked for.
    TPlixDialogs::SetExecHook([&](QDialog *ADialog) {
        auto *form = qobject_cast<TBrowseForFolderForm *>(ADialog);
        EXPECT_TRUE(form->NewFolderButton()->isHidden());
        form->Tree()->setCurrentIndex(form->Tree()->FolderModel()->ComputerIndex());
        EXPECT_FALSE(form->OKButton()->isEnabled());
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(TBrowseForFolderForm::SelectFolder(nullptr, start, chosen, false));
    EXPECT_TRUE(chosen.isEmpty());
}
