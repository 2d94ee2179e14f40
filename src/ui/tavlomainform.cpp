/*
 * Builds and runs the joiner's main window: a toolbar and the source file list on the left, and a
 * scrolling side panel on the right with the output format, encoder options, follow-up check boxes
 * and the tag panel. One table creates the actions, which the toolbar, the context menu and the
 * side panel buttons share. UpdateActions sets their state from the selection and the join.
 * RunAddJob runs a TAddFilesJob thread inside a local event loop. JoinCommand runs the join, and
 * its callbacks drive a progress window. After it, the tag, chapter, CUE and analysis steps run,
 * then the summary. A missing hook in FHooks hides or skips its feature.
 */
#include "tavlomainform.h"

#include "addfilesjob.h"
#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "core/plixsession.h"
#include "core/tavlolog.h"
#include "gradientpanel.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "join/encoderpresets.h"
#include "join/encodersettings.h"
#include "join/joincommand.h"
#include "join/outputformat.h"
#include "join/resultchapters.h"
#include "mainlistmodel.h"
#include "optionsform.h"
#include "platform/audiolibrary.h"
#include "plixdialogs.h"
#include "plixsummaryform.h"
#include "smallprogressform.h"
#include "tagpanel.h"
#include "tavlostyle.h"
#include "transcodeprogressform.h"
#include "vexadragvirtualstringtree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

TOrskRegistryUnit *reg()
{
    // Without the global object there is no registry, and callers fall back to defaults.
    TPlixGlobal *g = PlixGlobal();
    return g ? g->Reg() : nullptr;
}

// How often rows and progress arrive in the window while files are added (ms).
constexpr int kAddBatchInterval = 100;
// Default widths of the list's columns, in column order.
const int kColumnWidths[TMainListModel::colCount] = {100, 100, 100, 100, 65, 65, 60, 60, 110, 65};

// Starts with the action's text and state and follows them.
void bindButton(QAbstractButton *AButton, QAction *AAction)
{
    // The sync copies text, enabled state, visibility and tooltip but not the icon, so callers set
    // the icon themselves, as the Join button does.
    const auto sync = [AButton, AAction] {
        AButton->setText(AAction->text());
        AButton->setEnabled(AAction->isEnabled());
        AButton->setVisible(AAction->isVisible());
        AButton->setToolTip(AAction->toolTip());
    };
    sync();
    QObject::connect(AAction, &QAction::changed, AButton, sync);
    // A click triggers the action, so the button runs the same handlers as the toolbar and menu
    // entries.
    QObject::connect(AButton, &QAbstractButton::clicked, AAction, &QAction::trigger);
}

// The caption's gradient panel is the label's parent; callers add label->parentWidget() to their
// layout, not the label.
QLabel *panelCaption(const char *AName, QWidget *AParent)
{
    auto *panel = new TGradientPanel(AParent);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(10, 6, 10, 6);
    auto *label = new QLabel(panel);
    label->setObjectName(QString::fromLatin1(AName));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    return label;
}

} // namespace

TTavloMainForm::TTavloMainForm(const TTavloMainFormHooks &AHooks, QWidget *AParent)
    : QMainWindow(AParent), FHooks(AHooks)
{
    setObjectName(QStringLiteral("TavloMainForm"));
    // The window itself takes no drops; dropped files reach it through the list's listener calls
    // (OnFileDroppedStart and the ones after it).
    setAcceptDrops(false);
    // Actions come first, because the toolbar, list area, side panel and context menu all refer to
    // them.
    CreateActions();
    CreateToolBar();

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("MainSplitter"));
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(CreateListArea());
    FSidePanel = CreateSidePanel();
    FSplitter->addWidget(FSidePanel);
    // Extra width goes to the file list; the side panel keeps its size.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    setCentralWidget(FSplitter);
    CreateContextMenu();

    JoinCommand::Callbacks callbacks;
    callbacks.ShowError = [this](const QString &AText) { TPlixDialogs::ShowError(this, AText); };
    callbacks.AskYesNo = [this](const QString &AText) {
        // Questions during a join are parented to the progress window while it exists, otherwise
        // to this window.
        return TPlixDialogs::AskYesNo(FProgressForm ? static_cast<QWidget *>(FProgressForm) : this, AText);
    };
    callbacks.ChooseOutputFile = [this](const QString &AName, const QString &AExt, const QString &AFilter) {
        return TPlixDialogs::GetSaveFileName(this, AName, AExt, AFilter);
    };
    callbacks.ProgressChanged = [this](const JoinProgressView &AView) { OnProgressChanged(AView); };
    callbacks.ProgressClosed = [this] { OnProgressClosed(); };
    // AfterJoin only records the result. JoinActionExecute reads FJoinEnded and FJoinResult once
    // the modal progress window has returned.
    callbacks.AfterJoin = [this](const QString &AResult) {
        FJoinEnded = true;
        FJoinResult = AResult;
    };
    FJoin = new JoinCommand(callbacks, this);
    // When the thread is done, Join is enabled again. A close that closeEvent put off while the
    // join ran is carried out now.
    connect(FJoin, &JoinCommand::JoinFinished, this, [this] {
        UpdateActions();
        if (FCloseAfterJoin) {
            FCloseAfterJoin = false;
            // The zero-delay timer runs close after this signal's handling returns, not inside it.
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });

    if (const TPlixGlobal *g = PlixGlobal(); g && g->TM())
        g->TM()->Translate(this);
    // The title is taken after translation, so the progress titles built from FBaseTitle use the
    // translated text.
    FBaseTitle = windowTitle();
    InitAudioLibrary();
    // LoadSettings sets the combo box, check boxes, splitter and tag panel, so it must follow
    // CreateSidePanel.
    LoadSettings();
    FNoFilesCaption = Text(TMiscText::EmptyListCaption);
    FNoFilesDesc = Text(TMiscText::EmptyListHint);
    FList->SetEmptyTexts(FNoFilesCaption, FNoFilesDesc);
    // 980 × 620 is the default size. SetFormDimensions may replace it with stored dimensions.
    resize(980, 620);
    if (const TPlixGlobal *g = PlixGlobal())
        g->SetFormDimensions(this);
    UpdateActions();
    UpdateHeaderLine();
}

TTavloMainForm::~TTavloMainForm()
{
    // An addition still running is asked to stop before the window goes.
    if (FAddJob)
        FAddJob->Cancel();
}

