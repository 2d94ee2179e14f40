// The analyser window: rows and their results, the overview, the chart and the
// report of the focused row, the FLAC panel, the save commands, the main
// window's flow with its progress window and Cancel, and the report clean-up.
#include "guifixture.h"
#include "testsupport.h"

#include "analyser/mpeganalyzerun.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "ui/mpeganalyzeform.h"
#include "ui/pathlabel.h"
#include "ui/reportbrowser.h"
#include "ui/smallprogressform.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTimer>

namespace {

using testsupport::run;

// Builds test media with lame and flac in the fixture's folder and reads the analyser form's
// labels by object name; tests skip when a tool they need is missing.
class AnalyserTest : public GuiFixture
{
protected:
    // The translated analyser string with this index; expected label texts are built from it
    // rather than written out, so the checks follow the active translation.
    QString MPEGA(int AIndex) const { return PlixGlobal()->TM()->MPEGAString(AIndex); }

    // An MP3 tone by lame with the given options; empty when lame is missing.
    QString Lame(const QString &AName, const QStringList &AOptions, double ASeconds = 3, int ASeed = 0)
    {
        // The empty return lets each test skip instead of failing on a machine without lame.
        if (!testsupport::haveTool(QStringLiteral("lame")))
            return {};
        // The WAV made from ASeconds and ASeed is encoded and then deleted, leaving only the MP3
        // in Dir().
        const QString wav = MakeWav(AName + QStringLiteral(".wav"), ASeconds, ASeed);
        const QString path = Dir() + AName;
        // Options go between --quiet and the input and output names; a lame failure is recorded,
        // but the path is still returned.
        const auto r =
            run(QStringLiteral("lame"), QStringList{QStringLiteral("--quiet")} + AOptions + QStringList{wav, path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile::remove(wav);
        return path;
    }

    // A copy of AFile with garbage over a stretch of its frames.
    QString Damaged(const QString &AFile, const QString &AName)
    {
        QFile in(AFile);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Overwrites up to 3000 bytes from the middle with 0x55 XOR the low six bits of the index;
        // for a 10000-byte file that is bytes 5000 to 7999, and the second bound stops early in
        // files under 6000 bytes.
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 3000 && i < bytes.size(); ++i)
            bytes[i] = char(0x55 ^ (i & 0x3F));
        const QString path = Dir() + AName;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QString Flac(const QString &AName)
    {
        if (!testsupport::haveTool(QStringLiteral("flac")))
            return {};
        // A one-second WAV is encoded with -s (silent) and -f (overwrite), so a repeated name does
        // not fail.
        const QString wav = MakeWav(AName + QStringLiteral(".wav"), 1);
        const QString path = Dir() + AName;
        const auto r =
            run(QStringLiteral("flac"), {QStringLiteral("-s"), QStringLiteral("-f"), wav, QStringLiteral("-o"), path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }

    static QString Label(const TMPEGAnalyzeForm &AForm, const char *AName)
    {
        // The file name label is a TPathLabel and is compared by its Path(); any other name is
        // looked up as a QLabel and its text returned.
        if (QByteArray(AName) == "FilenameLabel")
            return AForm.findChild<TPathLabel *>(QStringLiteral("FilenameLabel"))->Path();
        return AForm.findChild<QLabel *>(QString::fromLatin1(AName))->text();
    }
};

} // namespace

TEST_F(AnalyserTest, ResultsChartReportAndFLACPanel)
{
    // The VBR file is 4 s long with seed 3, so it differs from the CBR one; only cbr is tested for
    // emptiness, as both depend on the same lame check.
    const QString cbr = Lame(QStringLiteral("cbr.mp3"), {QStringLiteral("-b"), QStringLiteral("128")});
    const QString vbr = Lame(QStringLiteral("vbr.mp3"), {QStringLiteral("-V"), QStringLiteral("2")}, 4, 3);
    if (cbr.isEmpty())
        GTEST_SKIP() << "lame missing";
    // bad becomes row 2 and the optional FLAC row 3, following the order in which files are added
    // below.
    const QString bad = Damaged(cbr, QStringLiteral("bad.mp3"));
    const QString flac = Flac(QStringLiteral("tone.flac"));

    TMPEGAnalyzeForm form;
    // A file that is not there and a WAV are both refused, and neither takes a row: cbr is still
    // row 0.
    EXPECT_FALSE(form.AddFileCallback(Dir() + QStringLiteral("gone.mp3")));
    EXPECT_FALSE(form.AddFileCallback(MakeWav(QStringLiteral("x.wav"), 0.2)));
    for (const QString &file : {cbr, vbr, bad})
        ASSERT_TRUE(form.AddFileCallback(file));
    // The FLAC row is added only when flac exists and the form takes the file, so row 3 is used
    // only under haveFlac.
    const bool haveFlac = !flac.isEmpty() && form.AddFileCallback(flac);
    form.show();
    // Nodes() then holds one result per row in the order of adding.
    ASSERT_TRUE(form.ScanFiles());
    const QList<TMPEGNode> &nodes = form.Run().Nodes();
    EXPECT_EQ(nodes.at(0).Quality, qrGood);
    // The damaged file must get a rating that is neither good nor the not-scanned state.
    EXPECT_NE(nodes.at(2).Quality, qrGood);
    EXPECT_NE(nodes.at(2).Quality, qrNotScanned);
    const QAbstractItemModel *model = form.FileList()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("cbr.mp3"));
    // The good and the damaged row must differ in background, so the colour follows the rating.
    EXPECT_NE(model->index(0, 0).data(Qt::BackgroundRole), model->index(2, 0).data(Qt::BackgroundRole));

    // The VBR file: overview, a bar per bitrate in ascending order, the report.
    form.FileList()->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(Label(form, "FilenameLabel"), vbr);
    EXPECT_EQ(Label(form, "QualityLabel"), MPEGA(2));
    // The VBR file has no sync errors, so the count shows as 0.
    EXPECT_EQ(Label(form, "SyncLabel"), Format(MPEGA(25), {0}));
    EXPECT_EQ(Label(form, "XingLabel"), MPEGA(27));
    EXPECT_FALSE(form.PageControl()->isHidden());
    EXPECT_TRUE(form.PageControl()->isVisibleTo(&form));
    EXPECT_FALSE(form.FLACPanel()->isVisibleTo(&form));
    // BRCIndex selects this file's entry in the bitrate list; its items give each bar a Number and
    // a Count, and VBR must yield more than one.
    const QList<TNumberItem> &items = form.Run().BitrateList().at(nodes.at(1).BRCIndex).NumberList;
    ASSERT_GT(items.size(), 1);
    QChart *chart = form.ChartView()->chart();
    // The title carries the node's bitrate through the MPEGA(9) pattern.
    EXPECT_EQ(chart->title(), Format(MPEGA(9), {qint64(nodes.at(1).Bitrate)}));
    ASSERT_EQ(chart->series().size(), 1);
    const QList<QBarSet *> sets = static_cast<QStackedBarSeries *>(chart->series().first())->barSets();
    ASSERT_EQ(sets.size(), items.size());
    const auto *axis = static_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).first());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(sets.at(i)->label(), Format(MPEGA(15), {items.at(i).Count, items.at(i).Number}));
        // Set i holds its count at category i, so each bar has a set, and with it a label and
        // colour, of its own.
        EXPECT_EQ(sets.at(i)->at(i), items.at(i).Count);
        // Category labels on the horizontal axis carry each item's number through the MPEGA(17)
        // pattern.
        EXPECT_EQ(axis->at(i), Format(MPEGA(17), {items.at(i).Number}));
        if (i > 0) {
            // Numbers rise from bar to bar, the ascending order the chart must keep.
            EXPECT_LT(items.at(i - 1).Number, items.at(i).Number);
        }
    }
    // ReportPending() must turn false before the report is read; the report for a focus change is
    // not ready at once.
    ASSERT_TRUE(WaitFor([&form] { return !form.ReportPending(); }));
    const QString report = static_cast<TReportBrowser *>(form.ReportBrowser())->ReportFile();
    // Report files carry the "mp3a_{" prefix that closing the form uses to find and remove them.
    EXPECT_TRUE(QFileInfo(report).fileName().startsWith(QStringLiteral("mp3a_{"))) << report.toStdString();
    EXPECT_TRUE(form.ReportBrowser()->toPlainText().contains(QStringLiteral("vbr.mp3")));

