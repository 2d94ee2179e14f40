#include "tavlomainformhooks.h"

TTavloMainFormHooks DefaultMainFormHooks()
{
    // The tag writers, the CUE sheet, the analyser, the encoder settings
    // dialogs, the folder dialog, the properties window and the update check
    // plug in here as they arrive.
    return TTavloMainFormHooks{};
}
