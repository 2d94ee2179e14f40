#pragma once
// The program's main window: the list of files to join, the output panel (the
// format, its settings, "Join files..."), the tag panel of the result, the
// toolbar and the context menu. It runs the join with its progress window and
// the steps after it, ending in the summary.
#include "idroplistener.h"
#include "join/encodeparams.h"
#include "join/mainlistentry.h"
#include "tavlomainformhooks.h"

#include <QMainWindow>

class JoinCommand;
struct JoinProgressView;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class TAddFilesJob;
class TMainListModel;
class TSmallProgressForm;
class TTagPanel;
class TTranscodeProgressForm;
class TVexaDragVirtualStringTree;

class TTavloMainForm : public QMainWindow, public IDropListener
{
    Q_OBJECT
public:
    explicit TTavloMainForm(const TTavloMainFormHooks &AHooks = DefaultMainFormHooks(), QWidget *AParent = nullptr);
    ~TTavloMainForm() override;

    // The output format box's selection as a mode (emUnknown without selection).
    TEncoderMode ActiveEncoderMode() const;
    static TEncoderMode ModeAtPosition(int APosition);
    static int PositionOfMode(TEncoderMode AMode);

    // --- the list -----------------------------------------------------------
    TMainListModel *ListModel() const { return FModel; }
    TVexaDragVirtualStringTree *FileList() const { return FList; }
    // Adds files (or, with ADropRules, dropped files and folders) behind row
    // AInsertAfter (-1: at the end), in order, showing progress for long
    // additions; returns when done. False when the library raised an error.
    bool AddItems(const QStringList &AItems, bool ADropRules, int AInsertAfter = -1);
    // Appends the files of the folders chosen in the "Add Folders" dialog
    // that AFilter matches, the same way.
    bool AddFolders(const QList<TScanFolder> &AFolders, const QString &AFilter);
    // The files and folders named on the command line (relative to the
    // working folder), added as if dropped on the list; names that do not
    // exist are left out with a log line.
    bool AddArguments(const QStringList &APaths);
    QString HeaderLineText() const;

    // The program is asked to end (a termination signal): a running join is
    // stopped without asking and its working files removed, the settings are
    // kept, then the event loop ends with AExitCode.
    void QuitWithoutAsking(int AExitCode);

    // --- actions --------------------------------------------------------------
    void AddFilesActionExecute();
    void AddFoldersActionExecute();
    void RemoveActionExecute();
    void OptionsActionExecute();
    void JoinActionExecute();
    void StopThreadActionExecute();
    void MinimizeActionExecute();
    void EncoderOptionsActionExecute();
    void EncodeToComboBoxChange();
    // The window's action of that object name (tests; the window itself uses its members).
    QAction *Action(const QString &AName) const;

    // --- the tag panel ----------------------------------------------------------
    // Fills the panel's empty album, genre and year from the listed files.
    void PrefillTagPanel();
    TResultTagValues TagValues() const;

    // --- settings --------------------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    const TEncodeParams &EncoderSettings() const { return FEncoderSettings; }
    TEncodeParams &EncoderSettings() { return FEncoderSettings; }

    // Busy with a join (the progress window is open).
    bool JoinRunning() const;
    JoinCommand *Join() const { return FJoin; }
    TTranscodeProgressForm *ProgressForm() const { return FProgressForm; }

    // IDropListener
    void DisplayDropIndexDebug(int AIndex) override;
    void OnFileDroppedAdd(const QString &AFilename) override;
    void OnFileDroppedInsert(const QString &AFilename, int AAtIndex) override;
    void OnFileDroppedDone(int ANumberOfDroppedItems) override;
    void OnFileDroppedStart(bool AInsertDrop, int ADropPosition) override;
    void PendingRepaint() override;

signals:
    // The steps after a join ran; the summary was shown (tests).
    void JoinFollowUpDone();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void CreateActions();
    void CreateToolBar();
    QWidget *CreateListArea();
    QWidget *CreateSidePanel();
    void CreateContextMenu();
    void InitAudioLibrary();
    void UpdateActions();
    void UpdateHeaderLine();
    void LoadColumns();
    void StretchFilenameColumn();
    void SaveColumns();
    void OnProgressChanged(const JoinProgressView &AView);
    void OnProgressClosed();
    // The steps after a join that was not cancelled (the end of "Join files...").
    void RunFollowUpSteps(const QString &AResultFilename);
    // Writes the panel's tags into the result; why they could not be written
    // when that is worth telling the user, else empty.
    QString WriteResultTags(const QString &AResultFilename);
    bool CreateResultCueSheet(const QString &AResultFilename);
    // The summary's line about chapters: written, why not, or empty when
    // none were asked for.
    QString WriteResultChapters(const QString &AResultFilename);
    // -1: not analysed; 0: good; 1: not good.
    int AnalyseResultFile(const QString &AResultFilename);
    QString AllAudioFilesFilter() const;
    // Runs an addition on the worker, with the small progress window.
    bool RunAddJob(TAddFilesJob &AJob, int AInsertAfter);

    TTavloMainFormHooks FHooks;
    TMainListModel *FModel = nullptr;
    TVexaDragVirtualStringTree *FList = nullptr;
    QLabel *FHeaderLabel = nullptr;
    QToolBar *FToolBar = nullptr;
    QMenu *FContextMenu = nullptr;
    QSplitter *FSplitter = nullptr;
    QWidget *FSidePanel = nullptr;
    QComboBox *FEncodeToComboBox = nullptr;
    QLabel *FSettingsDescriptionLabel = nullptr;
    QCheckBox *FPostAnalyseCheckBox = nullptr;
    QCheckBox *FGenerateCueCheckBox = nullptr;
    QCheckBox *FWriteChaptersCheckBox = nullptr;
    TTagPanel *FTagPanel = nullptr;

    // The actions, made by CreateActions; their object names are the ones
    // the language files translate.
    QAction *FAddFilesAction = nullptr;
    QAction *FAddFoldersAction = nullptr;
    QAction *FRemoveAction = nullptr;
    QAction *FAnalyseAction = nullptr;
    QAction *FPropertiesAction = nullptr;
    QAction *FOptionsAction = nullptr;
    QAction *FWebsiteAction = nullptr;
    QAction *FSelectAllAction = nullptr;
    QAction *FClearSelectionAction = nullptr;
    QAction *FMoveUpAction = nullptr;
    QAction *FMoveDownAction = nullptr;
    QAction *FJoinAction = nullptr;
    QAction *FEncoderOptionsAction = nullptr;
    QAction *FStopThreadAction = nullptr;
    QAction *FMinimizeAction = nullptr;
    QAction *FChangeDestFilenameAction = nullptr;

    TEncodeParams FEncoderSettings;
    JoinCommand *FJoin = nullptr;
    TTranscodeProgressForm *FProgressForm = nullptr;
    bool FMinimized = false;
    bool FJoinEnded = false;
    bool FCloseAfterJoin = false;
    QString FJoinResult;
    QString FBaseTitle;
    bool FAudioLibraryReady = false;
    QString FNoFilesCaption;
    QString FNoFilesDesc;
    // Rows behind which dropped files are inserted (-1: appended).
    int FInsertNode = -1;
    QStringList FDropItems;
    TAddFilesJob *FAddJob = nullptr;
    bool FUpdateCheckDone = false;
};
