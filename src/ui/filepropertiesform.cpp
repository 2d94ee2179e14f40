/*
 * Shows a modal window of a file's properties with three tabs: an overview of file times,
 * attributes, audio values and a strip of tag badges; the detailed tag examiner; and the attached
 * pictures. DisplayProperties builds the form and calls Populate, which clears the pages and
 * starts a TFilePropertiesJob whose callback fills one page per stage (overview, sections,
 * pictures) and shows any error in a box. The pictures tab is a list model drawn by a delegate as
 * a thumbnail plus text lines. Its view, edit and delete actions are enabled by the selection and
 * act on the list model.
 */
#include "filepropertiesform.h"

#include "apiceditform.h"
#include "audiofile/tagexaminer.h"
#include "core/format.h"
#include "core/plixglobal.h"
#include "core/plixsession.h"
#include "filepropertiesjob.h"
#include "i18n/texts.h"
#include "picturelistmodel.h"
#include "plixdialogs.h"
#include "selectedrows.h"
#include "tagexaminerframe.h"
#include "tavlostyle.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The badges of the tag strip, in the order and places of TContainedTags.
struct TBadge {
    // Label is drawn inside the badge, Name goes into the strip's tooltip, Colour fills the badge.
    const char *Label;
    const char *Name;
    QRgb Colour;
};
// The order must match the array in Present, since the index of a badge is the kind passed to it.
constexpr TBadge kBadges[] = {
    {"ID3v2", "ID3v2", 0x2F6DB5},       {"ID3v1", "ID3v1", 0x5B8BC4},    {"Vorbis", "Vorbis comments", 0x2E8B57},
    {"APEv2", "APEv2", 0x8E5AA8},       {"Lyr3", "Lyrics3v2", 0xA0642A}, {"WMA", "ASF/WMA", 0xB03A48},
    {"M4A", "M4A/QuickTime", 0x3A8C8C}, {"WAV", "WAVE/RIFF", 0x6B6B6B},
};
// Each badge is 36 pixels wide in a 38-pixel slot, leaving a 2-pixel gap; eight slots make a strip
// 304 pixels wide.
constexpr int kBadgeWidth = 36;
constexpr int kBadgeSlot = 38;
constexpr int kBadgeHeight = 16;

// AKind must lie in 0..7; the array is built in the order of kBadges, so kind 3 reads APEv2.
bool Present(const TContainedTags &ATags, int AKind)
{
    const bool present[] = {ATags.ID3v2, ATags.ID3v1, ATags.VorbisComments, ATags.APEv2, ATags.Lyrics3v2, ATags.WMA,
                            ATags.M4A,   ATags.WAV};
    return present[AKind];
}