    // Focus moving on quickly: the newest row's report is the one shown.
    form.FileList()->setCurrentIndex(model->index(0, 0));
    // Two changes with no wait between them: only the last one's report may be shown.
    form.FileList()->setCurrentIndex(model->index(2, 0));
    ASSERT_TRUE(WaitFor([&form] { return !form.ReportPending(); }));
    EXPECT_TRUE(form.ReportBrowser()->toPlainText().contains(QStringLiteral("bad.mp3")));
    // The sync label now shows the damaged row's own error count instead of the VBR row's 0.
    EXPECT_EQ(Label(form, "SyncLabel"), Format(MPEGA(25), {qint64(nodes.at(2).SyncErrors)}));

    if (haveFlac) {
        // A FLAC row hides the pages; an MPEG row brings them back.
        form.FileList()->setCurrentIndex(model->index(3, 0));
        EXPECT_TRUE(form.FLACPanel()->isVisibleTo(&form));
        EXPECT_FALSE(form.PageControl()->isVisibleTo(&form));
        // An undamaged FLAC row shows the summary MPEGA(34); the damaged file in the next test
        // shows MPEGA(35).
        EXPECT_EQ(Label(form, "FLACSummaryLabel"), MPEGA(34));
        form.FileList()->setCurrentIndex(model->index(0, 0));
        EXPECT_TRUE(form.PageControl()->isVisibleTo(&form));
    }
}