// --- construction ---------------------------------------------------------------

void TTavloMainForm::CreateActions()
{
    // One row per action: the field it fills, its object name (used for translation and Action()),
    // a theme icon with a standard-pixmap fallback, an optional shortcut, and an optional handler.
    // A null handler connects nothing in the loop.
    struct Def {
        QAction *TTavloMainForm::*member;
        const char *name;
        const char *icon;
        QStyle::StandardPixmap fallback;
        QKeySequence keys;
        void (TTavloMainForm::*slot)();
    };
    using T = TTavloMainForm;
    const Def defs[] = {
        {&T::FAddFilesAction, "AddFilesAction", "list-add", QStyle::SP_FileIcon, QKeySequence(Qt::Key_Insert),
         &T::AddFilesActionExecute},
        {&T::FAddFoldersAction, "AddFoldersAction", "folder-new", QStyle::SP_DirIcon,
         QKeySequence(Qt::CTRL | Qt::Key_Insert), &T::AddFoldersActionExecute},
        {&T::FRemoveAction, "RemoveAction", "list-remove", QStyle::SP_TrashIcon, QKeySequence(Qt::Key_Delete),
         &T::RemoveActionExecute},
        {&T::FAnalyseAction, "AnalyseAction", "system-search", QStyle::SP_FileDialogContentsView, QKeySequence(),
         nullptr},
        {&T::FPropertiesAction, "PropertiesAction", "document-properties", QStyle::SP_FileDialogInfoView,
         QKeySequence(Qt::CTRL | Qt::Key_P), nullptr},
        {&T::FOptionsAction, "OptionsAction", "preferences-system", QStyle::SP_FileDialogDetailedView,
         QKeySequence(Qt::CTRL | Qt::Key_O), &T::OptionsActionExecute},
        {&T::FWebsiteAction, "WebsiteAction", "internet-web-browser", QStyle::SP_DriveNetIcon, QKeySequence(), nullptr},
        {&T::FSelectAllAction, "SelectAllAction", "edit-select-all", QStyle::SP_DialogApplyButton, QKeySequence(),
         nullptr},
        {&T::FClearSelectionAction, "ClearSelectionAction", "edit-clear", QStyle::SP_DialogResetButton, QKeySequence(),
         nullptr},
        {&T::FMoveUpAction, "MoveUpAction", "go-up", QStyle::SP_ArrowUp, QKeySequence(), nullptr},
        {&T::FMoveDownAction, "MoveDownAction", "go-down", QStyle::SP_ArrowDown, QKeySequence(), nullptr},
        {&T::FJoinAction, "JoinAction", "media-record", QStyle::SP_MediaPlay, QKeySequence(), &T::JoinActionExecute},
        {&T::FEncoderOptionsAction, "EncoderOptionsAction", "configure", QStyle::SP_FileDialogDetailedView,
         QKeySequence(), &T::EncoderOptionsActionExecute},
        {&T::FStopThreadAction, "StopThreadAction", "process-stop", QStyle::SP_BrowserStop, QKeySequence(),
         &T::StopThreadActionExecute},
        {&T::FMinimizeAction, "MinimizeAction", "go-down", QStyle::SP_TitleBarMinButton, QKeySequence(),
         &T::MinimizeActionExecute},
        {&T::FChangeDestFilenameAction, "ChangeDestFilenameAction", "folder-open", QStyle::SP_DirOpenIcon,
         QKeySequence(), nullptr},
    };
    for (const Def &d : defs) {
        auto *action = new QAction(this);
        // The pointer to member writes the new action into its field, for example FJoinAction.
        this->*d.member = action;
        action->setObjectName(QString::fromLatin1(d.name));
        action->setIcon(TTavloStyle::Icon(d.icon, d.fallback));
        if (!d.keys.isEmpty()) {
            action->setShortcut(d.keys);
            // Only actions with keys get a shortcut context; WindowShortcut makes the keys work
            // anywhere in the main window.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (d.slot)
            connect(action, &QAction::triggered, this, d.slot);
    }
    connect(FWebsiteAction, &QAction::triggered, this,
            [] { TPlixGlobal::ExecuteDocument(TPlixGlobal::GetAppSiteURL()); });
    connect(FPropertiesAction, &QAction::triggered, this, [this] {
        // Properties uses the first selected row, and only when the hook exists.
        const int row = FList->FirstSelectedIndex();
        if (row >= 0 && FHooks.ShowProperties)
            FHooks.ShowProperties(this, FModel->Entry(row).Filename);
    });
    connect(FAnalyseAction, &QAction::triggered, this, [this] {
        // The selected rows, or all rows when none is selected.
        QStringList files;
        const QList<int> rows = FList->SelectedRows();
        if (rows.isEmpty())
            files = FModel->Filenames();
        else
            for (int row : rows)
                files << FModel->Entry(row).Filename;
        if (FHooks.Analyse)
            FHooks.Analyse(this, files);
    });
    connect(FSelectAllAction, &QAction::triggered, this, [this] { FList->selectAll(); });
    connect(FClearSelectionAction, &QAction::triggered, this, [this] { FList->SelectNone(); });
    connect(FMoveUpAction, &QAction::triggered, this, [this] { FList->MoveSelectionUp(); });
    connect(FMoveDownAction, &QAction::triggered, this, [this] { FList->MoveSelectionDown(); });
    // Windows that come from other parts of the program show only when present.
    FAddFoldersAction->setVisible(static_cast<bool>(FHooks.AddFolder));
    FAnalyseAction->setVisible(static_cast<bool>(FHooks.Analyse));
    FPropertiesAction->setVisible(static_cast<bool>(FHooks.ShowProperties));
    FEncoderOptionsAction->setVisible(static_cast<bool>(FHooks.EncoderSettings));
    // Keys work from anywhere in the window.
    addActions({FAddFilesAction, FAddFoldersAction, FRemoveAction, FOptionsAction});
}

QAction *TTavloMainForm::Action(const QString &AName) const
{
    // Finds an action by object name among the window's direct children: Action("JoinAction")
    // returns FJoinAction, and an unknown name returns null.
    return findChild<QAction *>(AName, Qt::FindDirectChildrenOnly);
}

void TTavloMainForm::CreateToolBar()
{
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("MainToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FToolBar->setIconSize(QSize(24, 24));
    FToolBar->addActions(
        {FAddFoldersAction, FAddFilesAction, FRemoveAction, FAnalyseAction, FPropertiesAction, FOptionsAction});
    // The expanding spacer pushes the website action to the right end of the toolbar.
    auto *spacer = new QWidget(FToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FToolBar->addWidget(spacer);
    FToolBar->addAction(FWebsiteAction);
    addToolBar(Qt::TopToolBarArea, FToolBar);
}

QWidget *TTavloMainForm::CreateListArea()
{
    auto *area = new QWidget(this);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FHeaderLabel = panelCaption("HeaderLineLabel", area);
    layout->addWidget(FHeaderLabel->parentWidget());

    FModel = new TMainListModel(this);
    FList = new TVexaDragVirtualStringTree(area);
    FList->setObjectName(QStringLiteral("FileList"));
    // The list gets the model and this window as listener for its drop calls.
    FList->SetListModel(FModel);
    FList->SetListener(this);
    FList->SetDraggingAllowed(true);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int i = 0; i < TMainListModel::colCount; ++i)
        FList->header()->resizeSection(i, kColumnWidths[i]);
    StretchFilenameColumn();
    layout->addWidget(FList, 1);

    // A selection change refreshes the actions and the header line's selected count.
    connect(FList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateActions();
        UpdateHeaderLine();
    });
    // Model changes refresh only the actions; code that changes rows (takeEntries,
    // RemoveActionExecute) refreshes the header line itself.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { UpdateActions(); });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateActions(); });
    connect(FModel, &QAbstractItemModel::rowsMoved, this, [this] { UpdateActions(); });
    connect(FModel, &QAbstractItemModel::layoutChanged, this, [this] { UpdateActions(); });
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // The actions are refreshed just before the popup, so the menu matches the selection at
        // the click.
        UpdateActions();
        FContextMenu->popup(FList->viewport()->mapToGlobal(APos));
    });
    return area;
}

