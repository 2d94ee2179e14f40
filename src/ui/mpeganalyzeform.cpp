/*
 * Shows the results of an MPEG/FLAC file check. Files are queued into a TMPEGAnalyzeRun and
 * scanned behind a progress window while a local event loop waits for Finished. The results are
 * then listed through TMPEGNodeListModel. Focusing a row fills the detail side: FLAC names get
 * their own panel, and other files get an overview tab, a bitrate bar chart and an HTML report
 * built on a pool thread. A TDeliveryGuard and a generation counter stop late report threads from
 * reaching a closed window or replacing a newer focus. Reports can be saved singly, all to a
 * folder, or as a list of bad files.
 */
#include "mpeganalyzeform.h"

#include "analyser/mpeganalyzerun.h"
#include "analyser/mpegreportproducer.h"
#include "audiofile/vexaclasshelper.h"
#include "browseforfolderform.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "deliveryguard.h"
#include "i18n/texts.h"
#include "mpegnodelistmodel.h"
#include "pathlabel.h"
#include "plixdialogs.h"
#include "reportbrowser.h"
#include "selectedrows.h"
#include "smallprogressform.h"
#include "tavlostyle.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// FocusRow passes int(Quality) + 1, so the text for a quality sits one place after that quality's
// value in TMPEGAText.
QString MPEGAText(int AIndex)
{
    return Text(static_cast<TMPEGAText>(AIndex));
}

// Decided by name alone, ignoring case. "a.Flac" and "b.FLA" both count, and that decides between
// the FLAC panel and the MPEG tabs.
bool IsFLACName(const QString &AFilename)
{
    const QString ext = QFileInfo(AFilename).suffix().toUpper();
    return ext == QLatin1String("FLAC") || ext == QLatin1String("FLA");
}

QLabel *NamedLabel(QWidget *AParent, const char *AName, bool AWrap = false)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(QString::fromLatin1(AName));
    // Plain text, so file names and error strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(AWrap);
    return label;
}

// A coloured square and its text, for the legend under the list.
QWidget *LegendEntry(QWidget *AParent, const char *AName, const QColor &AColour)
{
    auto *entry = new QWidget(AParent);
    auto *layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *swatch = new QFrame(entry);
    swatch->setFixedSize(12, 12);
    swatch->setFrameShape(QFrame::Box);
    // The colour goes in through a style sheet, always with the same grey border.
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #8a96a3;").arg(AColour.name()));
    layout->addWidget(swatch);
    layout->addWidget(NamedLabel(entry, AName), 1);
    return entry;
}

} // namespace