TEST_F(AnalyserTest, DamagedFLACAndProperties)
{
    const QString flac = Flac(QStringLiteral("tone.flac"));
    if (flac.isEmpty())
        GTEST_SKIP() << "flac missing";
    const QString damaged = Damaged(flac, QStringLiteral("damaged.flac"));
    QStringList shown;
    // The second argument receives the parent and file of each "Properties..." request; here it
    // only records the file.
    TMPEGAnalyzeForm form(nullptr, [&shown](QWidget *, const QString &AFile) { shown << AFile; });
    // The form refuses FLAC when the analyser has no decoder for it, so the test skips rather than
    // fails.
    if (!form.AddFileCallback(damaged))
        GTEST_SKIP() << "no FLAC decoder for the analyser";
    ASSERT_TRUE(form.ScanFiles());
    const TMPEGNode &node = form.Run().Nodes().at(0);
    // The damage must be detected; the labels below show the error and state text stored in the
    // node.
    ASSERT_TRUE(node.HasFLACError);
    form.FileList()->setCurrentIndex(form.FileList()->model()->index(0, 0));
    EXPECT_EQ(Label(form, "FLACSummaryLabel"), MPEGA(35));
    EXPECT_EQ(Label(form, "FLACErrorLabel"), node.FLACError);
    EXPECT_EQ(Label(form, "FLACStateLabel"), node.FLACState);
    EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("FLACErrorLabel"))->isHidden());
    EXPECT_FALSE(form.Action(QStringLiteral("SaveReportAction"))->isEnabled()); // no MPEG report for FLAC

    // "Properties..." opens the properties window for the selected file.
    form.Action(QStringLiteral("PropertiesAction"))->trigger();
    // Exactly one call, for the selected damaged file.
    EXPECT_EQ(shown, QStringList{damaged});
    TMPEGAnalyzeForm without;
    // Without a callback the action is hidden, not just disabled.
    EXPECT_FALSE(without.Action(QStringLiteral("PropertiesAction"))->isVisible());
}