namespace {

// The side panel scrolls up and down only; it is never narrower than its
// content in the fonts and texts in use, so the splitter and the window
// cannot cut a box, button or check box off at the edge.
class TSidePanelScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize minimumSizeHint() const override
    {
        // The width is the content's minimum plus the frame on both sides and the vertical scroll
        // bar's width, reserved whether the bar shows or not, and never below 200. For example,
        // content 230, frame 0 (NoFrame) and a 16-pixel bar give 246.
        QSize size = QScrollArea::minimumSizeHint();
        if (widget())
            size.setWidth(qMax(200, widget()->minimumSizeHint().width() + 2 * frameWidth() +
                                        style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
        return size;
    }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        // A new text or font in the panel: let the splitter ask again.
        if (AObject == widget() && AEvent->type() == QEvent::LayoutRequest)
            updateGeometry();
        // updateGeometry makes the splitter ask minimumSizeHint again. The filter is installed on
        // the panel at the end of CreateSidePanel.
        return QScrollArea::eventFilter(AObject, AEvent);
    }
};

} // namespace

QWidget *TTavloMainForm::CreateSidePanel()
{
    auto *scroll = new TSidePanelScrollArea(this);
    scroll->setObjectName(QStringLiteral("SidePanel"));
    // widgetResizable makes the panel follow the scroll area's width. The horizontal bar stays off
    // because minimumSizeHint keeps the area at least as wide as the panel.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *panel = new QWidget(scroll);
    // The panel paints its own background in the panel colour; without autofill the palette colour
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, TTavloStyle::PanelColor());
    panel->setPalette(p);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    // Output panel.
    layout->addWidget(panelCaption("OutputPanelLabel", panel)->parentWidget());
    auto *output = new QVBoxLayout;
    output->setContentsMargins(10, 8, 10, 10);
    output->setSpacing(6);
    auto *encodeToLabel = new QLabel(panel);
    encodeToLabel->setObjectName(QStringLiteral("EncodeToLabel"));
    FEncodeToComboBox = new QComboBox(panel);
    FEncodeToComboBox->setObjectName(QStringLiteral("EncodeToComboBox"));
    // Items are added in box order, so a combo index is a box position for ModeAtPosition and
    // PositionOfMode.
    for (const TOutputFormat *format : TOutputFormat::InBoxOrder())
        FEncodeToComboBox->addItem(format->Name());
    encodeToLabel->setBuddy(FEncodeToComboBox);
    FSettingsDescriptionLabel = new QLabel(panel);
    FSettingsDescriptionLabel->setObjectName(QStringLiteral("SettingsDescriptionLabel"));
    FSettingsDescriptionLabel->setWordWrap(true);
    // The description is disabled so it shows as greyed text.
    FSettingsDescriptionLabel->setEnabled(false);
    auto *encoderOptionsButton = new QPushButton(panel);
    encoderOptionsButton->setObjectName(QStringLiteral("EncoderOptionsButton"));
    bindButton(encoderOptionsButton, FEncoderOptionsAction);
    FPostAnalyseCheckBox = new QCheckBox(panel);
    FPostAnalyseCheckBox->setObjectName(QStringLiteral("PostAnalyseCheckBox"));
    FGenerateCueCheckBox = new QCheckBox(panel);
    FGenerateCueCheckBox->setObjectName(QStringLiteral("GenerateCueCheckBox"));
    // Without a CUE writer the box would promise what cannot happen.
    FGenerateCueCheckBox->setVisible(static_cast<bool>(FHooks.CreateResultCueSheet));
    FWriteChaptersCheckBox = new QCheckBox(panel);
    FWriteChaptersCheckBox->setObjectName(QStringLiteral("WriteChaptersCheckBox"));
    // The chapters box is hidden without a chapter writer, as the CUE box is without a CUE writer.
    FWriteChaptersCheckBox->setVisible(static_cast<bool>(FHooks.WriteResultChapters));
    auto *joinButton = new QPushButton(panel);
    joinButton->setObjectName(QStringLiteral("JoinButton"));
    joinButton->setMinimumHeight(36);
    QFont bold = joinButton->font();
    bold.setBold(true);
    joinButton->setFont(bold);
    // The icon is set here because bindButton follows the action's text and state but not its
    // icon.
    joinButton->setIcon(FJoinAction->icon());
    bindButton(joinButton, FJoinAction);
    output->addWidget(encodeToLabel);
    output->addWidget(FEncodeToComboBox);
    output->addWidget(FSettingsDescriptionLabel);
    output->addWidget(encoderOptionsButton);
    output->addWidget(FPostAnalyseCheckBox);
    output->addWidget(FGenerateCueCheckBox);
    output->addWidget(FWriteChaptersCheckBox);
    output->addSpacing(4);
    output->addWidget(joinButton);
    layout->addLayout(output);
    // Each format change updates the analysis box, the encoder options and the description.
    connect(FEncodeToComboBox, &QComboBox::currentIndexChanged, this, &TTavloMainForm::EncodeToComboBoxChange);

    // Tag panel.
    layout->addWidget(panelCaption("TagPanelLabel", panel)->parentWidget());
    // An empty DoCapitalize hook gives a panel without the capitalisation box.
    FTagPanel = new TTagPanel(FHooks.DoCapitalize, panel);
    layout->addWidget(FTagPanel);
    // The stretch keeps both panels at the top when the side panel is taller than its content.
    layout->addStretch(1);
    // Check boxes may not shrink below their text.
    for (QCheckBox *box : {FPostAnalyseCheckBox, FGenerateCueCheckBox, FWriteChaptersCheckBox})
        box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
    scroll->setWidget(panel);
    // The filter goes on the panel after setWidget, so TSidePanelScrollArea::eventFilter sees the
    // panel's layout requests.
    panel->installEventFilter(scroll);
    return scroll;
}

