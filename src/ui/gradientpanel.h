#pragma once
// A panel painted with a vertical gradient of the style's two header colours;
// its labels take the header text colour.
#include <QWidget>

class TGradientPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TGradientPanel(QWidget *AParent = nullptr);
    // Other colours than the header's (the progress window uses light ones).
    void SetColors(const QColor &ATop, const QColor &ABottom, const QColor &AText);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QColor FTop;
    QColor FBottom;
};
