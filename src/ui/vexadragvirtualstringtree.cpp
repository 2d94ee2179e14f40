/*
 * A flat QTreeView list over TMainListModel that moves its selected rows as a block, takes local
 * files dragged in from other applications and hands them to an IDropListener, sorts on header
 * clicks and paints caption and description texts when it has no rows. Rows are moved through the
 * model's MoveRows, either by MoveSelection or by mouse dragging, which runs from mousePressEvent
 * through mouseMoveEvent and DragOverRow to mouseReleaseEvent and shares the F-drag fields.
 * OnMoveItems fires after a button move succeeds, or once at the release of a drag that moved
 * something. Moving, sorting, inverting and SelectRows need SetListModel first, and drops are
 * accepted only after SetListener.
 */
#include "vexadragvirtualstringtree.h"

#include "idroplistener.h"
#include "mainlistmodel.h"
#include "selectedrows.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

namespace {

// Collects the local file paths from a drag's URLs and skips URLs that are not local files; a null
// or URL-less payload gives an empty list, which every drop handler treats as nothing to accept.
QStringList localFiles(const QMimeData *AData)
{
    QStringList out;
    if (!AData || !AData->hasUrls())
        return out;
    for (const QUrl &url : AData->urls())
        if (url.isLocalFile())
            out << url.toLocalFile();
    return out;
}

// A narrow Filename column cuts the folders off, not the file's name; the
// other columns cut their ends off. The whole path is in the tool tip.
class TElideDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        AOption->textElideMode = AIndex.column() == TMainListModel::colFilename ? Qt::ElideLeft : Qt::ElideRight;
    }
};

} // namespace

TVexaDragVirtualStringTree::TVexaDragVirtualStringTree(QWidget *AParent) : QTreeView(AParent)
{
    // Flat list: there is no root decoration or expanding, and uniform row heights spare the view
    // from measuring each row.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemDelegate(new TElideDelegate(this));
    // Several rows may be selected at once, always as whole rows, and cells are never edited.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drops are accepted, but the view starts no Qt drags of its own: rows are moved by the mouse
    // handlers below, not by QDrag, so no drop indicator is drawn.
    setAcceptDrops(true);
    setDragEnabled(false);
    setDropIndicatorShown(false);
    // Qt's own header sorting stays off; HeaderClicked sorts through the model instead.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    // Section -1 shows no sort arrow until the first click.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TVexaDragVirtualStringTree::HeaderClicked);
}

void TVexaDragVirtualStringTree::SetListModel(TMainListModel *AModel)
{
    // FModel keeps the derived type for MoveRows, SortColumn and sort; setModel also gives the
    // view its selection model.
    FModel = AModel;
    setModel(AModel);
}

QList<int> TVexaDragVirtualStringTree::SelectedRows() const
{
    return SelectedRowNumbers(*this);
}

int TVexaDragVirtualStringTree::LastSelectedIndex() const
{
    const QList<int> rows = SelectedRows();
    // SelectedRows is ascending, so its last entry is the bottom selected row.
    return rows.isEmpty() ? -1 : rows.constLast();
}

int TVexaDragVirtualStringTree::FirstSelectedIndex() const
{
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst();
}

bool TVexaDragVirtualStringTree::MoveSelection(int ADelta)
{
    if (!FModel)
        return false;
    // OnMoveItems fires only when the model reports that the move took place; without a model
    // nothing moves.
    const bool moved = FModel->MoveRows(SelectedRows(), ADelta);
    if (moved)
        emit OnMoveItems();
    return moved;
}

bool TVexaDragVirtualStringTree::MoveSelectionUp()
{
    return MoveSelection(-1);
}

bool TVexaDragVirtualStringTree::MoveSelectionDown()
{
    return MoveSelection(1);
}

void TVexaDragVirtualStringTree::SelectNone()
{
    if (selectionModel())
        selectionModel()->clearSelection();
}

