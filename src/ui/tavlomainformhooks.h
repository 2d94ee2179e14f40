#pragma once
// The steps and windows the main window takes from other parts of the
// program. Each is plugged in at one place, DefaultMainFormHooks(); while one
// is missing, the window hides the control that would start it and skips the
// step (and says so in the log) instead of pretending it happened.
#include "core/recursivescan.h"
#include "join/encodeparams.h"
#include "join/mainlistentry.h"
#include "join/resultchapters.h"
#include "join/tavlohelper.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TTavloMainFormHooks {
    // The capitaliser of the tag panel (text, "Capitalize words" checked) -> text.
    std::function<QString(const QString &AText, bool AUseCapitalizer)> DoCapitalize;
    // Writes the panel's tags into the joined file; true when written.
    // False with the reasons in AErrors when the tags could not be written.
    std::function<bool(const QString &AResultFilename, const TResultTagValues &ATags, QStringList *AErrors)>
        WriteResultTags;
    // Writes the CUE sheet beside the joined file; true when written.
    // AAddedSeconds: what each row really added to the output (audio and the
    // silence after it), as the join measured it; empty when unknown.
    std::function<bool(const QString &AResultFilename, const QList<TMainListEntry> &ARows,
                       const QList<double> &AAddedSeconds, const TResultTagValues &ATags, int ASilenceSeconds)>
        CreateResultCueSheet;
    // Writes a chapter per joined row into the joined file; what came of it,
    // with the reason in AMessage when they were not written.
    std::function<TChapterOutcome(const QString &AResultFilename, const QList<TMainListEntry> &ARows,
                                  const QList<double> &AAddedSeconds, QString *AMessage)>
        WriteResultChapters;
    // The silent analysis of the joined file: the first entry of its pass/fail
    // list (0 good, 1 not good), or -1 when the file was not analysed.
    std::function<int(QWidget *AOwner, const QString &AResultFilename)> AnalyseResultFile;
    // The settings dialog of an output format on the window's records; true after OK.
    std::function<bool(QWidget *AOwner, TEncoderMode AMode, TEncodeParams &ASettings)> EncoderSettings;
    // The "Add Folders" dialog: true after OK, with the chosen folders (with
    // or without their subfolders) and the chosen types ("*.MP3;*.MP2;").
    // The window scans them on its worker, with progress and Cancel.
    std::function<bool(QWidget *AOwner, QList<TScanFolder> &AFolders, QString &AFilter)> AddFolder;
    // The file properties window for one file.
    std::function<void(QWidget *AOwner, const QString &AFilename)> ShowProperties;
    // The analyser window for the given files.
    std::function<void(QWidget *AOwner, const QStringList &AFiles)> Analyse;
    // The update check (from the options window, and automatically on showing when set).
    std::function<void(QWidget *AOwner, bool AAutomatic)> CheckForUpdates;
};

// What the program offers today.
TTavloMainFormHooks DefaultMainFormHooks();
