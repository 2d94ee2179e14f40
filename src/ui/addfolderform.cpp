/*
 * Builds the Add Folders dialog: a checkable folder tree beside a hidden list of audio types. Each
 * row keeps its patterns under kPatternsRole and starts checked when those patterns appear in the
 * stored "AddFolderFormats" string. FormatsFilter joins the checked rows' patterns into one
 * string. accept requires a chosen folder and stores that string, and AddFolder hands the folders
 * and the filter to the caller. SetAdvancedShown grows or shrinks the window by the list's width,
 * and done hides the list first so the window closes at its plain size.
 */
#include "addfolderform.h"

#include "core/format.h"
#include "core/orskregistryunit.h"
#include "core/plixglobal.h"
#include "foldertreemodel.h"
#include "foldertreeview.h"
#include "i18n/texts.h"
#include "plixdialogs.h"
#include "tavlostyle.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The audio types of the list, in its order: the name's entry of the
// "Formats" texts (0: the fixed name "AAC") and the patterns.
struct TAudioType {
    int Name;
    const char *Patterns;
};
const TAudioType kAudioTypes[] = {
    {static_cast<int>(TFormatText::MPEGAudio), "*.MP3;*.MP2"},
    {static_cast<int>(TFormatText::FLAC), "*.FLAC;*.FLA"},
    {static_cast<int>(TFormatText::MPEG4Audio), "*.M4A;*.M4P;*.MP4;*.M4B"},
    {static_cast<int>(TFormatText::Musepack), "*.MPC;*.MP+"},
    {static_cast<int>(TFormatText::OggVorbis), "*.OGG"},
    {static_cast<int>(TFormatText::WMA), "*.WMA"},
    {static_cast<int>(TFormatText::MonkeysAudio), "*.APE"},
    {static_cast<int>(TFormatText::Wave), "*.WAV;*.WAVE"},
    {static_cast<int>(TFormatText::WavPack), "*.WV;*.WVC"},
    {0, "*.AAC"},
};

// The role past UserRole keeps the pattern string apart from the row's display text.
constexpr int kPatternsRole = Qt::UserRole + 1;
constexpr int kTypeListSpacing = 10; // between the tree and the type list

// Null when the global object or its registry is missing, so every caller checks before use.
TOrskRegistryUnit *reg()
{
    const TPlixGlobal *g = PlixGlobal();
    return g ? g->Reg() : nullptr;
}

} // namespace

TAddFolderForm::TAddFolderForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("AddFolderForm"))
{
    // The tree, and beside it the type list while it shows.
    auto *row = new QHBoxLayout;
    row->setSpacing(kTypeListSpacing);
    Body()->addLayout(row, 1);
    FTree = new TFolderTreeView(true, false, this);
    FTree->setMinimumSize(380, 320);
    row->addWidget(FTree, 1);

    FFormatsGroupBox = new QGroupBox(this);
    FFormatsGroupBox->setObjectName(QStringLiteral("FormatsGroupBox"));
    auto *formats = new QVBoxLayout(FFormatsGroupBox);
    FFormatsList = new QListWidget(FFormatsGroupBox);
    FFormatsList->setObjectName(QStringLiteral("FormatsList"));
    FFormatsList->setSelectionMode(QAbstractItemView::NoSelection);
    FFormatsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formats->addWidget(FFormatsList);
    row->addWidget(FFormatsGroupBox);
    FillFormats();

    FAdvancedButton = AddButton(QStringLiteral("AdvancedButton"));
    connect(FAdvancedButton, &QPushButton::clicked, this, [this] { SetAdvancedShown(!AdvancedShown()); });
    AddOKCancelButtons(FOKButton, FCancelButton);
    FinishCreation();
    FFormatsGroupBox->hide();
    FAdvancedButton->setText(Text(TMiscText::ShowAdvanced));
    FTree->ShowComputer();
}