TEST_F(AnalyserTest, RowsNotScannedShowNothing)
{
    const QString cbr = Lame(QStringLiteral("cbr.mp3"), {QStringLiteral("-b"), QStringLiteral("128")}, 1);
    if (cbr.isEmpty())
        GTEST_SKIP() << "lame missing";
    TMPEGAnalyzeForm form;
    ASSERT_TRUE(form.AddFileCallback(cbr));
    form.FileList()->setCurrentIndex(form.FileList()->model()->index(0, 0));
    // Before ScanFiles a focused row shows blank labels, not stale or placeholder values.
    EXPECT_TRUE(Label(form, "FilenameLabel").isEmpty());
    EXPECT_TRUE(Label(form, "QualityLabel").isEmpty());
    EXPECT_FALSE(form.Action(QStringLiteral("SaveReportAction"))->isEnabled());
    // No report is requested for a row without results.
    EXPECT_FALSE(form.ReportPending());
}

TEST_F(AnalyserTest, AFileThatCouldNotBeCheckedSaysWhy)
{
    const QString a = Lame(QStringLiteral("a.mp3"), {QStringLiteral("-b"), QStringLiteral("96")}, 1);
    if (a.isEmpty())
        GTEST_SKIP() << "lame missing";
    const QString vanished = Dir() + QStringLiteral("vanished.mp3");
    ASSERT_TRUE(QFile::copy(a, vanished));
    TMPEGAnalyzeForm form;
    ASSERT_TRUE(form.AddFileCallback(vanished));
    ASSERT_TRUE(form.AddFileCallback(a));
    ASSERT_TRUE(QFile::remove(vanished)); // gone before the run reaches it
    // The run reaches the removed copy first and finds it missing.
    ASSERT_TRUE(form.ScanFiles());
    const TMPEGNode &node = form.Run().Nodes().at(0);
    // The missing file is marked not scanned and carries a reason.
    ASSERT_EQ(node.Quality, qrNotScanned);
    ASSERT_FALSE(node.ErrorText.isEmpty());
    EXPECT_EQ(form.Run().Nodes().at(1).Quality, qrGood); // the run goes on
    form.FileList()->setCurrentIndex(form.FileList()->model()->index(0, 0));
    EXPECT_EQ(Label(form, "FilenameLabel"), vanished);
    EXPECT_EQ(Label(form, "QualityLabel"), MPEGA(1));
    // The Xing label carries the reason text, under the not-scanned quality text MPEGA(1).
    EXPECT_EQ(Label(form, "XingLabel"), node.ErrorText);
}