// The pictures: the thumbnail 3 pixels in; the description (bold), the type
// name, width and height on lines of their own, each cut to the cell.
class TPictureDelegate : public QStyledItemDelegate
{
public:
    // Holds a reference to the type list, which must outlive the delegate; the form passes its own
    // member.
    TPictureDelegate(const TPictureTypeList &ATypes, QObject *AParent) : QStyledItemDelegate(AParent), FTypes(ATypes) {}

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // Text, icon and decoration are cleared so the style draws only the background and
        // selection; the cell's content is painted below.
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        option.text.clear();
        option.icon = QIcon();
        option.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);

        // Assumes the view's model is a TPictureListModel.
        const auto *model = static_cast<const TPictureListModel *>(AIndex.model());
        const TPictureRow &row = model->Row(AIndex.row());
        APainter->save();
        // The clip keeps the thumbnail and long text inside the cell.
        APainter->setClipRect(option.rect);
        if (AIndex.column() == TPictureListModel::colImage) {
            // The thumbnail's logical size is capped at kSide square; the source rectangle is
            // scaled by the pixel ratio, so at ratio 2 a 100x80 target reads 200x160 image pixels.
            const QSizeF size = row.Thumbnail.deviceIndependentSize();
            const QRectF target(option.rect.topLeft() + QPointF(3, 3),
                                size.boundedTo(QSizeF(TPictureThumbnail::kSide, TPictureThumbnail::kSide)));
            APainter->setRenderHint(QPainter::SmoothPixmapTransform);
            APainter->drawImage(target, row.Thumbnail,
                                QRectF(QPointF(0, 0), target.size() * row.Thumbnail.devicePixelRatio()));
        } else {
            const bool selected = option.state & QStyle::State_Selected;
            // The text colour follows the selection so it stays readable on the highlight.
            APainter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText));
            const QString description =
                row.Description.isEmpty() ? Text(TMiscText::NoPictureDescription) : row.Description;
            const QStringList lines{description, FTypes.GetFieldByID(row.PictureType),
                                    Format(Text(TMiscText::PictureWidth), {row.Width}),
                                    Format(Text(TMiscText::PictureHeight), {row.Height})};
            QFont font = option.font;
            // Lines start 6 pixels down; the bold description is followed by a 4-pixel gap, the
            // other lines by 2.
            int top = option.rect.top() + 6;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                font.setBold(i == 0);
                APainter->setFont(font);
                const QFontMetrics metrics(font);
                // Each line is 6 pixels in from both sides, hence the width minus 12.
                const QRect line(option.rect.left() + 6, top, option.rect.width() - 12, metrics.height());
                // One line each: breaks and control characters of a tag's text are not laid out.
                QString text = lines.at(i);
                // Control characters such as line feeds and tabs become spaces so a tag's text
                // stays on its one line.
                for (QChar &c : text)
                    if (c.category() == QChar::Other_Control)
                        c = QLatin1Char(' ');
                APainter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                   metrics.elidedText(text, Qt::ElideRight, line.width()));
                top += metrics.height() + (i == 0 ? 4 : 2);
            }
        }
        APainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &AIndex) const override
    {
        // The image column is as wide as a row is high, giving a square cell; the text columns ask
        // for 200 pixels.
        return {AIndex.column() == TPictureListModel::colImage ? TPictureListModel::kRowHeight : 200,
                TPictureListModel::kRowHeight};
    }

private:
    const TPictureTypeList &FTypes;
};

// Compares the upper-cased suffix, so "song.m4a" and "SONG.M4B" both count.
bool IsMP4Name(const QString &AFilename)
{
    const QString ext = QFileInfo(AFilename).suffix().toUpper();
    return ext == QLatin1String("M4A") || ext == QLatin1String("M4P") || ext == QLatin1String("MP4") ||
           ext == QLatin1String("M4B");
}

