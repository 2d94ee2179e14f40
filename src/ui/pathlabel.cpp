/*
 * Keeps the full path apart from the shown text and elides it again whenever the path or the
 * label's width changes, while the tooltip carries the full path.
 */
#include "pathlabel.h"

TPathLabel::TPathLabel(QWidget *AParent) : QLabel(AParent)
{
    // An ignored horizontal policy, together with a minimum width of 0, lets layouts shrink the
    // label below its text, so the path is shortened instead of widening the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TPathLabel::SetPath(const QString &APath)
{
    FPath = APath;
    setToolTip(APath);
    Elide();
}

QSize TPathLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TPathLabel::resizeEvent(QResizeEvent *AEvent)
{
    QLabel::resizeEvent(AEvent);
    Elide();
}

void TPathLabel::Elide()
{
    setText(fontMetrics().elidedText(FPath, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}