void TVexaDragVirtualStringTree::InvertSelection()
{
    if (!FModel)
        return;
    // One range covers every row and column and is toggled row by row, so selected rows become
    // unselected and all others become selected.
    QItemSelection all(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, TMainListModel::colCount - 1));
    selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TVexaDragVirtualStringTree::SelectRows(const QList<int> &ARows)
{
    if (!FModel)
        return;
    QItemSelection selection;
    // Row numbers outside the model are dropped silently; ClearAndSelect replaces the old
    // selection, so an empty or all-invalid list clears it.
    for (int row : ARows)
        if (row >= 0 && row < FModel->rowCount())
            selection.select(FModel->index(row, 0), FModel->index(row, TMainListModel::colCount - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TVexaDragVirtualStringTree::SetEmptyTexts(const QString &ACaption, const QString &ADescription)
{
    FEmptyCaption = ACaption;
    FEmptyDescription = ADescription;
    // Repaints so that paintEvent shows the new texts while the list is empty.
    viewport()->update();
}

void TVexaDragVirtualStringTree::HeaderClicked(int ASection)
{
    if (!FModel || ASection < 0)
        return;
    Qt::SortOrder order = Qt::AscendingOrder;
    // The order reverses only when the clicked section is both the model's sort column and the
    // header's arrow section; any other click starts ascending. Clicking column 2 three times
    // gives ascending, descending, then ascending again.
    if (FModel->SortColumn() == ASection && header()->sortIndicatorSection() == ASection)
        order = header()->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    header()->setSortIndicator(ASection, order);
    FModel->sort(ASection, order);
    viewport()->update();
}

// --- drops from outside ---------------------------------------------------------

void TVexaDragVirtualStringTree::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // Only drags from outside the application (no source widget) that carry at least one local
    // file are accepted, and only once a listener is set.
    if (FListener && AEvent->source() == nullptr && !localFiles(AEvent->mimeData()).isEmpty())
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TVexaDragVirtualStringTree::dragMoveEvent(QDragMoveEvent *AEvent)
{
    if (FListener && AEvent->source() == nullptr && !localFiles(AEvent->mimeData()).isEmpty()) {
        // Reports the row under the cursor to the listener; it is -1 over the empty space below
        // the rows.
        FListener->DisplayDropIndexDebug(indexAt(AEvent->position().toPoint()).row());
        AEvent->acceptProposedAction();
    } else {
        AEvent->ignore();
    }
}

void TVexaDragVirtualStringTree::dropEvent(QDropEvent *AEvent)
{
    const QStringList files = localFiles(AEvent->mimeData());
    // Same test as on entering; a drop that fails it changes nothing.
    if (!FListener || AEvent->source() != nullptr || files.isEmpty()) {
        AEvent->ignore();
        return;
    }
    AEvent->acceptProposedAction();
    DropFiles(files, AEvent->position().toPoint());
}

void TVexaDragVirtualStringTree::DropFiles(const QStringList &AFiles, const QPoint &AViewPos)
{
    if (!FListener || AFiles.isEmpty())
        return;
    // A drop of exactly one file with a gif suffix, in any letter case, is ignored before anything
    // is recorded; a gif among several files goes through.
    if (AFiles.size() == 1 &&
        QFileInfo(AFiles.constFirst()).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0)
        return;
    FNumberOfInvolvedFiles = static_cast<int>(AFiles.size());
    const QModelIndex target = indexAt(AViewPos);
    // The target row, or -1 for empty space; InsertNodeStart reports it afterwards.
    FInsertNodeStart = target.isValid() ? target.row() : -1;
    if (target.isValid()) {
        // Over a row, the files are inserted at consecutive positions starting there: three files
        // dropped on row 4 go to rows 4, 5 and 6.
        FListener->OnFileDroppedStart(true, target.row());
        for (int i = 0; i < AFiles.size(); ++i)
            FListener->OnFileDroppedInsert(AFiles.at(i), target.row() + i);
    } else {
        // Below the rows, each file is appended in the order of the drop.
        FListener->OnFileDroppedStart(false, -1);
        for (const QString &file : AFiles)
            FListener->OnFileDroppedAdd(file);
    }
    FListener->OnFileDroppedDone(FNumberOfInvolvedFiles);
}

// --- moving rows with the mouse --------------------------------------------------

void TVexaDragVirtualStringTree::mousePressEvent(QMouseEvent *AEvent)
{
    // Drag state is reset on each press; FPressPos and FStartRow are the references for the drag
    // distance and for the shift applied while dragging.
    FDragging = false;
    FDragMoved = false;
    FPressPos = AEvent->position().toPoint();
    const QModelIndex hit = indexAt(FPressPos);
    FStartRow = hit.isValid() ? hit.row() : -1;
    // A plain left press on an already selected row, with dragging allowed, is a drag candidate
    // that bypasses the base class.
    FPressedOnSelection = FDraggingAllowed && AEvent->button() == Qt::LeftButton && hit.isValid() &&
                          AEvent->modifiers() == Qt::NoModifier && selectionModel()->isSelected(hit);
    if (FPressedOnSelection) {
        // Keep the selection: it may be dragged as a block. A plain click
        // selects the row alone when the button is released.
        selectionModel()->setCurrentIndex(hit, QItemSelectionModel::NoUpdate);
        return;
    }
    // Any other press goes through normal selection first; the flag is then set again without the
    // selection test, so a plain left press on any row can still start a drag of the resulting
    // selection.
    QTreeView::mousePressEvent(AEvent);
    FPressedOnSelection = FDraggingAllowed && AEvent->button() == Qt::LeftButton && hit.isValid() &&
                          AEvent->modifiers() == Qt::NoModifier;
}

void TVexaDragVirtualStringTree::mouseMoveEvent(QMouseEvent *AEvent)
{
    // With no drag candidate, or with the left button up, the base class handles the move.
    if (!FPressedOnSelection || !(AEvent->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(AEvent);
        return;
    }
    const QPoint pos = AEvent->position().toPoint();
    if (!FDragging) {
        // Nothing happens until the mouse has moved the platform's drag distance, measured as a
        // Manhattan length, from the press point.
        if ((pos - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        const QList<int> rows = SelectedRows();
        if (rows.isEmpty())
            return;
        FDragging = true;
        // The block's first and last rows at the start of the drag; DragOverRow shifts these
        // originals, so the block's limits stay fixed for the whole drag.
        FDragTop = rows.constFirst();
        FDragBottom = rows.constLast();
    }
    const QModelIndex over = indexAt(pos);
    if (over.isValid())
        DragOverRow(over.row());
}

void TVexaDragVirtualStringTree::DragOverRow(int ARow)
{
    if (FListener)
        FListener->DisplayDropIndexDebug(ARow);
    if (!FModel)
        return;
    // The shift is measured from the press row: a block of rows 3 to 5 pressed at row 4 with the
    // mouse over row 6 gives shift 2, top 5 and bottom 7, and bottom 7 must not exceed rowCount -
    // 1.
    const int shift = ARow - FStartRow;
    const int top = FDragTop + shift;
    if (top < 0 || FDragBottom + shift > FModel->rowCount() - 1)
        return;
    // The block moves by the difference between the wanted top and its current top, and stays put
    // when it is already there; FDragMoved records that a move took effect.
    const int current = FirstSelectedIndex();
    if (current < 0 || top == current)
        return;
    if (FModel->MoveRows(SelectedRows(), top - current))
        FDragMoved = true;
}

void TVexaDragVirtualStringTree::mouseReleaseEvent(QMouseEvent *AEvent)
{
    // Copies are taken before the reset so that the next press starts from a clean state,
    // whichever branch returns.
    const bool wasDragging = FDragging;
    const bool pressedOnSelection = FPressedOnSelection;
    FDragging = false;
    FPressedOnSelection = false;
    // A drag ends here with one OnMoveItems for the whole drag, if anything moved, and the base
    // class never sees this release.
    if (wasDragging) {
        if (FDragMoved) {
            emit OnMoveItems();
            if (FListener)
                FListener->PendingRepaint();
        }
        FDragMoved = false;
        viewport()->update();
        return;
    }
    // A click on a selected row without dragging: releasing on the same row selects that row
    // alone, the selection that mousePressEvent held back.
    if (pressedOnSelection && AEvent->button() == Qt::LeftButton) {
        const QModelIndex hit = indexAt(AEvent->position().toPoint());
        if (hit.isValid() && hit.row() == FStartRow)
            SelectRows({hit.row()});
    }
    QTreeView::mouseReleaseEvent(AEvent);
}

void TVexaDragVirtualStringTree::paintEvent(QPaintEvent *AEvent)
{
    // The rows are drawn first; the empty texts are painted only when there is no model or it has
    // zero rows.
    QTreeView::paintEvent(AEvent);
    if (FModel && FModel->rowCount() > 0)
        return;
    QPainter painter(viewport());
    // 24 pixels of margin on each side.
    const QRect area = viewport()->rect().adjusted(24, 0, -24, 0);
    QFont captionFont = font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.5);
    captionFont.setBold(true);
    const QFontMetrics captionMetrics(captionFont);
    const QRect descBounds = fontMetrics().boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, FEmptyDescription);
    // Caption height, an 8-pixel gap and the wrapped description height, centred vertically: a
    // caption of 30 and a description of 40 give a total of 78, so the caption starts 39 pixels
    // above the centre.
    const int total = captionMetrics.height() + 8 + descBounds.height();
    int y = area.center().y() - total / 2;
    // The caption is a shade darker than the disabled text colour that the description uses.
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText).darker(130));
    painter.setFont(captionFont);
    painter.drawText(QRect(area.left(), y, area.width(), captionMetrics.height()), Qt::AlignHCenter, FEmptyCaption);
    y += captionMetrics.height() + 8;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(area.left(), y, area.width(), descBounds.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                     FEmptyDescription);
}
