#pragma once
// The common dialog of the program: a gradient header with the tool name (the
// window title) and an info line, the dialog's own controls, and a row of
// buttons at the bottom. Translated from the language file when created; its
// size is stored under its object name.
#include <QDialog>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TGradientPanel;

class TPlixBaseForm : public QDialog
{
    Q_OBJECT
public:
    // AName is the object name: the form of the language file and the settings
    // key of the window size.
    TPlixBaseForm(QWidget *AParent, const QString &AName);

    QLabel *ToolNameLabel() const { return FToolNameLabel; }
    QLabel *InfoLabel() const { return FInfoLabel; }

    // Places the window in the middle of AOwner (the screen when there is none).
    void CenterOn(const QWidget *AOwner);

protected:
    QVBoxLayout *Body() const { return FBody; }
    QHBoxLayout *Buttons() const { return FButtons; }
    // A named button, added to the bottom row from the left.
    QPushButton *AddButton(const QString &AName, bool ADefault = false);
    // A stretch, then "OK" (default, closes with OK) and "Cancel" (closes with Cancel).
    void AddOKCancelButtons(QPushButton *&AOK, QPushButton *&ACancel);
    // Call at the end of the derived constructor: translates the window, shows
    // the title in the header and applies the stored size.
    void FinishCreation();
    void done(int AResult) override;

private:
    TGradientPanel *FHeader = nullptr;
    QLabel *FToolNameLabel = nullptr;
    QLabel *FInfoLabel = nullptr;
    QVBoxLayout *FBody = nullptr;
    QHBoxLayout *FButtons = nullptr;
};