TEST_F(AnalyserTest, SaveCommandsWriteTheirFiles)
{
    const QString a = Lame(QStringLiteral("a.mp3"), {QStringLiteral("-b"), QStringLiteral("96")}, 1);
    if (a.isEmpty())
        GTEST_SKIP() << "lame missing";
    QDir(Dir()).mkpath(QStringLiteral("other"));
    const QString sameName = Dir() + QStringLiteral("other/a.mp3");
    // A second a.mp3 in another folder, so two reports compete for the name a.html.
    ASSERT_TRUE(QFile::copy(a, sameName));
    // Bytes without any MPEG audio.
    const QString bad = Dir() + QStringLiteral("bad.mp3");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only ASCII digits, from 0 up to 3999 * 7919 = 31668081, written back to back with no
        // separator.
        for (int i = 0; i < 4000; ++i)
            f.write(QByteArray::number(i * 7919));
    }
    TMPEGAnalyzeForm form;
    for (const QString &file : {a, sameName, bad})
        ASSERT_TRUE(form.AddFileCallback(file));
    ASSERT_TRUE(form.ScanFiles());
    // A file without any MPEG frame must be rated bad, which puts it in the bad-file list below.
    ASSERT_EQ(form.Run().Nodes().at(2).Quality, qrBad) << "the damaged file is rated bad";

    // One report: the name offered is the audio file's with ".html".
    form.FileList()->setCurrentIndex(form.FileList()->model()->index(0, 0));
    // The save command writes to FSaveAs; the name it offered is checked next in FSaveDefault.
    FSaveAs = Dir() + QStringLiteral("one.html");
    form.SaveReportActionExecute();
    EXPECT_EQ(FSaveDefault, QStringLiteral("a.html"));
    EXPECT_GT(QFileInfo(FSaveAs).size(), 0);
    // A path in a missing folder: the save fails with one message, MPEGA(12) followed by the path.
    FSaveAs = Dir() + QStringLiteral("gone/one.html");
    form.SaveReportActionExecute();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.first(), MPEGA(12) + FSaveAs);
    FMessages.clear();

    // Every report: two files of one name get names of their own.
    const QString reports = Dir() + QStringLiteral("reports");
    QDir().mkpath(reports);
    form.SaveAllReports(reports);
    // The second a.mp3 becomes "a (2).html"; it sorts first because a space (0x20) comes before a
    // dot (0x2E).
    EXPECT_EQ(QDir(reports).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("a (2).html"), QStringLiteral("a.html"), QStringLiteral("bad.html")}));
    EXPECT_TRUE(FMessages.isEmpty());
    // "Save All Reports..." asks for the folder, starting at the first file's.
    TPlixDialogs::SetExecHook([](QDialog *) { return int(QDialog::Accepted); });
    // With the hook accepting the dialog, the reports land in Dir(), the folder of the first file,
    // where a.mp3 and bad.mp3 lie.
    form.SaveAllReportsActionExecute();
    TPlixDialogs::SetExecHook({});
    EXPECT_TRUE(QFileInfo::exists(Dir() + QStringLiteral("a.html")));
    EXPECT_TRUE(QFileInfo::exists(Dir() + QStringLiteral("bad.html")));
    // A folder that is gone: one box per file, the loop goes on.
    form.SaveAllReports(Dir() + QStringLiteral("missing"));
    // Three rows, three messages: a failed write does not stop the remaining files.
    EXPECT_EQ(FMessages.size(), 3);
    FMessages.clear();

    // The bad files, one full name per line.
    FSaveAs = Dir() + QStringLiteral("bad.txt");
    form.SaveBadFilesActionExecute();
    QFile list(FSaveAs);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Only bad.mp3 is listed, with its full path and a CRLF line end.
    EXPECT_EQ(list.readAll(), bad.toUtf8() + "\r\n");
    FSaveAs = Dir() + QStringLiteral("nowhere/bad.txt");
    // A list into a missing folder fails with exactly one message.
    form.SaveBadFilesActionExecute();
    EXPECT_EQ(FMessages.size(), 1);
}

TEST_F(AnalyserTest, NoBadFilesGiveAnEmptyList)
{
    const QString a = Lame(QStringLiteral("a.mp3"), {QStringLiteral("-b"), QStringLiteral("96")}, 1);
    if (a.isEmpty())
        GTEST_SKIP() << "lame missing";
    TMPEGAnalyzeForm form;
    ASSERT_TRUE(form.AddFileCallback(a));
    ASSERT_TRUE(form.ScanFiles());
    FSaveAs = Dir() + QStringLiteral("none.txt");
    form.SaveBadFilesActionExecute();
    EXPECT_TRUE(QFileInfo::exists(FSaveAs));
    // With no bad row the file is still created, empty.
    EXPECT_EQ(QFileInfo(FSaveAs).size(), 0);
}

TEST_F(AnalyserTest, ClosingRemovesEveryReportOfTheTemporaryFolder)
{
    // Both files go in the shared temporary folder: one named like a report, one not.
    const QString other = TPlixGlobal::GetTempPath() + QStringLiteral("mp3a_{other}.html");
    const QString kept = TPlixGlobal::GetTempPath() + QStringLiteral("other.html");
    for (const QString &name : {other, kept}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        // Creating and destroying the form, with no file added, is enough to trigger the clean-up.
        TMPEGAnalyzeForm form;
    }
    // Removal goes by the report name pattern, so a report this form never made goes too, while
    // the plain HTML file stays.
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(kept));
    QFile::remove(kept);
}

