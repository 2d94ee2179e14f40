#pragma once
// The program's look: a calm blue-grey palette on the Fusion style, the colours
// the lists and gradient panels use, and icons from the desktop's theme with
// our own drawings (src/ui/icons, scalable) as the fallback.
#include <QColor>
#include <QIcon>
#include <QStyle>

class QApplication;

class TTavloStyle
{
public:
    // Puts the palette and the style on the whole application.
    static void Apply(QApplication &AApp);

    static QColor WindowColor();       // list cells
    static QColor AlternateRowColor(); // even rows and the sorted column
    static QColor ListTextColor();     // text of the list cells
    static QColor PanelColor();        // background of side panels
    static QColor GradientTop();       // gradient header panels
    static QColor GradientBottom();
    static QColor HeaderTextColor(); // text on a gradient panel
    static QColor AccentColor();     // selection, default buttons
    static QColor TreeHeaderColor(); // section rows of trees (white text on it)
    static QColor GoodRowColor();    // rows of files without errors
    static QColor ErrorRowColor();   // rows of files with errors

    // A theme icon by its freedesktop name, else our own drawing of that name,
    // else Qt's standard picture.
    static QIcon Icon(const char *AThemeName, QStyle::StandardPixmap AFallback);
    // Our own drawing of that freedesktop name (":/icons/NAME.svg"; it may not exist).
    static QString OwnIconFile(const QString &AThemeName);
    // The program's icon: the installed one of the theme, else the built-in drawing.
    static QIcon AppIcon();
    // The icon of an audio file type by its extension ("mp3"): the theme's
    // icon of that type, else a page with the extension written on it.
    static QIcon AudioTypeIcon(const QString &AExtension);
};