// FRun is created before CreateListSide binds the model to *FRun. FShowProperties is set before
// CreateActions reads it to decide whether Properties is visible.
TMPEGAnalyzeForm::TMPEGAnalyzeForm(QWidget *AParent, TShowProperties AShowProperties)
    : TPlixBaseForm(AParent, QStringLiteral("MPEGAnalyzeForm")), FRun(std::make_unique<TMPEGAnalyzeRun>()),
      FShowProperties(std::move(AShowProperties)), FGuard(TDeliveryGuard::Create(this))
{
    CreateActions();
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The reduced "Advanced" menu: only the reports.
    auto *advanced = new QToolButton(toolBar);
    advanced->setObjectName(QStringLiteral("AdvancedButton"));
    advanced->setPopupMode(QToolButton::InstantPopup);
    advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advanced->setIcon(TTavloStyle::Icon("document-save", QStyle::SP_DialogSaveButton));
    auto *advancedMenu = new QMenu(advanced);
    auto *reportMenu = advancedMenu->addMenu(QString());
    reportMenu->setObjectName(QStringLiteral("SaveReportMenu"));
    reportMenu->addActions({FSaveAllReportsAction, FSaveReportAction});
    reportMenu->addSeparator();
    reportMenu->addAction(FSaveBadFilesAction);
    advanced->setMenu(advancedMenu);
    toolBar->addWidget(advanced);
    auto *spacer = new QWidget(toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    toolBar->addAction(FSidebarAction);
    Body()->addWidget(toolBar);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(CreateListSide());
    FDetailSide = CreateDetailSide();
    FSplitter->addWidget(FDetailSide);
    FSplitter->setStretchFactor(0, 2);
    FSplitter->setStretchFactor(1, 3);
    Body()->addWidget(FSplitter, 1);

    // The list's context menu: the same reports and "Properties...".
    FFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    // A new menu is built on each request but reuses the toolbar's QAction objects, so enabling
    // set by UpdateActions applies in both places. Properties is added only when a callback
    // exists.
    connect(FFileList, &QWidget::customContextMenuRequested, this, [this, reportMenu](const QPoint &APos) {
        QMenu menu(this);
        QMenu *reports = menu.addMenu(reportMenu->title());
        reports->addActions(reportMenu->actions());
        if (FShowProperties)
            menu.addAction(FPropertiesAction);
        menu.exec(FFileList->viewport()->mapToGlobal(APos));
    });

    Buttons()->addStretch(1);
    QPushButton *close = AddButton(QStringLiteral("CloseButton"), true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(920, 620);
    FinishCreation();
    // Falls back to "Advanced" when the menu title is still empty after FinishCreation.
    advanced->setText(advancedMenu->title().isEmpty() ? QStringLiteral("Advanced") : advancedMenu->title());
    // Sets the initial enabled states while no file is listed and no row is focused.
    UpdateActions();
}

TMPEGAnalyzeForm::~TMPEGAnalyzeForm()
{
    // Released first, so a report thread still writing sees Released() and deletes its own file
    // instead of posting to this destroyed window.
    FGuard->Release();
    const QDir temp(TPlixGlobal::GetTempPath());
    // Removes every mp3a_*.* file in the temp folder, not only the ones this window produced.
    for (const QString &name : temp.entryList({QStringLiteral("mp3a_*.*")}, QDir::Files))
        QFile::remove(temp.filePath(name));
}

void TMPEGAnalyzeForm::CreateActions()
{
    // Each action is parented to the form, which is what lets Action() find it by object name
    // through findChild.
    const auto action = [this](const char *AName, const char *AIcon, QStyle::StandardPixmap AFallback) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setIcon(TTavloStyle::Icon(AIcon, AFallback));
        return a;
    };
    FSaveAllReportsAction = action("SaveAllReportsAction", "document-save-all", QStyle::SP_DialogSaveButton);
    FSaveReportAction = action("SaveReportAction", "document-save", QStyle::SP_DialogSaveButton);
    FSaveBadFilesAction = action("SaveBadFilesAction", "text-x-generic", QStyle::SP_FileIcon);
    FPropertiesAction = action("PropertiesAction", "document-properties", QStyle::SP_FileDialogInfoView);
    FSidebarAction = action("SidebarAction", "view-right-pane", QStyle::SP_ToolBarHorizontalExtensionButton);
    FSidebarAction->setCheckable(true);
    // Checked by default, to match the detail side, which starts visible.
    FSidebarAction->setChecked(true);
    connect(FSaveAllReportsAction, &QAction::triggered, this, &TMPEGAnalyzeForm::SaveAllReportsActionExecute);
    connect(FSaveReportAction, &QAction::triggered, this, &TMPEGAnalyzeForm::SaveReportActionExecute);
    connect(FSaveBadFilesAction, &QAction::triggered, this, &TMPEGAnalyzeForm::SaveBadFilesActionExecute);
    // Acts on the first selected row only, and only when a callback was given.
    connect(FPropertiesAction, &QAction::triggered, this, [this] {
        const QList<int> rows = SelectedRows();
        if (!rows.isEmpty() && FShowProperties)
            FShowProperties(this, FRun->Nodes().at(rows.first()).Filename);
    });
    connect(FSidebarAction, &QAction::toggled, this, [this](bool AShow) { FDetailSide->setVisible(AShow); });
    // Hidden, not just disabled, when no properties callback was given.
    FPropertiesAction->setVisible(static_cast<bool>(FShowProperties));
}

QWidget *TMPEGAnalyzeForm::CreateListSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    // The model reads from *FRun. Refresh must follow every change to the nodes, as done in
    // AddFileCallback and ScanFiles.
    FModel = new TMPEGNodeListModel(*FRun, this);
    FFileList = new QListView(side);
    FFileList->setObjectName(QStringLiteral("FileList"));
    FFileList->setModel(FModel);
    FFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FFileList->setUniformItemSizes(true);
    FFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(FFileList, 1);
    auto *legend = new QHBoxLayout;
    legend->addWidget(LegendEntry(side, "GoodLegendLabel", TTavloStyle::GoodRowColor()));
    legend->addWidget(LegendEntry(side, "ErrorLegendLabel", TTavloStyle::ErrorRowColor()));
    legend->addWidget(LegendEntry(side, "SelectedLegendLabel", palette().color(QPalette::Highlight)));
    layout->addLayout(legend);
    // A change of the current row drives the detail side. An invalid index becomes -1, which only
    // updates the actions and leaves the details as they were.
    connect(FFileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &ACurrent) { FocusRow(ACurrent.isValid() ? ACurrent.row() : -1); });
    // Selection changes only re-evaluate the actions. The detail side follows the current row, not
    // the selection.
    connect(FFileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMPEGAnalyzeForm::UpdateActions);
    return side;
}