void TTavloMainForm::CreateContextMenu()
{
    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("ListContextMenu"));
    FContextMenu->addActions({FAddFoldersAction, FAddFilesAction});
    FContextMenu->addSeparator();
    FContextMenu->addActions({FSelectAllAction, FClearSelectionAction});
    FContextMenu->addSeparator();
    FContextMenu->addActions({FMoveUpAction, FMoveDownAction});
    FContextMenu->addSeparator();
    FContextMenu->addAction(FRemoveAction);
    FContextMenu->addSeparator();
    FContextMenu->addActions({FAnalyseAction, FPropertiesAction});
}

void TTavloMainForm::InitAudioLibrary()
{
    // FAudioLibraryReady keeps the outcome. A failure is shown with the library's error code, and
    // the window still opens.
    FAudioLibraryReady = AudioLibrary::Init();
    if (!FAudioLibraryReady)
        TPlixDialogs::ShowError(this, QStringLiteral("Could not start the audio library. Error: ") +
                                          Format(QStringLiteral("%d"), {AudioLibrary::LastError()}));
}

// --- state of the actions and the header line ----------------------------------

void TTavloMainForm::UpdateActions()
{
    // Move up needs a selected first entry above row 0, and Move down a last entry above the
    // bottom row. With 5 rows and {0, 2} selected, Move up is off and Move down is on.
    const QList<int> rows = FList->SelectedRows();
    const int count = FModel->rowCount();
    FRemoveAction->setEnabled(!rows.isEmpty());
    FPropertiesAction->setEnabled(rows.size() == 1);
    FAnalyseAction->setEnabled(count > 0);
    FMoveUpAction->setEnabled(!rows.isEmpty() && rows.constFirst() > 0);
    FMoveDownAction->setEnabled(!rows.isEmpty() && rows.constLast() < count - 1);
    FSelectAllAction->setEnabled(count > 0);
    FClearSelectionAction->setEnabled(!rows.isEmpty());
    // A cancelled join winds down its current source before another can start.
    FJoinAction->setEnabled(!FJoin || !FJoin->IsRunning());
}

QString TTavloMainForm::HeaderLineText() const
{
    const int count = FModel->rowCount();
    if (count == 0)
        return Text(TMiscText::NoFilesAdded);
    // ListCounts takes the row count first, then the selected count.
    return Format(Text(TMiscText::ListCounts), {count, static_cast<int>(FList->SelectedRows().size())});
}

void TTavloMainForm::UpdateHeaderLine()
{
    FHeaderLabel->setText(HeaderLineText());
    // Analyse is refreshed here as well, so callers that only refresh the header line keep it in
    // step with the row count.
    FAnalyseAction->setEnabled(FModel->rowCount() > 0);
}

// --- adding files ------------------------------------------------------------------

QString TTavloMainForm::AllAudioFilesFilter() const
{
    const TPlixGlobal *g = PlixGlobal();
    // The session's filter is used first, then the registry's AddFolderFormats, then an empty
    // filter.
    return g && g->Session() ? g->Session()->AllAudioFilesFilter()
           : reg()           ? reg()->GetString(QStringLiteral("AddFolderFormats"))
                             : QString();
}

bool TTavloMainForm::AddItems(const QStringList &AItems, bool ADropRules, int AInsertAfter)
{
    // An empty list starts no job and counts as success.
    if (AItems.isEmpty())
        return true;
    // The job lives on this stack frame; RunAddJob runs it to the end before returning.
    TAddFilesJob job(AItems, ADropRules, AllAudioFilesFilter());
    return RunAddJob(job, AInsertAfter);
}

bool TTavloMainForm::AddArguments(const QStringList &APaths)
{
    QStringList items;
    for (const QString &path : APaths) {
        // Existing paths are made absolute, and the command line uses the drop rules (true).
        const QFileInfo info(path);
        // A name that is not there (a typing error) is left out, not an error that stops the rest.
        if (info.exists())
            items << info.absoluteFilePath();
        else
            TTavloLog::WriteLogEvent(Format(QStringLiteral("Not found, not added: %s"), {path}),
                                     TLogEventLevel::lelWarning);
    }
    return AddItems(items, true);
}

bool TTavloMainForm::AddFolders(const QList<TScanFolder> &AFolders, const QString &AFilter)
{
    if (AFolders.isEmpty())
        return true;
    TAddFilesJob job(AFolders, AFilter);
    return RunAddJob(job, -1);
}

