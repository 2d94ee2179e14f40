/*
 * Paints the widget's background as a top-to-bottom gradient between two stored colours, and sets
 * the palette's text colour so the panel's labels take it.
 */
#include "gradientpanel.h"

#include "tavlostyle.h"

#include <QLinearGradient>
#include <QPainter>

TGradientPanel::TGradientPanel(QWidget *AParent) : QWidget(AParent)
{
    SetColors(TTavloStyle::GradientTop(), TTavloStyle::GradientBottom(), TTavloStyle::HeaderTextColor());
}

void TGradientPanel::SetColors(const QColor &ATop, const QColor &ABottom, const QColor &AText)
{
    FTop = ATop;
    FBottom = ABottom;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, AText);
    setPalette(p);
    update();
}

void TGradientPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient runs from y 0 to the current height, so it stretches with each resize.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, FTop);
    gradient.setColorAt(1, FBottom);
    painter.fillRect(rect(), gradient);
}
