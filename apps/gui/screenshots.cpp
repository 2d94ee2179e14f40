// nimbal-screenshots: opens the program's windows on the given audio files and
// saves a picture of each into a folder: the main window (empty and filled),
// the properties window of the first file (its three pages and the picture
// dialog), the analyser window (FLAC files given are analysed, not joined),
// the "Add Folders" dialog with its type list, the "Browse For Folder" dialog,
// the options window, the language chooser, the encoder settings dialog of
// each output format as "Encoder options..." opens it (and the MP3 dialog with
// its Normalization group), the join's progress window, the summary, and the
// update check's dialog and proxy window (no request is sent).
// scripts/screenshots.sh runs it under Xvfb with a scratch home.
//
//   nimbal-screenshots OUTPUT_FOLDER AUDIO_FILE...
#include "core/gui/plixapplication.h"
#include "i18n/orsktranslationerror.h"
#include "i18n/plixstartup.h"
#include "join/encoderpresets.h"
#include "join/encodinghelpers.h"
#include "ui/addfolderform.h"
#include "ui/apiceditform.h"
#include "ui/browseforfolderform.h"
#include "ui/encodersettingsform.h"
#include "ui/filepropertiesform.h"
#include "ui/foldertreemodel.h"
#include "ui/foldertreeview.h"
#include "ui/mp3settingsform.h"
#include "ui/mpeganalyzeform.h"
#include "ui/optionsform.h"
#include "ui/picturelistmodel.h"
#include "ui/plixdialogs.h"
#include "ui/plixsummaryform.h"
#include "ui/proxyform.h"
#include "ui/savewizardtemplatedialogform.h"
#include "ui/tavlomainform.h"
#include "ui/tavlostyle.h"
#include "ui/transcodeprogressform.h"
#include "ui/updatecheckform.h"
#include "ui/vexadragvirtualstringtree.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

QString gOutput;
int gFailures = 0;
// The picture name of the next encoder settings dialog.
QString gSettingsShot;

void settle(int AMs = 150)
{
    QEventLoop loop;
    QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Opens the music folder's row and waits until its subfolders are listed.
void showMusicFolder(TFolderTreeView *ATree)
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    ATree->SelectPath(music, true);
    const QModelIndex row = ATree->currentIndex();
    for (int i = 0; i < 100 && !ATree->FolderModel()->IsLoaded(row); ++i)
        settle(50);
}

