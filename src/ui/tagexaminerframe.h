#pragma once
// Every tag and every field of one file in a tree: a header bar with the file
// name, then the sections of the file's rows (file information first, then
// one per tag), all expanded. "Copy" (Ctrl+C) puts the selected row's text on
// the clipboard.
#include "audiofile/tagexaminer.h"

#include <QWidget>

class QAction;
class QLabel;
class QTreeView;
class TTagExaminerModel;

class TTagExaminerFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TTagExaminerFrame(QWidget *AParent = nullptr);

    // Loads the file and fills the tree (on the calling thread).
    void PopulateFromFile(const QString &AFilename);
    // Fills the tree with rows loaded elsewhere.
    void SetSections(const QString &AFilename, const QList<TExaminerSection> &ASections);
    void Clear();
    QString Filename() const { return FFilename; }

    void SetHeaderVisible(bool AVisible);
    QTreeView *Tree() const { return FTree; }
    TTagExaminerModel *Model() const { return FModel; }
    QAction *CopyAction() const { return FCopyAction; }
    // The text "Copy" gives for the current row.
    QString CopyText() const;

private:
    void CopyActionExecute();

    QString FFilename;
    QLabel *FHeaderLabel = nullptr;
    QTreeView *FTree = nullptr;
    TTagExaminerModel *FModel = nullptr;
    QAction *FCopyAction = nullptr;
};
