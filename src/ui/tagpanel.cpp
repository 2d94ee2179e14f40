/*
 * Builds the tag editor for the joined file. It is a form of five line edits and two number boxes,
 * plus a capitalisation check box that shows only when a capitaliser function was passed in.
 * Values reads all seven fields back into a TResultTagValues. Prefill feeds those values through
 * TTavloHelper::PrefillTagValues and writes back only album, genre and year. Capitalisation runs
 * through TitleEditExit both when Return is pressed in a text edit and, via the panel's event
 * filter, when such an edit loses focus.
 */
#include "tagpanel.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace {

// Year and Track: emptying the box means "none" (-1), shown empty.
class TTagNumberBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &AInput, int &APos) const override
    {
        // A blank box is accepted so the user can clear it; the base validator would reject text
        // that is not a number in range.
        if (AInput.trimmed().isEmpty())
            return QValidator::Acceptable;
        return QSpinBox::validate(AInput, APos);
    }
    int valueFromText(const QString &AText) const override
    {
        // Blank text maps to the minimum, -1 by the range set below, which the special value text
        // then shows as blank.
        return AText.trimmed().isEmpty() ? minimum() : QSpinBox::valueFromText(AText);
    }
};

} // namespace

TTagPanel::TTagPanel(TCapitalizer ACapitalizer, QWidget *AParent)
    : QWidget(AParent), FCapitalizer(std::move(ACapitalizer))
{
    setObjectName(QStringLiteral("TagPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *form = new QFormLayout;
    form->setContentsMargins(10, 8, 10, 8);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Labels get only an object name here, no text. The buddy links each label to its field, so
    // the label's mnemonic focuses that field.
    const auto row = [&](const char *ALabel, QWidget *AField) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(ALabel));
        l->setBuddy(AField);
        form->addRow(l, AField);
    };
    const auto edit = [&](const char *AName) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->setClearButtonEnabled(true);
        // Return capitalises the text at once, without the focus having to leave the edit.
        connect(e, &QLineEdit::returnPressed, this, [this, e] { TitleEditExit(e); });
        e->installEventFilter(this); // leaving the edit, changed or not
        return e;
    };
    const auto number = [&](const char *AName, int AMax) {
        auto *s = new TTagNumberBox(this);
        s->setObjectName(QString::fromLatin1(AName));
        // The range starts at -1 so that "none" is a real value of the box; 9999 is the highest
        // year or track it takes.
        s->setRange(-1, AMax);
        // The minimum, -1, is displayed as a single space, so the box looks empty.
        s->setSpecialValueText(QStringLiteral(" ")); // -1: empty
        return s;
    };
    FTitleEdit = edit("TitleEdit");
    FArtistEdit = edit("ArtistEdit");
    FAlbumEdit = edit("AlbumEdit");
    FGenreEdit = edit("GenreEdit");
    FYearEdit = number("YearEdit", 9999);
    FTrackEdit = number("TrackEdit", 9999);
    FCommentEdit = edit("CommentEdit");
    row("TitleLabel", FTitleEdit);
    row("ArtistLabel", FArtistEdit);
    row("AlbumLabel", FAlbumEdit);
    row("GenreLabel", FGenreEdit);
    row("YearLabel", FYearEdit);
    row("TrackLabel", FTrackEdit);
    row("CommentLabel", FCommentEdit);
    layout->addLayout(form);

    FCapitalizeCheckBox = new QCheckBox(this);
    FCapitalizeCheckBox->setObjectName(QStringLiteral("CapitalizeCheckBox"));
    // Without a capitaliser the box stays hidden, and TitleEditExit returns early.
    FCapitalizeCheckBox->setVisible(static_cast<bool>(FCapitalizer));
    // A check box may not shrink below its text.
    FCapitalizeCheckBox->setSizePolicy(QSizePolicy::Minimum, FCapitalizeCheckBox->sizePolicy().verticalPolicy());
    auto *capital = new QHBoxLayout;
    capital->setContentsMargins(10, 0, 10, 0);
    capital->addWidget(FCapitalizeCheckBox);
    layout->addLayout(capital);

    // The panel starts empty.
    FYearEdit->setValue(-1);
    FTrackEdit->setValue(-1);
}

TResultTagValues TTagPanel::Values() const
{
    TResultTagValues t;
    t.Title = FTitleEdit->text();
    t.Artist = FArtistEdit->text();
    t.Album = FAlbumEdit->text();
    t.Genre = FGenreEdit->text();
    t.Comment = FCommentEdit->text();
    // An emptied Year or Track box reads as -1 here, through valueFromText.
    t.Year = FYearEdit->value();
    t.Track = FTrackEdit->value();
    return t;
}

void TTagPanel::Prefill(const QList<TMainListEntry> &AEntries)
{
    // Prefill starts from the current values so the helper can see what was typed. Only album,
    // genre and year are taken back, so title, artist, track and comment never change here.
    TResultTagValues values = Values();
    TTavloHelper::PrefillTagValues(AEntries, values);
    FAlbumEdit->setText(values.Album);
    FGenreEdit->setText(values.Genre);
    // qMax keeps the year at -1 or above: a helper value of -5 becomes -1, which shows as an empty
    // box.
    FYearEdit->setValue(qMax(-1, values.Year));
}

bool TTagPanel::CapitalizeWords() const
{
    return FCapitalizeCheckBox->isChecked();
}

void TTagPanel::SetCapitalizeWords(bool AValue)
{
    FCapitalizeCheckBox->setChecked(AValue);
}

void TTagPanel::TitleEditExit(QLineEdit *AEdit)
{
    // No edit or no capitaliser means nothing to do.
    if (!AEdit || !FCapitalizer)
        return;
    // The capitaliser gets the check box state and decides what to do with it.
    const QString text = FCapitalizer(AEdit->text(), FCapitalizeCheckBox->isChecked());
    // setText runs only when the text changed, so an unchanged edit keeps its cursor position and
    // undo history.
    if (text != AEdit->text())
        AEdit->setText(text);
}

bool TTagPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Leaving an edit, but not for a moment (its own context menu, another window).
    if (AEvent->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(AEvent)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent *>(AEvent)->reason() != Qt::ActiveWindowFocusReason) {
        // Only the five text edits trigger capitalisation; the filter is installed on them alone,
        // and the number boxes are not watched.
        for (QLineEdit *edit : {FTitleEdit, FArtistEdit, FAlbumEdit, FGenreEdit, FCommentEdit})
            if (AWatched == edit)
                TitleEditExit(edit);
    }
    // The event is never consumed, so the edit still gets its own focus-out handling.
    return QWidget::eventFilter(AWatched, AEvent);
}
