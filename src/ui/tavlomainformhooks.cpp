#include "tavlomainformhooks.h"

#include "join/cuecreator.h"
#include "join/orsksimplecapitalizer.h"

TTavloMainFormHooks DefaultMainFormHooks()
{
    // The tag writers, the analyser, the encoder settings dialogs, the folder
    // dialog, the properties window and the update check plug in here as they
    // arrive.
    TTavloMainFormHooks hooks;
    hooks.DoCapitalize = [](const QString &AText, bool AUse) { return TOrskSimpleCapitalizer::DoCapitalize(AText, AUse); };
    hooks.CreateResultCueSheet = [](const QString &AResultFilename, const QList<TMainListEntry> &ARows,
                                    const QList<double> &AAddedSeconds, const TResultTagValues &ATags,
                                    int ASilenceSeconds) {
        QList<TCueRow> rows;
        for (const TMainListEntry &e : ARows)
            rows << TCueRow{e.Title, e.Artist, e.PlayLength};
        return CreateResultCueSheet(AResultFilename, rows, AAddedSeconds, ATags.Artist, ATags.Title, ATags.Genre,
                                    ATags.Year, ASilenceSeconds);
    };
    return hooks;
}
