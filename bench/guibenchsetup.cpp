/*
 * Loads the encoder description texts and installs hooks so that every message box prints its text
 * and returns true, and every dialog returns Accepted.
 */
#include "guibenchsetup.h"

#include "join/encoderpresets.h"
#include "ui/plixdialogs.h"

#include <QDialog>

#include <cstdio>

void BenchTools::PrepareWindowsForBench()
{
    LoadEncoderDescriptionTexts();
    TPlixDialogs::SetMessageHook([](TPlixDialogs::TBoxKind, const QString &AText) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return true;
    });
    TPlixDialogs::SetExecHook([](QDialog *) { return int(QDialog::Accepted); });
}
