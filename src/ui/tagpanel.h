#pragma once
// The main window's tag panel: title, artist, album, genre, year, track and
// comment of the joined file, and "Capitalize words in Tag information".
// Leaving a text edit capitalises its text when the box is ticked; Year and
// Track can be emptied, which means none (-1).
#include "join/mainlistentry.h"
#include "join/tavlohelper.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

class TTagPanel : public QWidget
{
    Q_OBJECT
public:
    // (text, "Capitalize words" checked) -> text.
    using TCapitalizer = std::function<QString(const QString &AText, bool AUseCapitalizer)>;

    // Without a capitaliser the check box is hidden and texts stay as typed.
    explicit TTagPanel(TCapitalizer ACapitalizer, QWidget *AParent = nullptr);

    // What the panel holds; Year and Track are -1 when empty.
    TResultTagValues Values() const;
    // Fills an empty album and genre and a year of 0 or less with what the
    // listed files have in common; what was typed stays.
    void Prefill(const QList<TMainListEntry> &AEntries);

    bool CapitalizeWords() const;
    void SetCapitalizeWords(bool AValue);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // Leaving one of the text edits: capitalises its text when asked.
    void TitleEditExit(QLineEdit *AEdit);

    TCapitalizer FCapitalizer;
    QLineEdit *FTitleEdit = nullptr;
    QLineEdit *FArtistEdit = nullptr;
    QLineEdit *FAlbumEdit = nullptr;
    QLineEdit *FGenreEdit = nullptr;
    QSpinBox *FYearEdit = nullptr;
    QSpinBox *FTrackEdit = nullptr;
    QLineEdit *FCommentEdit = nullptr;
    QCheckBox *FCapitalizeCheckBox = nullptr;
};