bool TTavloMainForm::RunAddJob(TAddFilesJob &AJob, int AInsertAfter)
{
    // A call made while another addition runs adds nothing and reports true.
    if (FAddJob)
        return true;
    // The list is the join's order; it stays as it is while a join runs.
    if (FProgressForm || FJoin->IsRunning())
        return false;
    // FAddJob points at the caller's stack object. It is cleared before this returns, and while
    // set it lets closeEvent, the destructor and QuitWithoutAsking reach the job.
    FAddJob = &AJob;
    // -1 appends. Otherwise rows go after AInsertAfter: a drop after row 3 starts inserting at row
    // 4.
    int insertAt = AInsertAfter < 0 ? -1 : AInsertAfter + 1;
    bool added = false;
    const auto takeEntries = [&] {
        const QList<TMainListEntry> entries = AJob.TakeEntries();
        if (!entries.isEmpty()) {
            // The next batch starts at the returned row plus this batch's size, so batches keep
            // their order: 5 entries placed at row 4 make the next batch start at 9. When
            // appending, insertAt stays -1.
            const int row = FModel->InsertEntries(insertAt, entries);
            added = true;
            if (insertAt >= 0)
                insertAt = row + static_cast<int>(entries.size());
        }
        UpdateHeaderLine();
    };
    // Signals of the job that are still queued when this returns die with this object.
    QObject guard;
    // The rows and the progress are taken a few times a second, not once per
    // file: each turn repaints the list, and thousands of files would keep the
    // window from serving its events.
    QTimer batchTimer;
    batchTimer.setSingleShot(true);
    batchTimer.setInterval(kAddBatchInterval);
    connect(&batchTimer, &QTimer::timeout, &guard, takeEntries);
    // The timer starts only when idle, so every EntriesReady within one 100 ms interval leads to a
    // single takeEntries.
    connect(&AJob, &TAddFilesJob::EntriesReady, &guard, [&batchTimer] {
        if (!batchTimer.isActive())
            batchTimer.start();
    });

    // Long additions show their progress and can be cancelled; short ones
    // only the busy cursor. Meanwhile the window takes no input.
    TSmallProgressForm progress(this);
    // The progress window is window-modal, and eventFilter also drops input to the main window
    // while FAddJob is set.
    progress.setWindowModality(Qt::WindowModal);
    progress.ActivateFilename(false);
    // A busy bar at first, because no count is known yet.
    progress.SetParams(0, 0, QString(), QString());
    // Cancel only asks the job to stop; the loop below still waits for the thread to finish.
    connect(&progress, &TSmallProgressForm::CancelClicked, &guard, [&AJob] { AJob.Cancel(); });
    // latest keeps only the newest progress; within one interval earlier reports are overwritten
    // and never shown.
    struct {
        int Current = 0, Max = 0;
        QString File;
    } latest;
    QTimer progressTimer;
    progressTimer.setSingleShot(true);
    progressTimer.setInterval(kAddBatchInterval);
    connect(&progressTimer, &QTimer::timeout, &guard, [&progress, &latest] {
        // While folders are scanned the count is not known yet.
        if (latest.Max <= 0)
            progress.SetParams(0, 0, QString());
        else
            progress.SetParams(
                latest.Current + 1, latest.Max,
                Format(Text(TMiscText::FileOfFiles), {qMin(latest.Current + 1, latest.Max), latest.Max}));
        progress.SetFilename(latest.File);
    });
    connect(&AJob, &TAddFilesJob::Progress, &guard,
            [&progressTimer, &latest](int ACurrent, int AMax, const QString &AFile) {
                latest = {ACurrent, AMax, AFile};
                if (!progressTimer.isActive())
                    progressTimer.start();
            });
    QTimer showTimer;
    showTimer.setSingleShot(true);
    // The progress window shows only if the job is still running after 400 ms; shorter jobs get
    // just the busy cursor.
    connect(&showTimer, &QTimer::timeout, &progress, &QWidget::show);
    QEventLoop loop;
    // The finished signal comes from the job's thread and is queued to this thread, so it is
    // handled by the loop even if the thread ends before exec starts.
    connect(&AJob, &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An application-wide filter routes every widget's input events through eventFilter for the
    // length of the job.
    qApp->installEventFilter(this);
    AJob.start();
    showTimer.start(400);
    loop.exec();
    showTimer.stop();
    // The timers are stopped before the last takeEntries, so no batch or progress update runs
    // after it.
    batchTimer.stop();
    progressTimer.stop();
    progress.hide();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    // Rows that arrived after the last signal was handled.
    takeEntries();
    // FAddJob is cleared before any dialog below, so the main window takes input again.
    FAddJob = nullptr;

    // The tag panel is filled only when at least one row came in.
    if (added)
        PrefillTagPanel();
    UpdateActions();
    UpdateHeaderLine();
    // On error, the rows already added stay in the list; the error is shown and the result is
    // false.
    if (!AJob.Error().isEmpty()) {
        TPlixDialogs::ShowError(this, AJob.Error());
        return false;
    }
    return true;
}

bool TTavloMainForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // While files are being added, the main window takes no input (the
    // progress window stays usable).
    if (FAddJob && AWatched->isWidgetType()) {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            // Only input aimed at widgets in this window is dropped. The progress window is a
            // window of its own, so its Cancel still works.
            if (static_cast<QWidget *>(AWatched)->window() == this)
                return true;
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

void TTavloMainForm::AddFilesActionExecute()
{
    // The filter is passed as "caption|patterns", with the translated caption first.
    const QStringList files = TPlixDialogs::GetOpenFileNames(this, Text(TMiscText::AllSupportedAudioFiles) +
                                                                       QLatin1Char('|') + AllAudioFilesFilter());
    // Files picked in the dialog are added without the drop rules. A cancelled dialog gives an
    // empty list, and AddItems returns at once.
    AddItems(files, false);
}

void TTavloMainForm::AddFoldersActionExecute()
{
    if (!FHooks.AddFolder)
        return;
    QList<TScanFolder> folders;
    QString filter;
    // The hook fills the folders and the filter; false means the user cancelled.
    if (FHooks.AddFolder(this, folders, filter))
        AddFolders(folders, filter);
}

void TTavloMainForm::DisplayDropIndexDebug(int) {}

void TTavloMainForm::OnFileDroppedStart(bool AInsertDrop, int ADropPosition)
{
    // -1 means the drop appends; otherwise it is the row to insert after.
    FInsertNode = AInsertDrop ? ADropPosition : -1;
    FDropItems.clear();
}

void TTavloMainForm::OnFileDroppedAdd(const QString &AFilename)
{
    FDropItems << AFilename;
}

void TTavloMainForm::OnFileDroppedInsert(const QString &AFilename, int)
{
    // Each item goes right behind the one before it, so the drop keeps its
    // order behind the row it landed on.
    FDropItems << AFilename;
}

void TTavloMainForm::OnFileDroppedDone(int)
{
    // The items are copied before clearing, so the next drop starts empty.
    const QStringList items = FDropItems;
    FDropItems.clear();
    // Take the files after the drop has ended, outside the drag's own event handling.
    const int insertAfter = FInsertNode;
    // The items and the position are captured by value, because FDropItems and FInsertNode may
    // change before the timer fires.
    QTimer::singleShot(0, this, [this, items, insertAfter] { AddItems(items, true, insertAfter); });
}

void TTavloMainForm::PendingRepaint() {}

void TTavloMainForm::RemoveActionExecute()
{
    const QList<int> rows = FList->SelectedRows();
    // Rows are removed from the back, so rows not yet removed keep their indexes: with {1, 3}, row
    // 3 goes first and row 1 is still row 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        FModel->removeRows(*it, 1);
    UpdateActions();
    UpdateHeaderLine();
}

// --- the tag panel ---------------------------------------------------------------------

void TTavloMainForm::PrefillTagPanel()
{
    // Prefill sees every listed entry, not only the selection.
    FTagPanel->Prefill(FModel->Entries());
}

TResultTagValues TTavloMainForm::TagValues() const
{
    return FTagPanel->Values();
}

// --- output panel ------------------------------------------------------------------------

TEncoderMode TTavloMainForm::ModeAtPosition(int APosition)
{
    const TOutputFormat *format = TOutputFormat::AtBoxPosition(APosition);
    // A position with no format gives emUnknown, which LoadSettings uses to reject a stored
    // position.
    return format ? format->Mode : emUnknown;
}

int TTavloMainForm::PositionOfMode(TEncoderMode AMode)
{
    const TOutputFormat *format = TOutputFormat::Find(AMode);
    // A mode with no format gives -1.
    return format ? format->BoxPosition : -1;
}

TEncoderMode TTavloMainForm::ActiveEncoderMode() const
{
    return ModeAtPosition(FEncodeToComboBox->currentIndex());
}

void TTavloMainForm::EncodeToComboBoxChange()
{
    const TEncoderMode mode = ActiveEncoderMode();
    // The analysis needs its analyser; the box's state counts while it is hidden.
    FPostAnalyseCheckBox->setVisible((mode == emToMP3 || mode == emToFLAC) && FHooks.AnalyseResultFile);
    // WAVE output has no encoder options to edit.
    FEncoderOptionsAction->setEnabled(mode != emToWAVE);
    // Formats without chapters that players read keep the box's state, greyed.
    FWriteChaptersCheckBox->setEnabled(ModeTakesChapters(mode));
    // The description follows both the mode and the current encoder settings.
    FSettingsDescriptionLabel->setText(GetEncoderSettingsDescription(mode, FEncoderSettings));
}

void TTavloMainForm::EncoderOptionsActionExecute()
{
    const TEncoderMode mode = ActiveEncoderMode();
    if (mode == emToWAVE || !FHooks.EncoderSettings)
        return;
    // The hook edits FEncoderSettings in place; the refresh afterwards shows the new description.
    FHooks.EncoderSettings(this, mode, FEncoderSettings);
    EncodeToComboBoxChange();
}

// --- settings -----------------------------------------------------------------------------

void TTavloMainForm::LoadSettings()
{
    TOrskRegistryUnit *r = reg();
    if (!r) {
        // Without a registry the defaults stay, but the controls that depend on the format are
        // still set.
        EncodeToComboBoxChange();
        return;
    }
    const int position = r->GetInteger(QStringLiteral("ActiveEncoderType"), -1);
    // A stored position that names no format falls back to position 4.
    FEncodeToComboBox->setCurrentIndex(ModeAtPosition(position) != emUnknown ? position : 4);
    FPostAnalyseCheckBox->setChecked(r->GetBoolean(QStringLiteral("PostAnalyse")));
    FGenerateCueCheckBox->setChecked(r->GetBoolean(QStringLiteral("GenerateCueFile")));
    FWriteChaptersCheckBox->setChecked(r->GetBoolean(QStringLiteral("AS_WriteChapters")));
    FTagPanel->SetCapitalizeWords(r->GetBoolean(QStringLiteral("CapitalizeWords")));
    const int width = r->GetInteger(QStringLiteral("TavloRightSidebarWidth"), 236);
    // The left pane gets 980 minus the sidebar width, and both panes get at least 200: the default
    // 236 gives {744, 236}, and a stored 900 gives {200, 900}.
    FSplitter->setSizes({qMax(200, 980 - width), qMax(200, width)});
    FEncoderSettings = LoadEncoderSettings(*r);
    LoadColumns();
    FEncoderOptionsAction->setEnabled(ActiveEncoderMode() != emToWAVE);
    // setCurrentIndex emits a change only when the index really changes, so the refresh is also
    // called directly.
    EncodeToComboBoxChange();
}

void TTavloMainForm::SaveSettings()
{
    TOrskRegistryUnit *r = reg();
    if (!r)
        return;
    r->SetInteger(QStringLiteral("ActiveEncoderType"), FEncodeToComboBox->currentIndex());
    r->SetBoolean(QStringLiteral("PostAnalyse"), FPostAnalyseCheckBox->isChecked());
    r->SetBoolean(QStringLiteral("GenerateCueFile"), FGenerateCueCheckBox->isChecked());
    r->SetBoolean(QStringLiteral("AS_WriteChapters"), FWriteChaptersCheckBox->isChecked());
    // The sidebar width is saved only when the splitter has both panes.
    if (FSplitter->sizes().size() == 2)
        r->SetInteger(QStringLiteral("TavloRightSidebarWidth"), FSplitter->sizes().at(1));
    r->SetBoolean(QStringLiteral("CapitalizeWords"), FTagPanel->CapitalizeWords());
    SaveEncoderSettings(*r, FEncoderSettings);
    SaveColumns();
}

void TTavloMainForm::LoadColumns()
{
    QFile file(TPlixGlobal::ColumnsFilename());
    // Without a columns file, the default widths stay.
    if (file.open(QIODevice::ReadOnly))
        FList->header()->restoreState(file.readAll());
    // A layout saved by an earlier version may give the free width to another column.
    StretchFilenameColumn();
    // The saved layout may hold old header texts: translate them again.
    if (const TPlixGlobal *g = PlixGlobal(); g && g->TM())
        g->TM()->TranslateColumnsByName(this, objectName());
    // No sort column is active after loading, whatever the saved header holds.
    FModel->SetSortColumn(-1);
}

void TTavloMainForm::StretchFilenameColumn()
{
    // The file name takes the width the other columns leave; they keep theirs.
    QHeaderView *header = FList->header();
    // Only the file name section stretches; the others keep the widths the user gives them.
    header->setStretchLastSection(false);
    for (int i = 0; i < TMainListModel::colCount; ++i)
        header->setSectionResizeMode(i, i == TMainListModel::colFilename ? QHeaderView::Stretch
                                                                         : QHeaderView::Interactive);
}

void TTavloMainForm::SaveColumns()
{
    // The sort indicator is cleared before saving, so a restored layout starts unsorted.
    FList->header()->setSortIndicator(-1, Qt::AscendingOrder);
    FModel->SetSortColumn(-1);
    QSaveFile file(TPlixGlobal::ColumnsFilename());
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the previous layout. The failure is logged, not shown.
    if (!file.open(QIODevice::WriteOnly) || file.write(FList->header()->saveState()) < 0 || !file.commit())
        TTavloLog::WriteLogEvent(Format(QStringLiteral("Could not write %s"), {TPlixGlobal::ColumnsFilename()}),
                                 TLogEventLevel::lelWarning);
}

// --- options ---------------------------------------------------------------------------------

void TTavloMainForm::OptionsActionExecute()
{
    // Without the hook, check stays empty.
    std::function<void(QWidget *)> check;
    if (FHooks.CheckForUpdates)
        check = [this](QWidget *AOwner) { FHooks.CheckForUpdates(AOwner, false); };
    TOptionsForm::ShowOptions(this, check);
    if (const TPlixGlobal *g = PlixGlobal(); g && g->NeedsRestart()) {
        TPlixDialogs::ShowInformation(this, Text(TMiscText::RestartNotice));
        // close() goes through closeEvent, which skips the quit question when a restart is needed.
        close();
    }
}

// --- the join -----------------------------------------------------------------------------------

bool TTavloMainForm::JoinRunning() const
{
    // This reports the progress window's presence, not the thread's state: after the window
    // closes, a cancelled join may still be winding down, as FJoin->IsRunning shows.
    return FProgressForm != nullptr;
}

void TTavloMainForm::JoinActionExecute()
{
    if (FProgressForm || FJoin->IsRunning())
        return;
    // The flags from the last join are reset; AfterJoin and MinimizeActionExecute set them again.
    FMinimized = false;
    FJoinEnded = false;
    FJoinResult.clear();
    FJoin->Rows = FModel->Filenames();
    FJoin->ActiveEncoderMode = ActiveEncoderMode();
    FJoin->Settings = FEncoderSettings;
    const TOrskRegistryUnit *r = reg();
    // Without a registry, mixed modes are warned about and no silence is inserted.
    FJoin->WarnMixedFileModes = r ? r->GetBoolean(QStringLiteral("WarnMixedFileModes")) : true;
    FJoin->InsertSilenceSeconds = r ? r->GetInteger(QStringLiteral("InsertSilenceSeconds"), 0) : 0;
    FJoin->EncoderFolder = TPlixGlobal::GetEncoderPaths();
    // A join without re-encoding keeps room for the tags and chapters the follow-up steps write.
    const bool chapters =
        FHooks.WriteResultChapters && FWriteChaptersCheckBox->isChecked() && FWriteChaptersCheckBox->isEnabled();
    FJoin->ResultTagRoom = ResultTagRoom(TagValues(), ChapterSources(FModel->Entries()), chapters);
    // false means no join started, so there is nothing to wait for.
    if (!FJoin->JoinActionExecute())
        return;
    UpdateActions();

    // The join opened its progress view; show it modally until it closes.
    if (FProgressForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Exec blocks in the dialog's modal loop until OnProgressClosed calls done.
        TPlixDialogs::Exec(FProgressForm);
        QApplication::restoreOverrideCursor();
        // The window is deleted only after its loop has returned.
        delete FProgressForm;
        FProgressForm = nullptr;
    }
    setWindowTitle(FBaseTitle);
    // Follow-up steps run only when the join was not aborted and AfterJoin reported its end.
    if (FJoin->Aborted() || !FJoinEnded)
        return;
    RunFollowUpSteps(FJoinResult);
}

void TTavloMainForm::OnProgressChanged(const JoinProgressView &AView)
{
    // The progress window is created on the first progress report and kept until JoinActionExecute
    // deletes it.
    if (!FProgressForm) {
        FProgressForm = new TTranscodeProgressForm(this);
        FProgressForm->setWindowModality(Qt::ApplicationModal);
        FProgressForm->AttachActions(FStopThreadAction, FMinimizeAction);
    }
    FProgressForm->Apply(AView);
    // The window title stands in for the taskbar's progress.
    if (AView.TaskbarShown && AView.TaskbarMax > 0)
        setWindowTitle(
            Format(QStringLiteral("%d%% - %s"),
                   {static_cast<int>(RoundHalfEven(100.0 * AView.TaskbarPosition / AView.TaskbarMax)), FBaseTitle}));
}

void TTavloMainForm::OnProgressClosed()
{
    if (FProgressForm)
        FProgressForm->done(QDialog::Accepted);
    setWindowTitle(FBaseTitle);
}

void TTavloMainForm::StopThreadActionExecute()
{
    FJoin->StopThreadActionExecute();
}

void TTavloMainForm::MinimizeActionExecute()
{
    FMinimized = true;
    // FMinimized tells RunFollowUpSteps to bring the window back.
    showMinimized();
}

QString TTavloMainForm::WriteResultTags(const QString &AResultFilename)
{
    const TResultTagValues values = TagValues();
    QStringList errors;
    // Without a tag writer, the problem goes to the log and, when the panel holds values, to the
    // summary.
    if (!FHooks.WriteResultTags) {
        errors << Format(QStringLiteral("Tags not written (no tag writer): %s"), {AResultFilename});
    } else if (FHooks.WriteResultTags(AResultFilename, values, &errors)) {
        return {};
    }
    for (const QString &line : std::as_const(errors))
        TTavloLog::WriteLogEvent(line, TLogEventLevel::lelWarning);
    // Said in the summary when there was something to write: the user filled
    // the panel and must not take the file for tagged.
    return values.HasTagValue() ? errors.join(QLatin1Char('\n')) : QString();
}

bool TTavloMainForm::CreateResultCueSheet(const QString &AResultFilename)
{
    // An unchecked box writes nothing and logs nothing.
    if (!FGenerateCueCheckBox->isChecked())
        return false;
    if (!FHooks.CreateResultCueSheet) {
        TTavloLog::WriteLogEvent(
            Format(QStringLiteral("CUE sheet not written (no CUE writer yet): %s"), {AResultFilename}),
            TLogEventLevel::lelWarning);
        return false;
    }
    const TOrskRegistryUnit *r = reg();
    // The hook gets the entries, each source's seconds from the last join, the tags and the
    // silence setting.
    return FHooks.CreateResultCueSheet(AResultFilename, FModel->Entries(), FJoin->LastSourceSeconds(), TagValues(),
                                       r ? r->GetInteger(QStringLiteral("InsertSilenceSeconds"), 0) : 0);
}

QString TTavloMainForm::WriteResultChapters(const QString &AResultFilename)
{
    // An empty result means there is nothing to report about chapters.
    if (!FHooks.WriteResultChapters || !FWriteChaptersCheckBox->isChecked() || !FWriteChaptersCheckBox->isEnabled())
        return {};
    QString message;
    // Written gives the standard message; any other outcome gives the hook's own message.
    if (FHooks.WriteResultChapters(AResultFilename, FModel->Entries(), FJoin->LastSourceSeconds(), &message) ==
        TChapterOutcome::Written)
        return Text(TMiscText::ChaptersWritten);
    return message;
}

int TTavloMainForm::AnalyseResultFile(const QString &AResultFilename)
{
    // -1 means no analysis. RunFollowUpSteps reads the result as analysed when it is 0 or more,
    // and passes whether it equals 0 as a separate flag.
    if (!FPostAnalyseCheckBox->isChecked())
        return -1;
    if (!FHooks.AnalyseResultFile) {
        TTavloLog::WriteLogEvent(Format(QStringLiteral("Not analysed (no analyser yet): %s"), {AResultFilename}),
                                 TLogEventLevel::lelWarning);
        return -1;
    }
    return FHooks.AnalyseResultFile(this, AResultFilename);
}

void TTavloMainForm::RunFollowUpSteps(const QString &AResultFilename)
{
    // Nothing to describe when every source failed (the error box said why).
    const bool written = FJoin->LastOutputWritten();
    bool cue = false;
    int analysis = -1;
    QString tagProblem;
    QString chapters;
    if (written) {
        tagProblem = WriteResultTags(AResultFilename);
        // After the tags: writing them may rebuild the whole tag.
        chapters = WriteResultChapters(AResultFilename);
        // The CUE sheet and the analysis run on the file after its tags and chapters are written.
        cue = CreateResultCueSheet(AResultFilename);
        analysis = AnalyseResultFile(AResultFilename);
    }
    if (FMinimized) {
        // Back as it was before, maximised included.
        FMinimized = false;
        // Only the minimised bit is cleared, so a window that was maximised comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    }
    // Nothing was written, so there is no summary, but JoinFollowUpDone is still emitted.
    if (!written) {
        emit JoinFollowUpDone();
        return;
    }
    // Sources that failed were not joined, whatever the list holds; a file
    // listed twice is joined once.
    QSet<QString> joined(FJoin->Rows.cbegin(), FJoin->Rows.cend());
    // With rows a, b, a, c where b failed, joined is {a, c}, and the summary counts 2 files.
    for (const TEncoderErrorItem &item : FJoin->LastErrorItems())
        joined.remove(item.Filename);
    TPlixSummaryForm::ShowSummary(this, AResultFilename, static_cast<int>(joined.size()), analysis >= 0, analysis == 0,
                                  cue, tagProblem, chapters, FJoin->LastJoinedWithoutReencoding());
    emit JoinFollowUpDone();
}

// --- life cycle -----------------------------------------------------------------------------------

void TTavloMainForm::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // Updates are checked once per window, and only when the hook exists and the registry asks for
    // automatic checks.
    if (!FUpdateCheckDone && FHooks.CheckForUpdates && reg() &&
        reg()->GetBoolean(QStringLiteral("AutoCheckForUpdates"))) {
        FUpdateCheckDone = true;
        // The zero-delay timer lets the window finish showing before the check starts.
        QTimer::singleShot(0, this, [this] { FHooks.CheckForUpdates(this, true); });
    }
}

void TTavloMainForm::QuitWithoutAsking(int AExitCode)
{
    // No question is asked here. A running addition is cancelled, and settings and dimensions are
    // stored right away.
    if (FAddJob)
        FAddJob->Cancel();
    SaveSettings();
    if (TPlixGlobal *global = PlixGlobal())
        global->StoreFormDimensions(this);
    // A running join is aborted, and the exit waits for JoinFinished. The queued connection makes
    // the exit happen after the other JoinFinished handlers.
    if (FJoin->IsRunning()) {
        connect(
            FJoin, &JoinCommand::JoinFinished, this, [AExitCode] { QCoreApplication::exit(AExitCode); },
            Qt::QueuedConnection);
        FJoin->AbortJoin();
        return;
    }
    QCoreApplication::exit(AExitCode);
}

void TTavloMainForm::closeEvent(QCloseEvent *AEvent)
{
    // The window refuses to close while the progress window is open or files are being added.
    if (FProgressForm || FAddJob) {
        AEvent->ignore();
        return;
    }
    // A cancelled join still finishes its current source; the window closes
    // once it has cleaned up, so no thread, encoder or working folder is left.
    if (FJoin->IsRunning()) {
        // FCloseAfterJoin makes the JoinFinished handler close the window once the join has ended.
        FCloseAfterJoin = true;
        AEvent->ignore();
        return;
    }
    const TPlixGlobal *g = PlixGlobal();
    // The quit question is skipped when a restart is pending; a No keeps the window open.
    if (!(g && g->NeedsRestart()) && !TPlixDialogs::AskYesNo(this, Text(TMiscText::QuitQuestion))) {
        AEvent->ignore();
        return;
    }
    // Settings and window dimensions are stored only once the close is certain.
    SaveSettings();
    if (TPlixGlobal *global = PlixGlobal())
        global->StoreFormDimensions(this);
    AEvent->accept();
}
