#pragma once
// A label for a file path that shortens it in the middle to fit its width.
#include <QLabel>

class TPathLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TPathLabel(QWidget *AParent = nullptr);

    void SetPath(const QString &APath);
    QString Path() const { return FPath; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void Elide();
    QString FPath;
};
