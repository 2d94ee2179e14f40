// The window side of TPlixGlobal's window-size helpers (kept out of the core
// library so that it needs no widgets).
#include "core/plixglobal.h"

#include <QScreen>
#include <QWidget>

void TPlixGlobal::SetFormDimensions(QWidget *AForm) const
{
    if (!AForm)
        return;
    // Only forms that can be resized (minimum and maximum size differ) and have an object name get
    // their stored size and maximised state back. Every form is then centred on its screen's
    // available area.
    const bool sizeable = AForm->minimumSize() != AForm->maximumSize();
    if (sizeable && !AForm->objectName().isEmpty()) {
        const TFormDimensions d = GetFormDimensions(AForm->objectName());
        // A stored size of zero or below is ignored.
        if (d.HasSize && d.Width > 0 && d.Height > 0)
            AForm->resize(d.Width, d.Height);
        if (d.HasState) {
            if (d.Maximised)
                AForm->setWindowState(AForm->windowState() | Qt::WindowMaximized);
            else
                AForm->setWindowState(AForm->windowState() & ~Qt::WindowMaximized);
        }
    }
    if (const QScreen *screen = AForm->screen()) {
        QRect frame = AForm->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        AForm->move(frame.topLeft());
    }
}

void TPlixGlobal::StoreFormDimensions(QWidget *AForm)
{
    // Unnamed forms are skipped, because the object name is the key SetFormDimensions reads back.
    if (!AForm || AForm->objectName().isEmpty())
        return;
    StoreFormDimensions(AForm->objectName(), AForm->width(), AForm->height(), AForm->isMaximized());
}