TEST_F(AnalyserTest, MainWindowFlowNothingToAnalyseCancelAndShow)
{
    // No file the analyser takes: the information, no window.
    int shown = 0;
    // Counts each analyser form run as a dialog and accepts every dialog, so nothing blocks the
    // test.
    TPlixDialogs::SetExecHook([&shown](QDialog *ADialog) {
        if (qobject_cast<TMPEGAnalyzeForm *>(ADialog))
            ++shown;
        return int(QDialog::Accepted);
    });
    // A lone WAV gives the analyser nothing to take.
    TMPEGAnalyzeForm::AnalyseFiles(nullptr, {MakeWav(QStringLiteral("x.wav"), 0.2)});
    // The only output is one information message, Misc(9).
    EXPECT_EQ(FMessages, QStringList{Misc(9)});
    EXPECT_EQ(shown, 0);

    // A 20-second file, copied many times below, makes the run long enough to be cancelled.
    const QString a = Lame(QStringLiteral("a.mp3"), {QStringLiteral("-b"), QStringLiteral("128")}, 20);
    if (a.isEmpty())
        GTEST_SKIP() << "lame missing";
    // Enough files that the run is still going when the cancel comes (links:
    // the run reads them all the same, the disk holds one).
    QStringList many;
    for (int i = 0; i < 600; ++i) {
        many << Dir() + QStringLiteral("copy%1.mp3").arg(i);
        // QFile::link makes a symbolic link, so 600 entries cost the disk one file.
        ASSERT_TRUE(QFile::link(a, many.last()));
    }
    // Cancel in the progress window while the run goes on: the GUI thread
    // keeps serving events, the run stops and no window is shown.
    int ticks = 0;
    // With interval 0 the timer fires each time the event loop is idle, which during the run
    // happens only if the run keeps serving events.
    QTimer cancel;
    // ticks counts timeouts that find a visible progress window; Cancel is clicked from the second
    // one on, so the window has been seen once before.
    QObject::connect(&cancel, &QTimer::timeout, [&ticks] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TSmallProgressForm *>(w);
                progress && progress->isVisible() && ++ticks > 1)
                progress->CancelButton()->click();
    });
    cancel.start(0);
    TMPEGAnalyzeForm::AnalyseFiles(nullptr, many);
    cancel.stop();
    // More than one tick shows the GUI thread served events during the run.
    EXPECT_GT(ticks, 1);
    // After Cancel the analyser window is not shown.
    EXPECT_EQ(shown, 0);

    // Run to the end: the window is shown.
    TMPEGAnalyzeForm::AnalyseFiles(nullptr, {a});
    // A run to the end shows the window exactly once.
    EXPECT_EQ(shown, 1);
}

TEST_F(AnalyserTest, TheReportViewLoadsNothingButItsReport)
{
    // Both files hold the same HTML with a link and an image, so the picture is no image at all.
    const QString report = Dir() + QStringLiteral("report.html");
    const QString picture = Dir() + QStringLiteral("picture.png");
    for (const QString &name : {report, picture}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The link and image point at names next to the report, which the checks below show the
        // view does not load.
        f.write("<html><body><a href=\"other.html\">link</a><img src=\"picture.png\"></body></html>");
    }
    TReportBrowser browser;
    ASSERT_TRUE(browser.ShowReport(report));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("link")));
    // Only the shown report itself loads as HTML.
    EXPECT_FALSE(browser.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(report)).isNull());
    // A local image, even one next to the report, is not loaded.
    EXPECT_TRUE(browser.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isNull());
    // A remote address yields nothing either.
    EXPECT_TRUE(
        browser.loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("http://example.org/"))).isNull());
    // The view does not follow links itself.
    EXPECT_FALSE(browser.openLinks());
    // A missing report is refused.
    EXPECT_FALSE(browser.ShowReport(Dir() + QStringLiteral("missing.html")));
    EXPECT_EQ(browser.ReportFile(), report); // the page stays as it was
}