void TAddFolderForm::FillFormats()
{
    // Upper-cased so the test against each row's upper-case patterns ignores how the string was
    // stored; without a registry no row is checked.
    const QString stored = reg() ? reg()->GetString(QStringLiteral("AddFolderFormats")).toUpper() : QString();
    for (const TAudioType &type : kAudioTypes) {
        const QString patterns = QString::fromLatin1(type.Patterns);
        const QString name = type.Name ? Text(static_cast<TFormatText>(type.Name)) : QStringLiteral("AAC");
        // Label example: "*.MP3;*.MP2" shows as the type name followed by "(*.mp3, *.mp2)".
        auto *item =
            new QListWidgetItem(Format(QStringLiteral("%s (%s)"),
                                       {name, patterns.toLower().replace(QLatin1Char(';'), QStringLiteral(", "))}),
                                FFormatsList);
        item->setData(kPatternsRole, patterns);
        // The icon comes from the first pattern's suffix: "*.MP3;*.MP2" gives "MP3".
        item->setIcon(TTavloStyle::AudioTypeIcon(QFileInfo(patterns.section(QLatin1Char(';'), 0, 0)).suffix()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A substring test: a row is checked when its whole pattern string occurs in the stored
        // filter, which FormatsFilter writes in that same form.
        item->setCheckState(stored.contains(patterns) ? Qt::Checked : Qt::Unchecked);
    }
    // Every type in view, without scrolling.
    const int frame = 2 * FFormatsList->frameWidth();
    // Width is the widest row plus both frames and 4 pixels; height is every row at the first
    // row's height.
    FFormatsList->setMinimumWidth(FFormatsList->sizeHintForColumn(0) + frame + 4);
    FFormatsList->setMinimumHeight(FFormatsList->count() * FFormatsList->sizeHintForRow(0) + frame);
}

QString TAddFolderForm::FormatsFilter() const
{
    QString filter;
    // Each checked row adds its patterns, each followed by ";". For example, MPEG audio and FLAC
    // checked give "*.MP3;*.MP2;*.FLAC;*.FLA;".
    for (int i = 0; i < FFormatsList->count(); ++i)
        if (FFormatsList->item(i)->checkState() == Qt::Checked)
            for (const QString &pattern : FFormatsList->item(i)->data(kPatternsRole).toString().split(QLatin1Char(';')))
                filter += pattern + QLatin1Char(';');
    return filter;
}

QList<TScanFolder> TAddFolderForm::ChosenFolders() const
{
    return FTree->FolderModel()->ChosenFolders();
}

bool TAddFolderForm::AdvancedShown() const
{
    return !FFormatsGroupBox->isHidden();
}

void TAddFolderForm::SetAdvancedShown(bool AShown)
{
    // Returning early keeps FAddedWidth from being added or taken away twice.
    if (AShown == AdvancedShown())
        return;
    // The window grows by the list and shrinks back, keeping the tree's size.
    // (Showing the list may widen the window at once to its new minimum.)
    const QSize before = size();
    if (AShown)
        FAddedWidth = FFormatsGroupBox->sizeHint().width() + kTypeListSpacing;
    FFormatsGroupBox->setVisible(AShown);
    FAdvancedButton->setText(Text(AShown ? TMiscText::HideAdvanced : TMiscText::ShowAdvanced));
    // The new minimum size first (the body's layout, then the window's).
    Body()->activate();
    layout()->activate();
    resize(before.width() + (AShown ? FAddedWidth : -FAddedWidth), before.height());
}

void TAddFolderForm::accept()
{
    // Without a checked folder the error is shown and the dialog stays open.
    if (ChosenFolders().isEmpty()) {
        TPlixDialogs::ShowError(this, Text(TMiscText::CheckAFolder));
        return;
    }
    // Stored only on OK, so Cancel leaves the saved types as they were.
    if (TOrskRegistryUnit *r = reg())
        r->SetString(QStringLiteral("AddFolderFormats"), FormatsFilter());
    TPlixBaseForm::accept();
}

void TAddFolderForm::done(int AResult)
{
    // The stored size is that of the window without the type list.
    SetAdvancedShown(false);
    // The list is already hidden here, so the base class sees the narrower window.
    TPlixBaseForm::done(AResult);
}

bool TAddFolderForm::AddFolder(QWidget *AOwner, QList<TScanFolder> &AFolders, QString &AFilter)
{
    // Cleared first, so a cancelled dialog leaves both outputs empty.
    AFolders.clear();
    AFilter.clear();
    TAddFolderForm form(AOwner);
    form.CenterOn(AOwner);
    if (TPlixDialogs::Exec(&form) != QDialog::Accepted)
        return false;
    AFolders = form.ChosenFolders();
    AFilter = form.FormatsFilter();
    return true;
}
