#pragma once
// The one global context object: settings store (Reg), translation engine
// (TM), session flags (Session), the program's folders, unique temporary names,
// web addresses, shell helpers, the log and the exception report.
//
// One instance lives from start-up to exit; TPlixStartup (i18n) creates it,
// loads the settings and the texts, and saves the settings at exit when the
// program is allowed to. Everybody reaches it through PlixGlobal().
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCollator;
class QUrl;
class QWidget;
class TOrskRegistryUnit;
class TOrskTranslationEngine;
class TPlixSession;

// A window size as stored under the window's name: "width|height|state|".
struct TFormDimensions {
    bool HasSize = false; // width and height both read as numbers
    int Width = -1;
    int Height = -1;
    bool HasState = false;  // the third field is present and a number
    bool Maximised = false; // state 1
};

class TPlixGlobal
{
public:
    // Creates the session flags and the settings store with its defaults,
    // and becomes the instance PlixGlobal() returns. Touches no file.
    TPlixGlobal();
    // Frees the store and the session. Does not save (see SaveSettings).
    // PlixGlobal() returns the instance created before this one again.
    ~TPlixGlobal();
    TPlixGlobal(const TPlixGlobal &) = delete;
    TPlixGlobal &operator=(const TPlixGlobal &) = delete;

    // --- settings ---------------------------------------------------------
    // Loads OptionsFilename() into the store and takes "ActiveLanguage".
    void LoadSettings();
    // Writes the store to OptionsFilename(); false when that failed.
    bool SaveSettings() const;
    // "ActiveLanguage" as it was when the settings were loaded.
    QString ActiveLanguage() const { return FActiveLanguage; }

    TPlixSession *Session() const { return FPlixSession.get(); }
    TOrskRegistryUnit *Reg() const { return FReg.get(); }
    // The translation engine; owned by the start-up routine (core knows it only
    // by name, so that the language layer can build on core).
    TOrskTranslationEngine *TM() const { return FTM; }
    void SetTM(TOrskTranslationEngine *ATM) { FTM = ATM; }

    // Set by the options window when a change takes effect only after a restart.
    bool NeedsRestart() const { return FNeedsRestart; }
    void SetNeedsRestart(bool AValue) { FNeedsRestart = AValue; }

    // --- folders and files (folders end with "/") ----------------------------
    // Folder of the running program.
    static QString GetProgramPath();
    // A folder of the program's own: ABeside under the program's folder when
    // it is there (the build tree), else AInstalled relative to the program's
    // folder (where an install puts it). Both end with "/".
    static QString GetProgramFolder(const QString &ABeside, const QString &AInstalled);
    // A folder of the program's data (AName: "Languages/"): beside the
    // program, else in the installed data folder ("../share/nimbal-audio-joiner/").
    static QString GetDataFolder(const QString &AName);
    // XDG data home + "Corvantis Software/" (ARootOnly), else + "Corvantis
    // Software/Nimbal Audio Joiner/"; in the second case the templates are
    // copied first when that folder or its "templates" subfolder is missing.
    static QString GetUserBasePath(bool ARootOnly = false);
    // The shared data: the first system data folder holding "Corvantis
    // Software/Nimbal Audio Joiner/", else the "share" folder beside the
    // program, else the installed data folder.
    static QString GetCommonBasePath();
    // User base + "logs/", created when missing.
    static QString GetLogsFolder();
    // This process's working folder inside a private, per-user temporary
    // folder (mode 0700), created when missing and removed when the process
    // ends.
    static QString GetTempPath();
    // Removes what runs that have ended without cleaning up (killed, crashed)
    // left in the private temporary folder; live runs are left alone. Returns
    // the number of entries removed.
    static int RemoveStaleWorkFiles();
    // The language files: program folder + "Languages/", else the installed
    // data folder's "Languages/".
    static QString GetLanguagePath();
    // User base + "templates/".
    static QString GetTemplatePath();
    // The encoders and gain tools: program folder + "Encoders/", else the
    // installed tool folder ("../lib/nimbal-audio-joiner/").
    static QString GetEncoderPaths();
    // User base + "columns.dat" / "Options.dat".
    static QString ColumnsFilename();
    static QString OptionsFilename();
    // Copies every non-empty file under GetCommonBasePath() + "templates/" to
    // the same place under ABasePath + "templates/" (created even when there
    // is nothing to copy); existing files are never overwritten.
    static void CopyTemplates(const QString &ABasePath);

