/*
 * Fills the main window's hook table with the program's real dialogs and join steps.
 * DefaultMainFormHooks sets each std::function member to a plain function, a static form method,
 * or a small lambda that turns the window's arguments (list rows, tag values) into the parameters
 * the form or join routine expects. Two file-local helpers hold the longer adaptations. One is a
 * modal progress window around the silent MPEG check of the joined file. The other is a switch
 * that picks the settings dialog and sub-record for an output format.
 */
#include "tavlomainformhooks.h"

#include "aacsettingsform.h"
#include "addfolderform.h"
#include "analyser/mpeganalyzerun.h"
#include "filepropertiesform.h"
#include "flacsettingsform.h"
#include "join/cuecreator.h"
#include "join/orsksimplecapitalizer.h"
#include "join/resulttags.h"
#include "mp3settingsform.h"
#include "mpcsettingsform.h"
#include "mpeganalyzeform.h"
#include "oggsettingsform.h"
#include "smallprogressform.h"
#include "updatecheckform.h"
#include "wavpacksettingsform.h"
#include "wmasettingsform.h"

namespace {

// The joined file's check, with a small progress window while it runs.
int AnalyseWithProgress(QWidget *AOwner, const QString &AResultFilename)
{
    TSmallProgressForm progress(AOwner);
    // The window waits for the check (no new join or list change meanwhile).
    progress.setWindowModality(Qt::WindowModal);
    progress.ActivateFilename(true);
    progress.SetParams(0, 0, QString(), TMPEGAnalyzeRun::ProgressCaption());
    progress.SetFilename(AResultFilename);
    progress.show();
    TIntegerList results;
    const bool analysed = TMPEGAnalyzeRun::AnalyseFilesSilent(
        {AResultFilename}, results, [&progress](int AIterator, int AIteratorMax, const QString &AFilename) {
            // The callback reports a zero-based index, so AIterator + 1 is the count of files
            // reached: for the one file passed here, (0, 1) sets the bar to 1 of 1.
            progress.SetParams(AIterator + 1, AIteratorMax, TMPEGAnalyzeRun::ProgressText(AIterator, AIteratorMax));
            progress.SetFilename(AFilename);
        });
    progress.hide();
    // An empty list, or one file of several left out, is "not analysed", never "passed".
    if (!analysed || results.isEmpty())
        return -1;
    // Only one file is passed in, so the first entry is that file's pass/fail value.
    return results.first();
}

// The settings dialog of AMode on its record of ASettings; the Normalization
// group stays hidden. Wave has no settings.
bool EditEncoderSettings(QWidget *AOwner, TEncoderMode AMode, TEncodeParams &ASettings)
{
    // Each format edits its own member of ASettings, so one format's dialog never touches another
    // format's record. The three AAC-family modes share one form and tell it apart by the mode
    // passed.
    switch (AMode) {
    case emToMP3:
        return TMP3SettingsForm::MP3Settings(ASettings.MP3EncodeParams, false, AOwner);
    case emToOgg:
        return TOggSettingsForm::OggSettings(ASettings.OggEncodeParams, false, AOwner);
    case emToFLAC:
        return TFLACSettingsForm::FLACSettings(ASettings.FLACEncodeParams, false, AOwner);
    case emToMPC:
        return TMPCSettingsForm::MPCSettings(ASettings.MPCEncodeParams, AOwner);
    case emToWAVPack:
        return TWAVPackSettingsForm::WavPackSettings(ASettings.WAVPackEncodeParams, false, AOwner);
    case emToWMA:
        return TWMASettingsForm::WMASettings(ASettings.WMAEncodeParams, AOwner);
    case emToAAC:
        return TAACSettingsForm::AACSettings(ASettings.AACEncodeParams, emToAAC, AOwner);
    case emToMP4:
        return TAACSettingsForm::AACSettings(ASettings.MP4EncodeParams, emToMP4, AOwner);
    case emToM4A:
        return TAACSettingsForm::AACSettings(ASettings.M4AEncodeParams, emToM4A, AOwner);
    case emToWAVE:
    case emUnknown:
        break;
    }
    // Wave and unknown modes return false, which the caller sees the same way as a cancelled
    // dialog.
    return false;
}

} // namespace

TTavloMainFormHooks DefaultMainFormHooks()
{
    TTavloMainFormHooks hooks;
    hooks.DoCapitalize = [](const QString &AText, bool AUse) {
        return TOrskSimpleCapitalizer::DoCapitalize(AText, AUse);
    };
    hooks.WriteResultTags = [](const QString &AResultFilename, const TResultTagValues &ATags, QStringList *AErrors) {
        TResultTagExtras intoRoom; // the join's own new file
        intoRoom.WriteInPlace = true;
        return WriteResultTags(AResultFilename, ATags, false, AErrors, true, intoRoom);
    };
    hooks.CreateResultCueSheet = [](const QString &AResultFilename, const QList<TMainListEntry> &ARows,
                                    const QList<double> &AAddedSeconds, const TResultTagValues &ATags,
                                    int ASilenceSeconds) {
        QList<TCueRow> rows;
        // Only each row's title, artist and play length go into the cue rows; the sheet's artist,
        // title, genre and year come from the tag panel's values.
        for (const TMainListEntry &e : ARows)
            rows << TCueRow{e.Title, e.Artist, e.PlayLength};
        return CreateResultCueSheet(AResultFilename, rows, AAddedSeconds, ATags.Artist, ATags.Title, ATags.Genre,
                                    ATags.Year, ASilenceSeconds);
    };
    hooks.WriteResultChapters = [](const QString &AResultFilename, const QList<TMainListEntry> &ARows,
                                   const QList<double> &AAddedSeconds, QString *AMessage) {
        return WriteResultChapters(AResultFilename, ChapterSources(ARows), AAddedSeconds, AMessage);
    };
    hooks.AnalyseResultFile = AnalyseWithProgress;
    hooks.EncoderSettings = EditEncoderSettings;
    hooks.AddFolder = TAddFolderForm::AddFolder;
    hooks.ShowProperties = [](QWidget *AOwner, const QString &AFilename) {
        TFilePropertiesForm::DisplayProperties(AOwner, AFilename, false);
    };
    // The init-capture copies ShowProperties as it stands now. If a different ShowProperties is
    // later assigned to the returned hooks, the analyser window still opens the default properties
    // form.
    hooks.Analyse = [showProperties = hooks.ShowProperties](QWidget *AOwner, const QStringList &AFiles) {
        TMPEGAnalyzeForm::AnalyseFiles(AOwner, AFiles, showProperties);
    };
    hooks.CheckForUpdates = TUpdateCheckForm::CheckForUpdates;
    return hooks;
}
