#include "tavlostyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void TTavloStyle::Apply(QApplication &AApp)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        AApp.setStyle(fusion);
    QPalette p = AApp.palette();
    p.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    p.setColor(QPalette::WindowText, QColor(0x2E, 0x37, 0x42));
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
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A, 0xA3, 0xAE));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0xA3, 0xAE));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A, 0xA3, 0xAE));
    AApp.setPalette(p);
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
    return QApplication::style()->standardIcon(AFallback);
}
