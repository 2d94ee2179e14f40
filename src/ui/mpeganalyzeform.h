#pragma once
// "MP3 Analyzer": the files of an analysis run with a quality icon each and,
// for the focused file, an overview, the HTML report and the bitrate
// distribution as a bar chart (MPEG files) or the FLAC test result. Saves
// one report, all reports into a folder, and the list of bad files.
#include "plixbaseform.h"

#include "analyser/mpegnode.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QChartView;
class QLabel;
class QListView;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QWidget;
class TMPEGAnalyzeRun;
class TDeliveryGuard;
class TMPEGNodeListModel;
class TPathLabel;

class TMPEGAnalyzeForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    // The file properties window for one file ("Properties..."; hidden without it).
    using TShowProperties = std::function<void(QWidget *AOwner, const QString &AFilename)>;

    explicit TMPEGAnalyzeForm(QWidget *AParent = nullptr, TShowProperties AShowProperties = {});
    // Removes every report file of the temporary folder ("mp3a_*").
    ~TMPEGAnalyzeForm() override;

    // What the main window's "Analyse" does: offers the files, says so when
    // none can be analysed, runs the analysis with a progress window and
    // Cancel and, unless cancelled, shows the results modally.
    static void AnalyseFiles(QWidget *AOwner, const QStringList &AFiles, TShowProperties AShowProperties = {});

    // Adds a row for an MP3/MP2 file, or a FLAC file while the FLAC decoder
    // exists; false when the file was not taken.
    bool AddFileCallback(const QString &AFilename, int AID = 0);
    int FileCount() const;
    // Runs the analysis over every row with the small progress window (its
    // Cancel stops after the current file); false when it was cancelled.
    bool ScanFiles();
    TMPEGAnalyzeRun &Run() const { return *FRun; }

    // Shows the results of a row (nothing for a row that is not scanned).
    void FocusRow(int ARow);
    // The report of the focused row has been produced and shown (or failed).
    bool ReportPending() const { return FReportPending; }

    void SaveReportActionExecute();
    void SaveAllReportsActionExecute();
    // Writes the report of every row into AFolder; one error box per failure.
    void SaveAllReports(const QString &AFolder);
    void SaveBadFilesActionExecute();

    QListView *FileList() const { return FFileList; }
    QTabWidget *PageControl() const { return FPageControl; }
    QWidget *FLACPanel() const { return FFLACPanel; }
    QWidget *MusicManagerPanel() const { return FMusicManagerPanel; }
    QTextBrowser *ReportBrowser() const { return FReportBrowser; }
    QChartView *ChartView() const { return FChartView; }
    QAction *Action(const QString &AName) const;

private:
    void CreateActions();
    QWidget *CreateListSide();
    QWidget *CreateDetailSide();
    void ShowChart(const TMPEGNode &ANode);
    void ProduceReport(const TMPEGNode &ANode);
    QList<int> SelectedRows() const;
    void UpdateActions();

    std::unique_ptr<TMPEGAnalyzeRun> FRun;
    TShowProperties FShowProperties;
    // The reports produced on workers reach the window through it.
    std::shared_ptr<TDeliveryGuard> FGuard;
    TMPEGNodeListModel *FModel = nullptr;
    int FFocusedRow = -1;
    // Each focus change asks for a new report; only the newest is shown.
    int FReportGeneration = 0;
    bool FReportPending = false;

    QSplitter *FSplitter = nullptr;
    QListView *FFileList = nullptr;
    QWidget *FDetailSide = nullptr;
    TPathLabel *FFilenameLabel = nullptr;
    QLabel *FQualityIcon = nullptr;
    QLabel *FQualityLabel = nullptr;
    QLabel *FSyncLabel = nullptr;
    QLabel *FXingLabel = nullptr;
    QStackedWidget *FPages = nullptr;
    QTabWidget *FPageControl = nullptr;
    QTextBrowser *FReportBrowser = nullptr;
    QChartView *FChartView = nullptr;
    QWidget *FFLACPanel = nullptr;
    QLabel *FFLACSummaryLabel = nullptr;
    QLabel *FFLACErrorLabel = nullptr;
    QLabel *FFLACStateLabel = nullptr;
    QLabel *FFLACID3v2Label = nullptr;
    QWidget *FMusicManagerPanel = nullptr;
    QAction *FSaveReportAction = nullptr;
    QAction *FSaveAllReportsAction = nullptr;
    QAction *FSaveBadFilesAction = nullptr;
    QAction *FPropertiesAction = nullptr;
    QAction *FSidebarAction = nullptr;
};
