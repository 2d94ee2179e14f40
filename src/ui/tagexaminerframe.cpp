/*
 * Shows one file's examined tag sections in a read-only tree: a plain-text header label sits above
 * a QTreeView bound to a TTagExaminerModel, and a local delegate paints the section rows. Rows
 * come in two ways. PopulateFromFile reads them on the calling thread, and SetSections takes rows
 * read elsewhere. Both replace the whole model, then span and expand every section row. The Copy
 * action (Ctrl+C inside the tree, or the tree's context menu) asks the model for the text of the
 * selected or current row and puts it on the clipboard.
 */
#include "tagexaminerframe.h"

#include "core/format.h"
#include "core/plixglobal.h"
#include "i18n/orsktranslationengine.h"
#include "i18n/texts.h"
#include "tagexaminermodel.h"
#include "tavlostyle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Section rows: the caption in bold and the row count on the header colour.
class TSectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // Field rows keep the default painting; only rows the model flags through IsSectionRole
        // get the custom look.
        if (!AIndex.data(TTagExaminerModel::IsSectionRole).toBool()) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        // A selected section keeps the palette's highlight colours, so selection stays visible; an
        // unselected one gets the tree header colour with white text.
        const bool selected = AOption.state & QStyle::State_Selected;
        // Saving and restoring the painter keeps the bold font and white pen from leaking into the
        // items painted after this one.
        APainter->save();
        APainter->fillRect(AOption.rect,
                           selected ? AOption.palette.color(QPalette::Highlight) : TTavloStyle::TreeHeaderColor());
        APainter->setPen(selected ? AOption.palette.color(QPalette::HighlightedText) : QColor(Qt::white));
        QFont bold = AOption.font;
        bold.setBold(true);
        // A 4-pixel inset on each side keeps the caption and the count off the row's edges.
        const QRect text = AOption.rect.adjusted(4, 0, -4, 0);
        // The caption goes through the same CellText as the field cells, so line breaks and
        // control characters in a caption show on one line.
        const QString caption = TTagExaminerModel::CellText(AIndex.data(Qt::DisplayRole).toString());
        APainter->setFont(bold);
        // The caption is elided to the full inset width, so a caption wider than the row ends in
        // an ellipsis instead of running past it.
        const QString shown = QFontMetrics(bold).elidedText(caption, Qt::ElideRight, text.width());
        APainter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        // The count is placed from the width actually drawn: a caption 120 px wide puts the count
        // at 4 + 120 + 6 = 130 px from the row's left edge.
        const int used = QFontMetrics(bold).horizontalAdvance(shown);
        APainter->setFont(AOption.font);
        // The count is the section's number of field rows, from ItemCountRole, put into the
        // translated SectionItems text.
        const QString count =
            Format(Text(TMiscText::SectionItems), {AIndex.data(TTagExaminerModel::ItemCountRole).toInt()});
        APainter->drawText(text.adjusted(used + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           count);
        APainter->restore();
    }
};

} // namespace

TTagExaminerFrame::TTagExaminerFrame(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TagExaminerFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FHeaderLabel = new QLabel(QStringLiteral("No file loaded"), this);
    FHeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
    FHeaderLabel->setTextFormat(Qt::PlainText);
    FHeaderLabel->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FHeaderLabel);

    FModel = new TTagExaminerModel(this);
    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("VST"));
    FTree->setModel(FModel);
    // The delegate is parented to the tree, so it is deleted together with the tree.
    FTree->setItemDelegate(new TSectionDelegate(FTree));
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setUniformRowHeights(true);
    FTree->setTextElideMode(Qt::ElideRight);
    FTree->setWordWrap(false);
    FTree->setAllColumnsShowFocus(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With CustomContextMenu the tree shows no menu of its own; the lambda at the end of the
    // constructor builds one on request.
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A thin line under each item separates the rows, since the model's alternating backgrounds
    // restart in every section.
    FTree->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #dde3ea; }"));
    FTree->header()->setStretchLastSection(true);
    // Each of the model's three columns starts at 250 px; the last one still stretches to the
    // view's remaining width.
    for (int i = 0; i < 3; ++i)
        FTree->header()->resizeSection(i, 250);
    layout->addWidget(FTree, 1);

    FCopyAction = new QAction(QStringLiteral("Copy"), this);
    FCopyAction->setObjectName(QStringLiteral("CopyAction"));
    FCopyAction->setIcon(TTavloStyle::Icon("edit-copy", QStyle::SP_FileDialogDetailedView));
    FCopyAction->setShortcut(QKeySequence::Copy);
    // WidgetWithChildrenShortcut makes Ctrl+C fire only while the tree has focus, so it does not
    // take Copy away from other widgets in the same window.
    FCopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FTree->addAction(FCopyAction);
    connect(FCopyAction, &QAction::triggered, this, &TTagExaminerFrame::CopyActionExecute);
    // Texts are translated by the frame's object name, and only when the global object and its
    // translation engine both exist.
    if (const TPlixGlobal *global = PlixGlobal(); global && global->TM())
        global->TM()->TranslateByName(this, objectName());
    // The menu is built afresh on each request and holds the shared FCopyAction, so the menu entry
    // and the shortcut run the same code.
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction(FCopyAction);
        menu.exec(FTree->viewport()->mapToGlobal(APos));
    });
}

void TTagExaminerFrame::PopulateFromFile(const QString &AFilename)
{
    SetSections(AFilename, TTagExaminer::Sections(AFilename));
}

void TTagExaminerFrame::SetSections(const QString &AFilename, const QList<TExaminerSection> &ASections)
{
    // FFilename and the header are set before the rows change, so Filename() already reports the
    // new file while the tree fills.
    FFilename = AFilename;
    FHeaderLabel->setText(QStringLiteral("  ") + AFilename);
    // Painting is held off while the model resets and every section is spanned and expanded, then
    // turned back on, so the tree repaints once instead of once per step.
    FTree->setUpdatesEnabled(false);
    FModel->SetSections(ASections);
    // Spans are set only after the model holds the new sections: one span per top-level row, that
    // is per section, so the delegate can paint the caption across all three columns.
    for (int i = 0; i < FModel->rowCount(); ++i)
        FTree->setFirstColumnSpanned(i, QModelIndex(), true);
    FTree->expandAll();
    FTree->setUpdatesEnabled(true);
}

void TTagExaminerFrame::Clear()
{
    // Only the rows are cleared; the header label and Filename() keep the last file's name.
    FModel->Clear();
}

void TTagExaminerFrame::SetHeaderVisible(bool AVisible)
{
    FHeaderLabel->setVisible(AVisible);
}

QString TTagExaminerFrame::CopyText() const
{
    // With single selection at most one row is selected. When none is, the current index is used,
    // and if that is invalid too the model returns an empty text.
    const QModelIndexList rows = FTree->selectionModel()->selectedRows();
    return FModel->ClipboardText(rows.isEmpty() ? FTree->currentIndex() : rows.first());
}

void TTagExaminerFrame::CopyActionExecute()
{
    const QString text = CopyText();
    // An empty text leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