QWidget *TMPEGAnalyzeForm::CreateDetailSide()
{
    auto *side = new QWidget(this);
    side->setObjectName(QStringLiteral("DetailSide"));
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(6, 0, 0, 0);
    auto *head = new QHBoxLayout;
    FQualityIcon = new QLabel(side);
    FQualityIcon->setFixedSize(16, 16);
    head->addWidget(FQualityIcon);
    FFilenameLabel = new TPathLabel(side);
    FFilenameLabel->setObjectName(QStringLiteral("FilenameLabel"));
    QFont bold = FFilenameLabel->font();
    bold.setBold(true);
    FFilenameLabel->setFont(bold);
    FFilenameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->addWidget(FFilenameLabel, 1);
    layout->addLayout(head);

    // The stack has two pages: the tab control, used for MPEG files and unchecked rows, and the
    // FLAC panel. FocusRow picks between them.
    FPages = new QStackedWidget(side);
    FPageControl = new QTabWidget(FPages);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    auto *overview = new QWidget(FPageControl);
    overview->setObjectName(QStringLiteral("OverviewTabSheet"));
    auto *overviewLayout = new QVBoxLayout(overview);
    FQualityLabel = NamedLabel(overview, "QualityLabel");
    FSyncLabel = NamedLabel(overview, "SyncLabel");
    FXingLabel = NamedLabel(overview, "XingLabel", true);
    overviewLayout->addWidget(FQualityLabel);
    overviewLayout->addWidget(FSyncLabel);
    overviewLayout->addWidget(FXingLabel);
    overviewLayout->addSpacing(12);
    FMusicManagerPanel = new QFrame(overview);
    FMusicManagerPanel->setObjectName(QStringLiteral("MusicManagerPanel"));
    static_cast<QFrame *>(FMusicManagerPanel)->setFrameShape(QFrame::StyledPanel);
    auto *panel = new QVBoxLayout(FMusicManagerPanel);
    QLabel *panelCaption = NamedLabel(FMusicManagerPanel, "MusicManagerCaptionLabel", true);
    panelCaption->setFont(bold);
    panel->addWidget(panelCaption);
    panel->addWidget(NamedLabel(FMusicManagerPanel, "MusicManagerTextLabel", true));
    panel->addWidget(NamedLabel(FMusicManagerPanel, "MusicManagerMoreLabel", true));
    auto *link = new QPushButton(FMusicManagerPanel);
    link->setObjectName(QStringLiteral("MusicManagerLinkButton"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("text-align: left; color: palette(link); text-decoration: underline;"));
    connect(link, &QPushButton::clicked, this, [] { TPlixGlobal::ExecuteDocument(TPlixGlobal::GetMusicManagerURL()); });
    panel->addWidget(link, 0, Qt::AlignLeft);
    // Starts hidden. FocusRow shows it only for MPEG nodes carrying one of the listed defects.
    FMusicManagerPanel->hide();
    overviewLayout->addWidget(FMusicManagerPanel);
    overviewLayout->addStretch(1);
    FPageControl->addTab(overview, QStringLiteral("Overview"));

    auto *report = new TReportBrowser(FPageControl);
    report->setObjectName(QStringLiteral("DetailsTabSheet"));
    FReportBrowser = report;
    FPageControl->addTab(report, QStringLiteral("Details"));

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setShowToolTips(true);
    FChartView = new QChartView(chart, FPageControl);
    FChartView->setObjectName(QStringLiteral("ChartTabSheet"));
    FChartView->setRenderHint(QPainter::Antialiasing);
    FPageControl->addTab(FChartView, QStringLiteral("Bitrate Distribution"));
    FPages->addWidget(FPageControl);

    FFLACPanel = new QWidget(FPages);
    FFLACPanel->setObjectName(QStringLiteral("FLACPanel"));
    auto *flac = new QVBoxLayout(FFLACPanel);
    FFLACSummaryLabel = NamedLabel(FFLACPanel, "FLACSummaryLabel", true);
    FFLACSummaryLabel->setFont(bold);
    auto *errors = new QGridLayout;
    errors->addWidget(NamedLabel(FFLACPanel, "FLACErrorCaptionLabel"), 0, 0);
    FFLACErrorLabel = NamedLabel(FFLACPanel, "FLACErrorLabel", true);
    errors->addWidget(FFLACErrorLabel, 0, 1);
    errors->addWidget(NamedLabel(FFLACPanel, "FLACStateCaptionLabel"), 1, 0);
    FFLACStateLabel = NamedLabel(FFLACPanel, "FLACStateLabel", true);
    errors->addWidget(FFLACStateLabel, 1, 1);
    errors->setColumnStretch(1, 1);
    FFLACID3v2Label = NamedLabel(FFLACPanel, "FLACID3v2Label", true);
    flac->addWidget(FFLACSummaryLabel);
    flac->addLayout(errors);
    flac->addWidget(FFLACID3v2Label);
    flac->addStretch(1);
    FPages->addWidget(FFLACPanel);
    layout->addWidget(FPages, 1);
    return side;
}

QAction *TMPEGAnalyzeForm::Action(const QString &AName) const
{
    return findChild<QAction *>(AName);
}

bool TMPEGAnalyzeForm::AddFileCallback(const QString &AFilename, int AID)
{
    // The model is refreshed only when the run accepted the file.
    const bool added = FRun->AddFileCallback(AFilename, AID);
    if (added)
        FModel->Refresh();
    return added;
}

int TMPEGAnalyzeForm::FileCount() const
{
    return FRun->FileCount();
}

bool TMPEGAnalyzeForm::ScanFiles()
{
    // AnalyseFiles scans before the form is shown, so the progress window is then owned by the
    // caller's parent.
    QWidget *owner = isVisible() ? this : parentWidget();
    TSmallProgressForm progress(owner);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.ActivateFilename(false);
    progress.SetParams(0, FileCount(), TMPEGAnalyzeRun::ProgressCaption(), TMPEGAnalyzeRun::ProgressCaption());
    // Both connections use this local object as their context, so they end when it is destroyed.
    // Progress signals arriving later can then never reach the destroyed progress form.
    QObject guard; // the connections below end with this call
    connect(&progress, &TSmallProgressForm::CancelClicked, &guard, [this] { FRun->TerminateThread(); });
    connect(FRun.get(), &TMPEGAnalyzeRun::Progress, &guard,
            [&progress](int AIterator, int AIteratorMax, const QString &AFilename) {
                // The iterator is zero-based: AIterator 0 with AIteratorMax 9 shows step 1 of 10.
                progress.SetParams(AIterator + 1, AIteratorMax + 1,
                                   TMPEGAnalyzeRun::ProgressText(AIterator, AIteratorMax));
                progress.SetFilename(AFilename);
            });
    QEventLoop loop;
    // Connected before the run starts. If ScanFiles refuses to start, false is returned without
    // entering the loop.
    connect(FRun.get(), &TMPEGAnalyzeRun::Finished, &loop, &QEventLoop::quit);
    if (!FRun->ScanFiles())
        return false;
    progress.show();
    loop.exec();
    progress.hide();
    FModel->Refresh();
    UpdateActions();
    // A scan cancelled through the progress form also returns false.
    return !FRun->ScanAborted();
}

// Every file is queued with ID 0. If none is accepted, an information message is shown instead of
// the window. If the scan fails or is cancelled, no window is shown at all.
void TMPEGAnalyzeForm::AnalyseFiles(QWidget *AOwner, const QStringList &AFiles, TShowProperties AShowProperties)
{
    TMPEGAnalyzeForm form(AOwner, std::move(AShowProperties));
    for (const QString &file : AFiles)
        form.AddFileCallback(file, 0);
    if (form.FileCount() == 0) {
        TPlixDialogs::ShowInformation(AOwner, Text(TMiscText::NothingToAnalyse));
        return;
    }
    if (!form.ScanFiles())
        return;
    if (form.Run().NeedsFLACWarning())
        TPlixDialogs::ShowError(AOwner, TMPEGAnalyzeRun::FLACWarningText());
    form.CenterOn(AOwner);
    TPlixDialogs::Exec(&form);
}

void TMPEGAnalyzeForm::FocusRow(int ARow)
{
    // Stored before the range check, so UpdateActions sees -1 or a stale row too.
    FFocusedRow = ARow;
    UpdateActions();
    if (ARow < 0 || ARow >= FileCount())
        return;
    const TMPEGNode &node = FRun->Nodes().at(ARow);
    // A row the run did not reach shows nothing; one whose file could not be
    // checked says why.
    if (node.Quality == qrNotScanned && node.ErrorText.isEmpty())
        return;
    FFilenameLabel->SetPath(node.Filename);
    FQualityIcon->setPixmap(TMPEGNodeListModel::QualityIcon(node.Quality).pixmap(16, 16));
    // Offset by one into TMPEGAText; see MPEGAText.
    FQualityLabel->setText(MPEGAText(int(node.Quality) + 1));
    FSyncLabel->setText(Format(Text(TMPEGAText::SyncErrors), {qint64(node.SyncErrors)}));
    // A broken header or a CBR file that is really VBR takes precedence over the VBR flag.
    if (node.BrokenXINGHeader || node.CBRButVBR)
        FXingLabel->setText(Text(TMPEGAText::BrokenVBR));
    else if (node.VBRFile)
        FXingLabel->setText(Text(TMPEGAText::ValidVBR));
    else
        FXingLabel->setText(Text(TMPEGAText::ConstantBitrate));
    // A row that was not checked but has an error shows the first tab. The sync line is cleared
    // and the Xing line is reused for the error text. The chart is rebuilt, so older bars vanish,
    // and no report is produced.
    if (node.Quality == qrNotScanned) {
        FPages->setCurrentWidget(FPageControl);
        FPageControl->setCurrentIndex(0);
        FSyncLabel->clear();
        FXingLabel->setText(node.ErrorText);
        FMusicManagerPanel->hide();
        ShowChart(node);
        return;
    }

    // FLAC rows show no chart and no report. The error caption labels are found by object name
    // because no fields hold them, and all four error widgets hide when there is no error.
    if (IsFLACName(node.Filename)) {
        FPages->setCurrentWidget(FFLACPanel);
        FFLACSummaryLabel->setText(Text(node.HasFLACError ? TMPEGAText::FLACFailed : TMPEGAText::FLACPassed));
        FFLACErrorLabel->setText(node.FLACError);
        FFLACStateLabel->setText(node.FLACState);
        for (QWidget *w : {findChild<QWidget *>(QStringLiteral("FLACErrorCaptionLabel")),
                           findChild<QWidget *>(QStringLiteral("FLACStateCaptionLabel")),
                           static_cast<QWidget *>(FFLACErrorLabel), static_cast<QWidget *>(FFLACStateLabel)})
            w->setVisible(node.HasFLACError);
        FFLACID3v2Label->setVisible(node.FLACHasID3v2);
        FMusicManagerPanel->hide();
        return;
    }
    FPages->setCurrentWidget(FPageControl);
    // The panel appears when any of these six defect flags is set.
    FMusicManagerPanel->setVisible(node.BadAPE || node.IllegalStartData || node.BadAPICTags || node.CBRButVBR ||
                                   node.BrokenXINGHeader || node.IsVBRButNotDetected);
    ShowChart(node);
    // The chart is drawn at once, while the report arrives later from a pool thread.
    ProduceReport(node);
}

void TMPEGAnalyzeForm::ShowChart(const TMPEGNode &ANode)
{
    QChart *chart = FChartView->chart();
    chart->removeAllSeries();
    // The series go with removeAllSeries(); removed axes are ours to delete.
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(Format(Text(TMPEGAText::BitrateDistribution), {qint64(ANode.Bitrate)}));
    // With an out-of-range index the chart is left empty, showing only its title.
    if (ANode.BRCIndex < 0 || ANode.BRCIndex >= FRun->BitrateList().size())
        return;
    const QList<TNumberItem> &items = FRun->BitrateList().at(ANode.BRCIndex).NumberList;
    // One bar per bitrate, each in a place of its own with its own colour and
    // legend entry: set i holds its count at category i only.
    auto *series = new QStackedBarSeries;
    QStringList marks;
    int highest = 0;
    // With 128 kbps × 10 frames and 192 kbps × 5 frames, set 0 is [10, 0] and set 1 is [0, 5].
    // Stacked, each category shows a single bar.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const TNumberItem &item = items.at(i);
        auto *set = new QBarSet(Format(Text(TMPEGAText::FramesAtBitrate), {qint64(item.Count), qint64(item.Number)}));
        for (qsizetype j = 0; j < items.size(); ++j)
            *set << (j == i ? item.Count : 0);
        series->append(set);
        marks << Format(Text(TMPEGAText::Kbps), {qint64(item.Number)});
        highest = std::max(highest, item.Count);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(marks);
    x->setTruncateLabels(false);
    if (marks.size() > 4)
        x->setLabelsAngle(-90); // many bitrates: the marks stay readable
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // A floor of 1 keeps the range valid when the list is empty or every count is zero.
    y->setRange(0, std::max(1, highest));
    y->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void TMPEGAnalyzeForm::ProduceReport(const TMPEGNode &ANode)
{
    // Each focus gets a new number, and the thread carries its own copy so that its result can be
    // compared on return.
    const int generation = ++FReportGeneration;
    FReportPending = true;
    // Temp path + "mp3a_" + a new GUID + ".html", which is the pattern the destructor removes.
    const QString target = Format(QStringLiteral("%s%s%s.html"),
                                  {TPlixGlobal::GetTempPath(), QStringLiteral("mp3a_"), TPlixGlobal::GetNewGUID()});
    // The guard and the report are captured by value. The thread touches the form only through the
    // posted callback.
    QThreadPool::globalInstance()->start([guard = FGuard, report = ANode.Report, target, generation, this] {
        const QString written = TMPEGReportProducer::CreateReport(report, target);
        if (guard->Released()) {
            // The window is gone and has removed its reports already.
            QFile::remove(target);
            return;
        }
        TDeliveryGuard::Post(guard, [this, written, generation] {
            // The newest focus wins; a report that failed leaves the page as it was.
            if (generation != FReportGeneration)
                return;
            FReportPending = false;
            if (!written.isEmpty())
                static_cast<TReportBrowser *>(FReportBrowser)->ShowReport(written);
        });
    });
}

QList<int> TMPEGAnalyzeForm::SelectedRows() const
{
    return SelectedRowNumbers(*FFileList);
}

void TMPEGAnalyzeForm::UpdateActions()
{
    const QList<int> rows = SelectedRows();
    // Save Report follows the focused row and needs it checked and not FLAC.
    // SaveReportActionExecute acts on the first selected row.
    const bool scanned = FFocusedRow >= 0 && FFocusedRow < FileCount() &&
                         FRun->Nodes().at(FFocusedRow).Quality != qrNotScanned &&
                         !IsFLACName(FRun->Nodes().at(FFocusedRow).Filename);
    FSaveReportAction->setEnabled(scanned);
    FPropertiesAction->setEnabled(!rows.isEmpty());
    // Save All needs only a listed file, checked or not.
    FSaveAllReportsAction->setEnabled(FileCount() > 0);
}

void TMPEGAnalyzeForm::SaveReportActionExecute()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const TMPEGNode &node = FRun->Nodes().at(rows.first());
    // FLAC rows have no single-report path here and are skipped without a message.
    if (IsFLACName(node.Filename))
        return;
    const QFileInfo audio(node.Filename);
    const QString target =
        TPlixDialogs::GetSaveFileName(this, audio.completeBaseName() + QStringLiteral(".html"), QStringLiteral("html"),
                                      QStringLiteral("All files (*.html)|*.html"));
    if (target.isEmpty())
        return;
    // CreateReport returns the written path, empty on failure, and the chosen target is appended
    // to the error text.
    if (TMPEGReportProducer::CreateReport(node.Report, target).isEmpty())
        TPlixDialogs::ShowError(this, Text(TMPEGAText::ReportNotWritten) + target);
}

void TMPEGAnalyzeForm::SaveAllReportsActionExecute()
{
    // The folder of the first file is offered.
    const QString start = FileCount() > 0 ? QFileInfo(FRun->Nodes().first().Filename).absolutePath() : QString();
    QString folder;
    if (TBrowseForFolderForm::SelectFolder(this, start, folder, true))
        SaveAllReports(folder);
}

void TMPEGAnalyzeForm::SaveAllReports(const QString &AFolder)
{
    // Two files of one name from different folders get reports of their own.
    QSet<QString> used;
    for (const TMPEGNode &node : FRun->Nodes()) {
        // The shared set is how ReportFilename tells a second file of the same name from the
        // first.
        const QString target = TMPEGReportProducer::ReportFilename(AFolder, node.Filename, used);
        // FLAC reports are built from the whole node; MPEG reports from the node's stored Report.
        const QString written = IsFLACName(node.Filename) ? TMPEGReportProducer::CreateFLACReport(node, target)
                                                          : TMPEGReportProducer::CreateReport(node.Report, target);
        // A failure is shown for that file only and the loop goes on, so one bad target can
        // produce several messages.
        if (written.isEmpty())
            TPlixDialogs::ShowError(this, Text(TMPEGAText::ReportNotWritten) + target);
    }
}

void TMPEGAnalyzeForm::SaveBadFilesActionExecute()
{
    const QString target =
        TPlixDialogs::GetSaveFileName(this, QString(), QStringLiteral("txt"), QStringLiteral("Textfiles|*.txt"));
    if (target.isEmpty())
        return;
    QByteArray text;
    // Only qrBad rows are written, one UTF-8 name per line with CRLF endings. When none are bad,
    // an empty file is still written.
    for (const TMPEGNode &node : FRun->Nodes())
        if (node.Quality == qrBad)
            text += node.Filename.toUtf8() + "\r\n";
    QSaveFile file(target);
    // QSaveFile writes elsewhere and commit() replaces the target, so a short write or a failed
    // commit leaves any earlier file untouched and reports errorString().
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        TPlixDialogs::ShowError(this, Format(Text(TMiscText::ListNotWritten), {target, file.errorString()}));
}
