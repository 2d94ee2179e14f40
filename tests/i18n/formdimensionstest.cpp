/*
 * Checks that a window's size is stored in the settings under its object name and can be put back
 * onto another window with the same name, while a window with a fixed size keeps its own.
 */
#include "../core/isolatedhome.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"

#include <QDialog>

TEST(FormDimensions, WindowsStoreAndTakeTheirSize)
{
    TPlixGlobal global;
    QDialog form;
    form.setObjectName(QStringLiteral("OptionsForm"));
    form.resize(420, 310);
    global.StoreFormDimensions(&form);
    // The stored value is width and height joined by bars, followed by a 0 and an empty last
    // field.
    EXPECT_EQ(global.Reg()->GetString(QStringLiteral("OptionsForm")), QStringLiteral("420|310|0|"));

    QDialog again;
    again.setObjectName(QStringLiteral("OptionsForm"));
    global.SetFormDimensions(&again);
    EXPECT_EQ(again.size(), QSize(420, 310));

    // A fixed-size window keeps its own size.
    QDialog fixed;
    fixed.setObjectName(QStringLiteral("OptionsForm"));
    fixed.setFixedSize(200, 100);
    global.SetFormDimensions(&fixed);
    EXPECT_EQ(fixed.size(), QSize(200, 100));
}
