#pragma once
// "Join results": what a finished join produced, with a button that opens
// the result's folder.
#include "plixbaseform.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TPlixSummaryForm : public TPlixBaseForm
{
    Q_OBJECT
public:
    explicit TPlixSummaryForm(QWidget *AParent = nullptr);

    // Creates the window for a result and shows it modally.
    // ATagProblem: why the tags could not be written (shown in red), or empty.
    // AChapters: the line about chapters inside the file (written, or why
    // not), or empty when none were asked for. ACopiedFrames: the files were
    // joined without re-encoding.
    static void ShowSummary(QWidget *AOwner, const QString &AResultFilename, int ACount, bool APostAnalysed,
                            bool AAnalysisOK, bool ACueFile, const QString &ATagProblem = QString(),
                            const QString &AChapters = QString(), bool ACopiedFrames = false);
    void SetResultFilename(const QString &AResultFilename);
    void Populate(int ACount, bool APostAnalysed, bool AAnalysisOK, bool ACueFile,
                  const QString &ATagProblem = QString(), const QString &AChapters = QString(),
                  bool ACopiedFrames = false);
    // Opens the result's folder in the file manager.
    void OpenFolderButtonClick();

    QLabel *ResultLabel() const { return FResultLabel; }
    QLineEdit *ResultFileEdit() const { return FResultFileEdit; }
    QLabel *AnalysisLabel() const { return FAnalysisLabel; }
    QLabel *CueLabel() const { return FCueLabel; }
    QLabel *ChaptersLabel() const { return FChaptersLabel; }
    QLabel *TagsLabel() const { return FTagsLabel; }
    QString ResultFolder() const { return FResultFolder; }

private:
    QLabel *FResultLabel;
    QLineEdit *FResultFileEdit;
    QLabel *FAnalysisLabel;
    QLabel *FCueLabel;
    QLabel *FChaptersLabel;
    QLabel *FTagsLabel;
    QPushButton *FOpenFolderButton;
    QPushButton *FCloseButton;
    QString FResultFolder;
};