void save(QWidget *AWidget, const QString &AName)
{
    settle();
    const QString path = gOutput + AName + QStringLiteral(".png");
    if (!AWidget->grab().save(path)) {
        ++gFailures;
        QTextStream(stderr) << "could not save " << path << '\n';
        return;
    }
    QTextStream(stdout) << path << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    TPlixApplication app(argc, argv);
    TTavloStyle::Apply(app);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        QTextStream(stderr) << "usage: nimbal-screenshots OUTPUT_FOLDER AUDIO_FILE AUDIO_FILE...\n";
        return 2;
    }
    gOutput = QDir(args.first()).absolutePath() + QLatin1Char('/');
    QDir().mkpath(gOutput);
    std::unique_ptr<TPlixStartup> startup;
    try {
        startup = std::make_unique<TPlixStartup>(TPlixStartup::TSettingsMode::smReadWrite);
    } catch (const EOrskTranslationError &e) {
        QTextStream(stderr) << e.Message() << '\n';
        return 1;
    }
    LoadEncoderDescriptionTexts();

    // Every question is answered with Yes; errors are reported and counted.
    TPlixDialogs::SetMessageHook([](TPlixDialogs::TBoxKind AKind, const QString &AText) {
        if (AKind == TPlixDialogs::TBoxKind::bkError) {
            ++gFailures;
            QTextStream(stderr) << "error box: " << AText << '\n';
        }
        return true;
    });
    TPlixDialogs::SetSaveHook([](const QString &AName, const QString &, const QString &) { return gOutput + AName; });
    TPlixDialogs::SetExecHook([](QDialog *ADialog) {
        if (auto *progress = qobject_cast<TTranscodeProgressForm *>(ADialog)) {
            // A picture once the join is well under way, then the join runs on.
            auto *poll = new QTimer(progress);
            QObject::connect(poll, &QTimer::timeout, progress, [progress, poll] {
                if (progress->FileBar()->value() >= 40 || progress->OverallBar()->value() >= 1) {
                    poll->stop();
                    save(progress, QStringLiteral("progress"));
                }
            });
            poll->start(50);
            return ADialog->exec();
        }
        ADialog->show();
        if (auto *options = qobject_cast<TOptionsForm *>(ADialog)) {
            save(options, QStringLiteral("options"));
            QTimer::singleShot(0, options, [options] {
                options->findChild<QPushButton *>(QStringLiteral("ChangeLanguageButton"))->click();
            });
            return ADialog->exec(); // the chooser's answer (Cancel) leaves the options; then close them
        }
        if (auto *chooser = qobject_cast<TSaveWizardTemplateDialogForm *>(ADialog)) {
            save(chooser, QStringLiteral("language"));
            QTimer::singleShot(0, chooser->parentWidget(), [owner = chooser->parentWidget()] {
                if (auto *d = qobject_cast<QDialog *>(owner))
                    d->reject();
            });
            return int(QDialog::Rejected);
        }
        if (auto *properties = qobject_cast<TFilePropertiesForm *>(ADialog)) {
            for (int i = 0; i < 200 && !properties->IsPopulated(); ++i)
                settle(50);
            const char *const pages[] = {"properties-overview", "properties-details", "properties-pictures"};
            for (int page = 0; page < 3; ++page) {
                properties->PageControl()->setCurrentIndex(page);
                save(properties, QString::fromLatin1(pages[page]));
            }
            // The picture dialog on the first picture ("Edit Picture...").
            if (properties->Pictures()->rowCount() > 0) {
                properties->PictureList()->selectionModel()->select(
                    properties->Pictures()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                properties->EditPictureAction()->trigger();
            }
            return int(QDialog::Accepted);
        }
        if (auto *analyser = qobject_cast<TMPEGAnalyzeForm *>(ADialog)) {
            // The variable-bitrate tone (the second file), then the FLAC tone (the last).
            const QAbstractItemModel *rows = analyser->FileList()->model();
            analyser->FileList()->setCurrentIndex(rows->index(1, 0));
            for (int i = 0; i < 200 && analyser->ReportPending(); ++i)
                settle(50);
            const char *const pages[] = {"analyser", "analyser-report", "analyser-chart"};
            for (int page = 0; page < 3; ++page) {
                analyser->PageControl()->setCurrentIndex(page);
                save(analyser, QString::fromLatin1(pages[page]));
            }
            analyser->FileList()->setCurrentIndex(rows->index(rows->rowCount() - 1, 0));
            save(analyser, QStringLiteral("analyser-flac"));
            return int(QDialog::Accepted);
        }
        if (auto *folders = qobject_cast<TAddFolderForm *>(ADialog)) {
            // The music folder checked but for its first subfolder, and the type list shown.
            TFolderTreeView *tree = folders->Tree();
            showMusicFolder(tree);
            TFolderTreeModel *model = tree->FolderModel();
            const QModelIndex music = tree->currentIndex();
            model->setData(music, Qt::Checked, Qt::CheckStateRole);
            if (model->rowCount(music) > 0)
                model->setData(model->index(0, 0, music), Qt::Unchecked, Qt::CheckStateRole);
            folders->AdvancedButton()->click();
            save(folders, QStringLiteral("add-folders"));
            return int(QDialog::Rejected);
        }
        if (auto *browse = qobject_cast<TBrowseForFolderForm *>(ADialog)) {
            showMusicFolder(browse->Tree());
            save(browse, QStringLiteral("browse-folder"));
            return int(QDialog::Rejected);
        }
        if (auto *picture = qobject_cast<TAPICEditForm *>(ADialog)) {
            save(picture, QStringLiteral("picture-dialog"));
            return int(QDialog::Rejected);
        }
        if (qobject_cast<TEncoderSettingsForm *>(ADialog)) {
            save(ADialog, gSettingsShot);
            return int(QDialog::Rejected);
        }
        if (qobject_cast<TPlixSummaryForm *>(ADialog)) {
            save(ADialog, QStringLiteral("summary"));
            return int(QDialog::Accepted);
        }
        return ADialog->exec();
    });

    {
        TTavloMainForm form;
        form.resize(1180, 680);
        form.show();
        save(&form, QStringLiteral("main-empty"));
        QStringList joined;
        for (const QString &file : args.mid(1))
            if (!file.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive))
                joined << file;
        form.AddItems(joined, false);
        form.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"))
            ->setCurrentIndex(TTavloMainForm::PositionOfMode(emToMP3));
        form.findChild<QLineEdit *>(QStringLiteral("TitleEdit"))->setText(QStringLiteral("Evening Tones"));
        form.findChild<QLineEdit *>(QStringLiteral("ArtistEdit"))->setText(QStringLiteral("Test Signal"));
        form.FileList()->SelectRows({0});
        form.Action(QStringLiteral("PropertiesAction"))->trigger();
        form.FileList()->SelectRows({1});
        save(&form, QStringLiteral("main"));
        TMPEGAnalyzeForm::AnalyseFiles(&form, args.mid(1));
        form.AddFoldersActionExecute();
        QString folder;
        TBrowseForFolderForm::SelectFolder(&form, QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
                                           folder);
        form.OptionsActionExecute();
        auto *formats = form.findChild<QComboBox *>(QStringLiteral("EncodeToComboBox"));
        const std::pair<TEncoderMode, const char *> settingsShots[] = {
            {emToMP3, "mp3-settings"}, {emToOgg, "ogg-settings"},         {emToFLAC, "flac-settings"},
            {emToMPC, "mpc-settings"}, {emToWAVPack, "wavpack-settings"}, {emToWMA, "wma-settings"},
            {emToAAC, "aac-settings"}, {emToMP4, "mp4-settings"},         {emToM4A, "m4a-settings"},
        };
        for (const auto &[mode, name] : settingsShots) {
            formats->setCurrentIndex(TTavloMainForm::PositionOfMode(mode));
            gSettingsShot = QString::fromLatin1(name);
            form.EncoderOptionsActionExecute();
        }
        gSettingsShot = QStringLiteral("mp3-settings-normalization");
        TMP3SettingsForm::MP3Settings(form.EncoderSettings().MP3EncodeParams, true, &form);
        formats->setCurrentIndex(TTavloMainForm::PositionOfMode(emToMP3));
        form.JoinActionExecute();
        form.close(); // the close question is answered with Yes
    }
    {
        // The summary after tags that could not be written.
        TPlixSummaryForm summary;
        summary.SetResultFilename(gOutput + QStringLiteral("joined.wav"));
        summary.Populate(2, false, false, true,
                         QStringLiteral("Could not apply tags to file: %1joined.wav. Message: Not enough free space "
                                        "to write %1joined.wav, Class: EVexaAudioFile")
                             .arg(gOutput));
        summary.show();
        save(&summary, QStringLiteral("summary-tags"));
    }
    {
        // The update check's question; it is only shown, so nothing is asked of the service.
        TUpdateCheckForm update;
        update.SetInterval(30);
        update.show();
        save(&update, QStringLiteral("update-check"));
        // The proxy window with sample values (the keychain is not asked).
        TProxyForm proxy;
        proxy.AddressEdit()->setText(QStringLiteral("http://proxy.example.lan:3128"));
        proxy.UserEdit()->setText(QStringLiteral("anna"));
        proxy.PasswordEdit()->setText(QStringLiteral("sample"));
        proxy.PortEdit()->setValue(3128);
        proxy.show();
        save(&proxy, QStringLiteral("proxy"));
    }
    startup.reset();
    return gFailures == 0 ? 0 : 1;
}
