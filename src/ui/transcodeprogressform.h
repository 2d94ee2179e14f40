#pragma once
// The join's progress window: the file being worked on with its progress and
// position, the overall progress, and Cancel and Minimize.
#include <QDialog>

struct JoinProgressView;
class QLabel;
class QProgressBar;
class QPushButton;
class TPathLabel;

class TTranscodeProgressForm : public QDialog
{
    Q_OBJECT
public:
    explicit TTranscodeProgressForm(QWidget *AParent = nullptr);

    // Shows what the join reports.
    void Apply(const JoinProgressView &AView);
    // Attaches the join's actions to the buttons; Minimize shows from then on.
    void AttachActions(QAction *ACancel, QAction *AMinimize);

    QLabel *CurrentLabel() const { return FLabel3; }
    TPathLabel *FileNameLabel() const { return FLabel5; }
    QProgressBar *FileBar() const { return FProgressBar2; }
    QLabel *PositionLabel() const { return FLabel4; }
    QLabel *OverallCaption() const { return FLabel1; }
    QProgressBar *OverallBar() const { return FProgressBar1; }
    QLabel *OverallLabel() const { return FLabel2; }
    QPushButton *CancelButton() const { return FCancelButton; }
    QPushButton *MinimizeButton() const { return FMinimizeButton; }

public slots:
    // Closing the window (Esc, the title bar) asks like Cancel does; the window
    // goes only when the join is stopped or done.
    void reject() override;

private:
    QLabel *FLabel3;
    TPathLabel *FLabel5;
    QProgressBar *FProgressBar2;
    QLabel *FLabel4;
    QLabel *FLabel1;
    QProgressBar *FProgressBar1;
    QLabel *FLabel2;
    QPushButton *FMinimizeButton;
    QPushButton *FCancelButton;
    QAction *FCancelAction = nullptr;
};
