#pragma once
// The main list control: a flat list whose selected rows can be moved as a
// block (buttons or dragging with the mouse), which takes files dropped from
// the file manager and reports them to its listener, sorts by a header click
// and shows a caption and description while it is empty.
#include <QTreeView>

class IDropListener;
class TMainListModel;

class TVexaDragVirtualStringTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TVexaDragVirtualStringTree(QWidget *AParent = nullptr);

    void SetListModel(TMainListModel *AModel);
    TMainListModel *ListModel() const { return FModel; }
    void SetListener(IDropListener *AListener) { FListener = AListener; }

    // Selected row numbers, ascending.
    QList<int> SelectedRows() const;
    // Index of the last selected row; -1 when none.
    int LastSelectedIndex() const;
    int FirstSelectedIndex() const;
    bool MoveSelectionUp();
    bool MoveSelectionDown();
    // Moves the selected rows as a block by ADelta places.
    bool MoveSelection(int ADelta);
    void SelectNone();
    void InvertSelection();
    void SelectRows(const QList<int> &ARows);

    bool DraggingAllowed() const { return FDraggingAllowed; }
    void SetDraggingAllowed(bool AValue) { FDraggingAllowed = AValue; }
    // Number of files of the last drop.
    int NumberOfInvolvedFiles() const { return FNumberOfInvolvedFiles; }
    // The row a drop landed on (-1: below the rows).
    int InsertNodeStart() const { return FInsertNodeStart; }

    // Texts shown in the middle of the empty list.
    void SetEmptyTexts(const QString &ACaption, const QString &ADescription);

    // The drop of a file list: what happens when files or folders are dropped
    // at AViewPos (view coordinates). Also used by tests.
    void DropFiles(const QStringList &AFiles, const QPoint &AViewPos);
    // Clicking a header section: sorts by it, or reverses the order when it is
    // the sorted one.
    void HeaderClicked(int ASection);

signals:
    // Rows were moved (buttons or dragging).
    void OnMoveItems();

protected:
    void dragEnterEvent(QDragEnterEvent *AEvent) override;
    void dragMoveEvent(QDragMoveEvent *AEvent) override;
    void dropEvent(QDropEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    // Follows the mouse with the selected block during an internal drag.
    void DragOverRow(int ARow);

    TMainListModel *FModel = nullptr;
    IDropListener *FListener = nullptr;
    bool FDraggingAllowed = true;
    int FNumberOfInvolvedFiles = 0;
    int FInsertNodeStart = -1;
    QString FEmptyCaption;
    QString FEmptyDescription;
    // Internal drag state.
    QPoint FPressPos;
    int FStartRow = -1;
    bool FPressedOnSelection = false;
    bool FDragging = false;
    bool FDragMoved = false;
    int FDragTop = -1;
    int FDragBottom = -1;
};
