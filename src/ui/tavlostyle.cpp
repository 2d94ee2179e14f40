/*
 * Sets the application-wide look and supplies the fixed colours and icons the windows draw with.
 * Apply switches to Fusion when it can be created, builds a palette from fixed RGB values and the
 * shared colour getters, and sets the window icon. The getters return constants, so every caller
 * sees the same colour. Icon lookups try the theme first, then the program's own resource SVG,
 * then a Qt standard pixmap. AudioTypeIcon also caches per upper-case extension and draws a
 * labelled page when the theme has nothing.
 */
#include "tavlostyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>

void TTavloStyle::Apply(QApplication &AApp)
{
    // When Fusion cannot be created, the current style stays and only the palette changes.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        AApp.setStyle(fusion);
    QPalette p = AApp.palette();
    p.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    p.setColor(QPalette::WindowText, QColor(0x2E, 0x37, 0x42));
    // Base and Highlight reuse the getters, so list cells and the selection match what other
    // windows query directly.
    p.setColor(QPalette::Base, WindowColor());
    p.setColor(QPalette::AlternateBase, AlternateRowColor());
    p.setColor(QPalette::Text, QColor(0x2E, 0x37, 0x42));
    p.setColor(QPalette::Button, QColor(0xE8, 0xED, 0xF3));
    p.setColor(QPalette::ButtonText, QColor(0x2E, 0x37, 0x42));
    p.setColor(QPalette::Highlight, AccentColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFD, 0xF2));
    p.setColor(QPalette::ToolTipText, QColor(0x2E, 0x37, 0x42));
    p.setColor(QPalette::Link, AccentColor());
    // Only the three text roles get a disabled colour; the other disabled roles keep what the
    // starting palette held.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A, 0xA3, 0xAE));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0xA3, 0xAE));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A, 0xA3, 0xAE));
    AApp.setPalette(p);
    AApp.setWindowIcon(AppIcon());
}

QColor TTavloStyle::WindowColor()
{
    return QColor(Qt::white);
}

QColor TTavloStyle::AlternateRowColor()
{
    return QColor(0xF0, 0xF4, 0xF9);
}

QColor TTavloStyle::ListTextColor()
{
    return QColor(68, 68, 68);
}

QColor TTavloStyle::PanelColor()
{
    return QColor(0xE9, 0xEE, 0xF4);
}

QColor TTavloStyle::GradientTop()
{
    return QColor(0x4A, 0x6F, 0x96);
}

QColor TTavloStyle::GradientBottom()
{
    return QColor(0x2F, 0x4B, 0x6B);
}

QColor TTavloStyle::HeaderTextColor()
{
    return QColor(Qt::white);
}

QColor TTavloStyle::TreeHeaderColor()
{
    return GradientBottom();
}

QColor TTavloStyle::GoodRowColor()
{
    return QColor(0xE3, 0xF4, 0xE1);
}

QColor TTavloStyle::ErrorRowColor()
{
    return QColor(0xFB, 0xE3, 0xE1);
}

QColor TTavloStyle::AccentColor()
{
    return QColor(0x3A, 0x75, 0xB0);
}

QIcon TTavloStyle::Icon(const char *AThemeName, QStyle::StandardPixmap AFallback)
{
    const QString name = QString::fromLatin1(AThemeName);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    const QString own = OwnIconFile(name);
    // The own drawing is used only when its resource file exists; otherwise the current style's
    // standard icon is returned.
    if (QFileInfo::exists(own))
        return QIcon(own);
    return QApplication::style()->standardIcon(AFallback);
}

QString TTavloStyle::OwnIconFile(const QString &AThemeName)
{
    return QStringLiteral(":/icons/") + AThemeName + QStringLiteral(".svg");
}

QIcon TTavloStyle::AppIcon()
{
    return QIcon::fromTheme(QStringLiteral("nimbal-audio-joiner"),
                            QIcon(OwnIconFile(QStringLiteral("nimbal-audio-joiner"))));
}

QIcon TTavloStyle::AudioTypeIcon(const QString &AExtension)
{
    static QHash<QString, QIcon> cache;
    // The cache key is the upper-case extension, so "mp3" and "MP3" share one entry; the MIME
    // lookup uses a lower-case dummy file name.
    const QString ext = AExtension.toUpper();
    if (const auto it = cache.constFind(ext); it != cache.constEnd())
        return *it;
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + AExtension.toLower(), QMimeDatabase::MatchExtension);
    if (!mime.isDefault()) {
        // (A theme may name an icon that it then has no picture for.)
        const QIcon themed = QIcon::fromTheme(mime.iconName());
        // A null themed icon falls through to the drawn page, which is then cached under the same
        // key.
        if (!themed.isNull())
            return cache[ext] = themed;
    }

    // A page with a folded corner and a coloured band with the extension.
    static const QColor bands[] = {QColor(0x3A, 0x75, 0xB0), QColor(0x2E, 0x8B, 0x57), QColor(0xB0, 0x5A, 0x3A),
                                   QColor(0x7A, 0x4F, 0xA8), QColor(0x2F, 0x7F, 0x8F), QColor(0xA8, 0x7A, 0x1F)};
    // Example: "MP3" gives (77·31+80)·31+51 = 76528, and 76528 % 6 = 4, so it gets the fifth band
    // colour.
    unsigned int hash = 0; // the same colour for a type in every run
    for (const QChar c : ext)
        hash = hash * 31 + c.unicode();
    const QColor band = bands[hash % (sizeof(bands) / sizeof(bands[0]))];
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shape is laid out on a 16-unit grid scaled to each pixmap size; at 32 pixels one
        // unit is 2 pixels and the page spans 22 by 30.
        const qreal unit = size / 16.0;
        const QRectF page(2.5 * unit, 0.5 * unit, 11 * unit, 15 * unit);
        const qreal fold = 4 * unit;
        QPainterPath outline;
        outline.moveTo(page.topLeft());
        outline.lineTo(page.right() - fold, page.top());
        outline.lineTo(page.right(), page.top() + fold);
        outline.lineTo(page.bottomRight());
        outline.lineTo(page.bottomLeft());
        outline.closeSubpath();
        // The outline pen is never thinner than one pixel, so the 16-pixel icon keeps a visible
        // edge.
        p.setPen(QPen(QColor(0x8A, 0x96, 0xA3), qMax<qreal>(1.0, unit * 0.75)));
        p.setBrush(Qt::white);
        p.drawPath(outline);
        p.drawLine(QPointF(page.right() - fold, page.top()), QPointF(page.right() - fold, page.top() + fold));
        p.drawLine(QPointF(page.right() - fold, page.top() + fold), QPointF(page.right(), page.top() + fold));
        const QRectF label(0.5 * unit, 8 * unit, 15 * unit, 6.5 * unit);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRoundedRect(label, unit, unit);
        QFont font = QApplication::font();
        font.setBold(true);
        // At 16 pixels the label is 6.5 units high, so 5.2 truncates to 5, the floor; the loop
        // below then cannot shrink it further even if the text overflows.
        font.setPixelSize(qMax(5, static_cast<int>(label.height() * 0.8)));
        // Long extensions get a smaller font, so that every letter shows.
        while (font.pixelSize() > 5 && QFontMetricsF(font).horizontalAdvance(ext) > label.width() - unit)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(label, Qt::AlignCenter, ext);
        p.end();
        icon.addPixmap(pixmap);
    }
    return cache[ext] = icon;
}