// The locale's long time format without the time zone.
QString LongTimeFormat(const QLocale &ALocale)
{
    // Unquoted 't' characters, the time zone, are dropped and quoted text is kept: "HH:mm:ss t"
    // becomes "HH:mm:ss " and trimmed "HH:mm:ss".
    const QString format = ALocale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

TFilePropertiesForm::TFilePropertiesForm(QWidget *AParent)
    : TPlixBaseForm(AParent, QStringLiteral("FilePropertiesForm"))
{
    // The tab order matters: DisplayProperties opens index 2 for pictures and 0 for the overview.
    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl1"));
    FPageControl->addTab(CreateOverviewPage(), QStringLiteral("Overview"));
    auto *detailPage = new QWidget(FPageControl);
    detailPage->setObjectName(QStringLiteral("AudioAndTagTabSheet"));
    auto *detailLayout = new QVBoxLayout(detailPage);
    detailLayout->setContentsMargins(6, 6, 6, 6);
    FTagExaminer = new TTagExaminerFrame(detailPage);
    FTagExaminer->SetHeaderVisible(false);
    detailLayout->addWidget(FTagExaminer);
    FPageControl->addTab(detailPage, QStringLiteral("Detailed File && Tag Information"));
    FPageControl->addTab(CreatePicturesPage(), QStringLiteral("Attached Pictures"));
    Body()->addWidget(FPageControl, 1);

    Buttons()->addStretch(1);
    QPushButton *ok = AddButton(QStringLiteral("OKButton"), true);
    // OK is the only button and just closes the window.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(712, 616);
    FinishCreation();
}

TFilePropertiesForm::~TFilePropertiesForm() = default;

QWidget *TFilePropertiesForm::CreateOverviewPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("OverviewTabSheet"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The lambdas share this row counter by reference: caption never advances it, value places its
    // label and moves on, edit places the edit in column 1 and leaves the row for the caller to
    // finish.
    int row = 0;
    const auto caption = [&](const char *AName) {
        auto *l = new QLabel(page);
        l->setObjectName(QString::fromLatin1(AName));
        grid->addWidget(l, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    const auto value = [&](const char *ACaption, const char *AName) {
        caption(ACaption);
        auto *l = new QLabel(page);
        l->setObjectName(QString::fromLatin1(AName));
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(l, row++, 1, 1, 2);
        return l;
    };
    const auto edit = [&](const char *ACaption, const char *AName) {
        caption(ACaption);
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        grid->addWidget(e, row, 1);
        return e;
    };
    // The explore button takes column 2 of this row before the row is advanced.
    FPathEdit = edit("FilePathLabel", "PathEdit");
    auto *explore = new QPushButton(page);
    explore->setObjectName(QStringLiteral("ExploreButton"));
    explore->setIcon(TTavloStyle::Icon("folder-open", QStyle::SP_DirOpenIcon));
    // Nothing happens while no file has been populated and the path is empty.
    connect(explore, &QPushButton::clicked, this, [this] {
        if (!FPathEdit->text().isEmpty())
            TPlixGlobal::ExploreFolder(FPathEdit->text());
    });
    grid->addWidget(explore, row++, 2);
    FFilenameEdit = edit("FileNameLabel", "FilenameEdit");
    grid->addWidget(FFilenameEdit, row++, 1, 1, 2);
    // A 6-pixel spacer row separates the groups of values.
    grid->addItem(new QSpacerItem(0, 6), row++, 0);
    value("CreatedCaptionLabel", "CreatedLabel");
    value("ModifiedCaptionLabel", "ModifiedLabel");
    value("AccessedCaptionLabel", "AccessedLabel");
    auto *attributes = new QHBoxLayout;
    FReadOnlyCheckBox = new QCheckBox(page);
    FReadOnlyCheckBox->setObjectName(QStringLiteral("ReadOnlyCheckBox"));
    FHiddenCheckBox = new QCheckBox(page);
    FHiddenCheckBox->setObjectName(QStringLiteral("HiddenCheckBox"));
    // Display only: the window changes nothing about the file.
    FReadOnlyCheckBox->setEnabled(false);
    FHiddenCheckBox->setEnabled(false);
    attributes->addWidget(FReadOnlyCheckBox);
    attributes->addSpacing(16);
    attributes->addWidget(FHiddenCheckBox);
    attributes->addStretch(1);
    grid->addLayout(attributes, row++, 1, 1, 2);
    grid->addItem(new QSpacerItem(0, 6), row++, 0);
    value("SongLengthCaptionLabel", "SongLengthLabel");
    value("BitrateCaptionLabel", "BitrateLabel");
    value("FrequencyCaptionLabel", "FrequencyLabel");
    value("FileSizeCaptionLabel", "FileSizeLabel");
    value("VBRCaptionLabel", "VBRLabel");
    value("FormatCaptionLabel", "FormatLabel");
    caption("TagsCaptionLabel");
    FTagsImage = new QLabel(page);
    FTagsImage->setObjectName(QStringLiteral("TagsImage"));
    // The strip spans both value columns and stays left-aligned at its own width.
    grid->addWidget(FTagsImage, row++, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    value("TrackGainCaptionLabel", "TrackGainLabel");
    value("AlbumGainCaptionLabel", "AlbumGainLabel");
    grid->setColumnStretch(1, 1);
    // The stretch row below the last value keeps the rows at the top.
    grid->setRowStretch(row, 1);
    return page;
}

QWidget *TFilePropertiesForm::CreatePicturesPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    FPictureToolBar = new QToolBar(page);
    FPictureToolBar->setObjectName(QStringLiteral("PictureToolBar"));
    FPictureToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(FPictureToolBar);

    FPictures = new TPictureListModel(this);
    FPictureList = new QTreeView(page);
    // Rows are selected whole and several may be selected; cells are not editable in place.
    FPictureList->setObjectName(QStringLiteral("VSTAPIC"));
    FPictureList->setModel(FPictures);
    FPictureList->setRootIsDecorated(false);
    FPictureList->setUniformRowHeights(true);
    FPictureList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FPictureList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FPictureList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPictureList->setItemDelegate(new TPictureDelegate(FPictureTypeList, FPictureList));
    FPictureList->header()->setStretchLastSection(true);
    // The image column is set as wide as a row is high, matching the delegate's square cell.
    FPictureList->header()->resizeSection(TPictureListModel::colImage, TPictureListModel::kRowHeight);
    layout->addWidget(FPictureList, 1);

    FPictureStaticLabel = new QLabel(page);
    FPictureStaticLabel->setObjectName(QStringLiteral("PictureStaticLabel"));
    FPictureStaticLabel->setAlignment(Qt::AlignCenter);
    FPictureStaticLabel->setTextFormat(Qt::PlainText);
    FPictureStaticLabel->setWordWrap(true);
    // Hidden until ShowPictureMessage puts it in place of the toolbar and the list.
    FPictureStaticLabel->hide();
    layout->addWidget(FPictureStaticLabel, 1);

    const auto action = [this](const char *AName, const char *AIcon, QStyle::StandardPixmap AFallback) {
        auto *a = new QAction(this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setIcon(TTavloStyle::Icon(AIcon, AFallback));
        // With this context, F2 and Delete act only while focus is in the picture list, the widget
        // the actions are added to.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    FViewOriginalAction = action("ViewOriginalAction", "image-x-generic", QStyle::SP_FileDialogContentsView);
    FEditPictureAction = action("EditPictureAction", "document-edit", QStyle::SP_FileDialogDetailedView);
    FEditPictureAction->setShortcut(Qt::Key_F2);
    FDeletePicturesAction = action("DeletePicturesAction", "edit-delete", QStyle::SP_TrashIcon);
    FDeletePicturesAction->setShortcut(QKeySequence::Delete);
    connect(FViewOriginalAction, &QAction::triggered, this, &TFilePropertiesForm::ViewOriginalActionExecute);
    connect(FEditPictureAction, &QAction::triggered, this, &TFilePropertiesForm::EditPictureActionExecute);
    connect(FDeletePicturesAction, &QAction::triggered, this, &TFilePropertiesForm::DeletePicturesActionExecute);
    // The toolbar and the context menu offer "View Original"; editing and
    // deleting are reached by a double-click, F2 and Delete.
    FPictureToolBar->addAction(FViewOriginalAction);
    FPictureList->addAction(FViewOriginalAction);
    FPictureList->addAction(FEditPictureAction);
    FPictureList->addAction(FDeletePicturesAction);
    // With a custom menu the list's actions are not shown automatically, so the menu built below
    // offers View Original only.
    FPictureList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPictureList, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction(FViewOriginalAction);
        menu.exec(FPictureList->viewport()->mapToGlobal(APos));
    });
    connect(FPictureList, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click respects the enabled state, so it does nothing with no selection.
        if (FEditPictureAction->isEnabled())
            EditPictureActionExecute();
    });
    // Selection changes and model resets re-evaluate the actions; the call below starts them
    // disabled.
    connect(FPictureList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFilePropertiesForm::UpdatePictureActions);
    connect(FPictures, &QAbstractItemModel::modelReset, this, &TFilePropertiesForm::UpdatePictureActions);
    UpdatePictureActions();
    return page;
}

QString TFilePropertiesForm::PictureFolder() const
{
    // Empty before Populate has created a job.
    return FJob ? FJob->PictureFolder() : QString();
}

QLabel *TFilePropertiesForm::Value(const char *AName) const
{
    // Finds the value labels of CreateOverviewPage by object name; a name not created there gives
    // nullptr.
    return findChild<QLabel *>(QString::fromLatin1(AName));
}

void TFilePropertiesForm::DisplayProperties(QWidget *AOwner, const QString &AFilename, bool APicMode)
{
    // The form lives on the stack; FJob, a member, goes with it when the window closes.
    TFilePropertiesForm form(AOwner);
    form.Populate(AFilename);
    form.FPageControl->setCurrentIndex(APicMode ? 2 : 0);
    form.CenterOn(AOwner);
    TPlixDialogs::Exec(&form);
}

void TFilePropertiesForm::Populate(const QString &AFilename)
{
    FFilename = AFilename;
    // Clearing before the new job starts keeps the previous file's data off the pages.
    FPopulated = false;
    FTagExaminer->Clear();
    FPictures->SetRows({});
    const QFileInfo info(AFilename);
    // The path is shown with a trailing separator, in the platform's style.
    FPathEdit->setText(QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/')));
    FFilenameEdit->setText(info.fileName());
    const TPlixSession *session = PlixGlobal() ? PlixGlobal()->Session() : nullptr;
    // Without a global session the job gets false.
    const bool useAPE2 = session && session->UseAPE2AndID3v1();
    // Assigning destroys any earlier job; the callback runs once per stage with that stage's part
    // of the result.
    FJob = std::make_unique<TFilePropertiesJob>(
        this, AFilename, useAPE2, devicePixelRatioF(),
        [this](TFilePropertiesJob::TStage AStage, const TFilePropertiesResult &AResult) {
            switch (AStage) {
            case TFilePropertiesJob::TStage::fsOverview:
                ShowOverview(AResult);
                break;
            case TFilePropertiesJob::TStage::fsSections:
                FTagExaminer->SetSections(FFilename, AResult.Sections);
                break;
            case TFilePropertiesJob::TStage::fsPictures:
                ShowPictures(AResult);
                break;
            }
            // An error at any stage marks the form populated and is shown once for that stage.
            if (!AResult.Error.isEmpty()) {
                FPopulated = true;
                TPlixDialogs::ShowError(this, AResult.Error);
            }
        });
}

void TFilePropertiesForm::ShowOverview(const TFilePropertiesResult &AResult)
{
    const TFileOverview &o = AResult.Overview;
    // For a missing file the pictures tab shows the message and the overview labels stay empty.
    if (!o.Exists) {
        ShowPictureMessage(Text(TMiscText::FileMissing));
        FPopulated = true;
        return;
    }
    // With an error the callback shows it; the labels are left blank.
    if (!AResult.Error.isEmpty())
        return;
    Value("CreatedLabel")->setText(FileTimeText(o.Created));
    Value("ModifiedLabel")->setText(FileTimeText(o.Modified));
    Value("AccessedLabel")->setText(FileTimeText(o.Accessed));
    FReadOnlyCheckBox->setChecked(o.ReadOnly);
    FHiddenCheckBox->setChecked(o.Hidden);
    Value("SongLengthLabel")->setText(TTagExaminer::DurationText(o.Duration));
    Value("BitrateLabel")->setText(Format(QStringLiteral("%d kbps"), {o.Bitrate}));
    Value("FrequencyLabel")->setText(Format(QStringLiteral("%d Hz"), {o.SampleRate}));
    Value("FileSizeLabel")->setText(TTagExaminer::FileSizeText(o.FileSize));
    Value("VBRLabel")->setText(Text(o.IsVBR ? TMiscText::Yes : TMiscText::No));
    Value("FormatLabel")->setText(o.Version);
    // The strip is drawn at the window's pixel ratio so the badges stay sharp.
    FTagsImage->setPixmap(TagStrip(o.Tags, devicePixelRatioF()));
    QStringList names;
    // The tooltip names the present tags in strip order, e.g. ID3v2 and APEv2 give "ID3v2, APEv2";
    // the accessible name repeats it.
    for (int kind = 0; kind < int(std::size(kBadges)); ++kind)
        if (Present(o.Tags, kind))
            names << QString::fromLatin1(kBadges[kind].Name);
    FTagsImage->setToolTip(names.join(QStringLiteral(", ")));
    FTagsImage->setAccessibleName(FTagsImage->toolTip());
    Value("TrackGainLabel")->setText(Format(QStringLiteral("%g dB"), {o.TrackGain}));
    Value("AlbumGainLabel")->setText(Format(QStringLiteral("%g dB"), {o.AlbumGain}));
}

void TFilePropertiesForm::ShowPictures(const TFilePropertiesResult &AResult)
{
    // Set before the switch so every picture outcome, the messages included, marks the form
    // populated.
    FPopulated = true;
    switch (AResult.PictureSource) {
    case TTagExaminer::TPictureSource::psFileMissing:
        ShowPictureMessage(Text(TMiscText::FileMissing));
        return;
    case TTagExaminer::TPictureSource::psNoPictureType:
        ShowPictureMessage(Text(TMiscText::NoPicturesInType));
        return;
    case TTagExaminer::TPictureSource::psListed:
        break;
    }
    // The rows are set even when some pictures failed; the failures are listed after.
    FPictures->SetRows(AResult.Pictures);
    // One box for every picture that failed: a file may hold thousands.
    if (!AResult.PictureErrors.isEmpty())
        TPlixDialogs::ShowError(this, AResult.PictureErrors.join(QLatin1Char('\n')));
}

void TFilePropertiesForm::ShowPictureMessage(const QString &AText)
{
    FPictureToolBar->hide();
    FPictureList->hide();
    FPictureStaticLabel->setText(AText);
    FPictureStaticLabel->show();
}

QList<int> TFilePropertiesForm::SelectedPictureRows() const
{
    return SelectedRowNumbers(*FPictureList);
}

void TFilePropertiesForm::UpdatePictureActions()
{
    const bool selected = FPictureList->selectionModel() && FPictureList->selectionModel()->hasSelection();
    // All three actions share one state: enabled exactly while a row is selected.
    for (QAction *action : {FViewOriginalAction, FEditPictureAction, FDeletePicturesAction})
        action->setEnabled(selected);
}

void TFilePropertiesForm::ViewOriginalActionExecute()
{
    const QList<int> rows = SelectedPictureRows();
    // Only the first selected row is opened.
    if (!rows.isEmpty())
        TPlixGlobal::ExecuteDocument(FPictures->Row(rows.first()).Filename);
}

void TFilePropertiesForm::EditPictureActionExecute()
{
    const QList<int> rows = SelectedPictureRows();
    if (rows.isEmpty())
        return;
    // Edits only the first selected row even when several are selected.
    const int index = rows.first();
    TPictureRow row = FPictures->Row(index);
    QString description;
    QString filename;
    quint8 type = 0;
    // Passes the descriptions of all pictures, one per line, and an MP4 flag from the file's
    // extension; the type is clamped to 0..255 for quint8, so 300 becomes 255.
    if (TAPICEditForm::ModifyPicture(this, true, FPictures->Descriptions().join(QLatin1Char('\n')),
                                     IsMP4Name(FFilename), row.Description, row.Filename,
                                     quint8(std::clamp(row.PictureType, 0, 255)), description, filename,
                                     type) != QDialog::Accepted)
        return;
    QString error;
    // Loads the chosen file into the copy of the row; only plLoaded commits it with the new
    // description and type, plTooSmall leaves the row unchanged without a box here.
    switch (TPictureThumbnail::LoadFile(filename, devicePixelRatioF(), row, error)) {
    case TPictureThumbnail::TLoad::plLoaded:
        row.Description = description;
        row.Filename = filename;
        row.PictureType = type;
        FPictures->SetRow(index, row);
        break;
    case TPictureThumbnail::TLoad::plFailed:
        TPlixDialogs::ShowError(this, Text(TMiscText::PictureNotLoaded) + error);
        break;
    case TPictureThumbnail::TLoad::plTooSmall:
        break;
    }
    // Repaints the list so the new thumbnail and text appear.
    FPictureList->viewport()->update();
}

void TFilePropertiesForm::DeletePicturesActionExecute()
{
    const QList<int> rows = SelectedPictureRows();
    // Nothing is removed without a selection and a Yes.
    if (rows.isEmpty() || !TPlixDialogs::AskYesNo(this, Text(TMiscText::DeletePicturesQuestion)))
        return;
    FPictures->RemoveRowNumbers(rows);
    // The removed rows took the selection with them, so the actions are re-evaluated.
    UpdatePictureActions();
}

QPixmap TFilePropertiesForm::TagStrip(const TContainedTags &ATags, qreal ADevicePixelRatio)
{
    const int count = int(std::size(kBadges));
    // The pixmap is sized in device pixels: 304x16 logical at ratio 1.5 gives 456x24.
    QPixmap strip(QSize(kBadgeSlot * count, kBadgeHeight) * ADevicePixelRatio);
    strip.setDevicePixelRatio(ADevicePixelRatio);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    for (int kind = 0; kind < count; ++kind) {
        if (!Present(ATags, kind))
            continue;
        // Absent tags leave their slot empty, so each kind keeps its place; the half-pixel offset
        // and one-pixel shrink keep the antialiased edge inside the badge.
        const QRectF badge(kind * kBadgeSlot + 0.5, 0.5, kBadgeWidth - 1, kBadgeHeight - 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(kBadges[kind].Colour));
        painter.drawRoundedRect(badge, 3, 3);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QString::fromLatin1(kBadges[kind].Label));
    }
    return strip;
}

QString TFilePropertiesForm::FileTimeText(const QDateTime &ATime)
{
    // An invalid time gives an empty label.
    if (!ATime.isValid())
        return {};
    const QDateTime local = ATime.toLocalTime();
    const QLocale locale;
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    // A time of exactly midnight shows the date alone; any other time adds the long time without
    // the zone.
    if (local.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(local.time(), LongTimeFormat(locale));
    return text;
}
