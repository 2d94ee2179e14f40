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

constexpr int kPatternsRole = Qt::UserRole + 1;

TOrskRegistryUnit *reg()
{
    const TPlixGlobal *g = PlixGlobal();
    return g ? g->Reg() : nullptr;
}

} // namespace

TAddFolderForm::TAddFolderForm(QWidget *AParent) : TPlixBaseForm(AParent, QStringLiteral("AddFolderForm"))
{
    FTree = new TFolderTreeView(true, false, this);
    FTree->setMinimumSize(380, 300);
    Body()->addWidget(FTree, 1);

    FFormatsGroupBox = new QGroupBox(this);
    FFormatsGroupBox->setObjectName(QStringLiteral("FormatsGroupBox"));
    auto *formats = new QVBoxLayout(FFormatsGroupBox);
    FFormatsList = new QListWidget(FFormatsGroupBox);
    FFormatsList->setObjectName(QStringLiteral("FormatsList"));
    // Two columns of types, all in view.
    FFormatsList->setFlow(QListView::TopToBottom);
    FFormatsList->setWrapping(true);
    FFormatsList->setResizeMode(QListView::Adjust);
    FFormatsList->setUniformItemSizes(true);
    FFormatsList->setSelectionMode(QAbstractItemView::NoSelection);
    FFormatsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    formats->addWidget(FFormatsList);
    Body()->addWidget(FFormatsGroupBox);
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
    const QString stored = reg() ? reg()->GetString(QStringLiteral("AddFolderFormats")).toUpper() : QString();
    for (const TAudioType &type : kAudioTypes) {
        const QString patterns = QString::fromLatin1(type.Patterns);
        const QString name = type.Name ? Text(static_cast<TFormatText>(type.Name)) : QStringLiteral("AAC");
        auto *item =
            new QListWidgetItem(Format(QStringLiteral("%s (%s)"),
                                       {name, patterns.toLower().replace(QLatin1Char(';'), QStringLiteral(", "))}),
                                FFormatsList);
        item->setData(kPatternsRole, patterns);
        item->setIcon(TTavloStyle::AudioTypeIcon(QFileInfo(patterns.section(QLatin1Char(';'), 0, 0)).suffix()));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(stored.contains(patterns) ? Qt::Checked : Qt::Unchecked);
    }
    // As tall as half the rows, so that the two columns show every type.
    const int rows = (FFormatsList->count() + 1) / 2;
    FFormatsList->setFixedHeight(rows * FFormatsList->sizeHintForRow(0) + 2 * FFormatsList->frameWidth() + 4);
}

QString TAddFolderForm::FormatsFilter() const
{
    QString filter;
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
    if (AShown == AdvancedShown())
        return;
    // The window grows by the list and shrinks back, keeping the tree's size.
    const int delta = FFormatsGroupBox->sizeHint().height() + Body()->spacing();
    FFormatsGroupBox->setVisible(AShown);
    FAdvancedButton->setText(Text(AShown ? TMiscText::HideAdvanced : TMiscText::ShowAdvanced));
    resize(width(), height() + (AShown ? delta : -delta));
}

void TAddFolderForm::accept()
{
    if (ChosenFolders().isEmpty()) {
        TPlixDialogs::ShowError(this, Text(TMiscText::CheckAFolder));
        return;
    }
    if (TOrskRegistryUnit *r = reg())
        r->SetString(QStringLiteral("AddFolderFormats"), FormatsFilter());
    TPlixBaseForm::accept();
}

void TAddFolderForm::done(int AResult)
{
    // The stored size is that of the window without the type list.
    SetAdvancedShown(false);
    TPlixBaseForm::done(AResult);
}

bool TAddFolderForm::AddFolder(QWidget *AOwner, QList<TScanFolder> &AFolders, QString &AFilter)
{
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
