#pragma once
// A small "Working..." window for long jobs that are not joins: a status line,
// the file at hand, a progress bar and Cancel.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TPathLabel;

class TSmallProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSmallProgressForm(QWidget *AOwner = nullptr);

    // Shows the file name line; AHideCancel hides "Cancel" and widens the bar.
    void ActivateFilename(bool AHideCancel);
    // A non-empty ACaption becomes the title; AMax = -1 hides the bar and
    // "Cancel"; AMax = 0 shows a busy bar; else the bar runs from 1 to AMax.
    void SetParams(int ACurrent, int AMax, const QString &AText, const QString &ACaption = QString());
    void SetFilename(const QString &AFilename);

    QLabel *StatusLabel() const { return FStatusLabel; }
    TPathLabel *FilenameLabel() const { return FFilenameLabel; }
    QProgressBar *ProgressBar() const { return FProgressBar; }
    QPushButton *CancelButton() const { return FCancelButton; }

signals:
    void CancelClicked();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void hideEvent(QHideEvent *AEvent) override;

public slots:
    void reject() override;

private:
    QLabel *FStatusLabel;
    TPathLabel *FFilenameLabel;
    QProgressBar *FProgressBar;
    QPushButton *FCancelButton;
    QProgressBar *FMarqueeBar;
    bool FCursorSet = false;
};