    // A new identifier in braces form: {8-4-4-4-12}, upper-case hexadecimal.
    static QString GetNewGUID();
    // Temporary folder + new identifier + ".ID32" / ".ID31" / ".L32".
    static QString GetUniqueID32Filename();
    static QString GetUniqueID31Filename();
    static QString GetUniqueLyrics3Filename();
    // Temporary folder + APrefix + new identifier + "." + AExt.
    static QString GetUniquePictureFilename(const QString &AExt, const QString &APrefix);

    // --- web addresses ----------------------------------------------------
    // The program's version "major.minor.release.build" (build padded to four digits).
    static QString GetVersionText();
    static int VersionMajor();
    static int VersionMinor();
    static int VersionRelease();
    static int VersionBuild();
    // The update service's scheme and host (and port): the build's update
    // site, or the setting "UpdateSite" when that is set and valid (an invalid
    // one is ignored with a log line).
    static QString GetBaseURL();
    static QString UpdateSiteKey() { return QStringLiteral("UpdateSite"); }
    // "http://" or "https://", a host and an optional port; nothing else.
    static bool IsValidSite(const QString &ASite);
    static QString GetUpdatesURL();
    static QString GetDownloadURL();
    static QString GetAppSiteURL();
    static QString GetContactURL();
    // The web page of the tag tool the analyser recommends for damaged files.
    static QString GetMusicManagerURL();

    // --- shell helpers ------------------------------------------------------
    // Natural order ("file2" before "file10"), case-insensitive; <0, 0, >0.
    // Uses the system's collator, or a plain natural order in the "C" locale.
    int CompareString(const QString &AString1, const QString &AString2) const;
    // Opens a web address (any text containing "http://" or "https://", in any
    // case) or a document with the desktop's default handler. AParams cannot
    // be passed to a default handler and is only logged. False on failure.
    static bool ExecuteDocument(const QString &AFilename, const QString &AParams = QString());
    // Shows a folder in the file manager.
    static bool ExploreFolder(const QString &AFolder);
    // How documents and addresses are opened. The default starts "xdg-open";
    // the windowed program installs the desktop services (TPlixApplication).
    using TDocumentOpener = std::function<bool(const QUrl &)>;
    static void SetDocumentOpener(TDocumentOpener AOpener);

    // --- log ----------------------------------------------------------------
    // Writes an information event to the journal (ADetailedOnly is not consulted).
    static void AddToLog(const QString &AText, bool ADetailedOnly = false);

    // --- window sizes ----------------------------------------------------------
    TFormDimensions GetFormDimensions(const QString &AName) const;
    // Stores "width|height|state|" under AName; a maximised window keeps the
    // previously stored width and height (-1 when none) with state 1.
    void StoreFormDimensions(const QString &AName, int AWidth, int AHeight, bool AMaximised);
    // The same for a window, by its object name (nimbal_core_gui).
    void SetFormDimensions(QWidget *AForm) const;
    void StoreFormDimensions(QWidget *AForm);

    // --- analyser report labels ------------------------------------------------
    // Writes GetTemplatePath() + "labeling.xsl" (UTF-8 with byte-order mark,
    // CR LF): one variable T_001, T_002, ... per string, the text escaped as
    // XML text. False when the file could not be written.
    static bool CreateMP3ALabelingFile(const QStringList &AStrings);

    // --- exception report -----------------------------------------------------
    // The error box text for an unexpected exception.
    static QString ExceptionBoxText(const QString &AClassName, const QString &AMessage);
    // "exception <short date and time>.txt" with \ / : * ? " < > | replaced by "_".
    static QString ExceptionFilename(const QDateTime &AWhen);
    // Saves the report text (one line, CR LF) as ExceptionFilename in the logs
    // folder; returns the file's name, empty when it could not be written.
    static QString WriteExceptionReport(const QString &AReportText,
                                        const QDateTime &AWhen = QDateTime::currentDateTime());

private:
    QString FActiveLanguage;
    std::unique_ptr<QCollator> FXPSortObj;
    std::unique_ptr<TPlixSession> FPlixSession;
    TOrskTranslationEngine *FTM = nullptr;
    std::unique_ptr<TOrskRegistryUnit> FReg;
    bool FNeedsRestart = false;
    TPlixGlobal *FPrevious = nullptr; // the instance before this one (tests may nest them)
};

// The instance created at start-up; nullptr before.
TPlixGlobal *PlixGlobal();
