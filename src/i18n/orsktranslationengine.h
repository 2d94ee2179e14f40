#pragma once
// Serves the texts of the language files: numbered strings of named
// categories, and the texts of windows and their controls. The native file is
// always loaded; the active language file, when there is one, wins wherever it
// has an entry. Reading is safe from any thread once loading is done. The
// files may also be named for loading on first use (SetFilesForFirstUse):
// commands that show no text then never parse them.
#include "rttranslationmanager.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

class QWidget;

class TOrskTranslationEngine
{
public:
    TOrskTranslationEngine() = default;

    // Loads the native file and, when ALanguageFile names an existing file,
    // the active language file. A missing native file throws
    // EOrskTranslationError "File not found: <path>"; a malformed file throws
    // EOrskTranslationError naming it. When only the language file fails, the
    // native texts stay loaded (and the error is still thrown).
    void LoadTranslation(const QString &ANativeFile, const QString &ALanguageFile);
    // Names the files to load when a text is first asked for, from any thread.
    // A missing native file throws at once, as LoadTranslation does; a broken
    // file is found on first use: the error is logged and kept (LateError()),
    // and the texts are those that loaded (none without the native file).
    void SetFilesForFirstUse(const QString &ANativeFile, const QString &ALanguageFile);
    bool Loaded() const
    {
        EnsureLoaded();
        return FLoaded;
    }
    // Why loading on first use failed; empty when it did not (or has not run).
    QString LateError() const;

    // Numbered strings of "MiscStrings", "MPEGA", "Properties" and "Formats";
    // "<not found>" when neither file has the entry.
    QString MiscString(int AIndex) const;
    QString MPEGAString(int AIndex) const;
    QString PropString(int AIndex) const;
    QString FormatString(int AIndex) const;
    // The same for any category.
    QString NumberedString(const QString &ACategoryName, int AIndex) const;

    // Number of strings of the category in the active language file, else in
    // the native file; -1 when neither has it.
    int StringCount(const QString &ACategoryName) const;
    // The string at position AIndex (file order, from 0) of the category in
    // the active language file, else in the native file; empty when none.
    QString GetStringByIndex(const QString &ACategoryName, int AIndex) const;
    // Every string of the category in file order (as GetStringByIndex serves them).
    QStringList GetStrings(const QString &ACategoryName) const;

    const TRTTranslationManager &NativeManager() const
    {
        EnsureLoaded();
        return FNativeManager;
    }
    const TRTTranslationManager &LanguageManager() const
    {
        EnsureLoaded();
        return FLanguageManager;
    }

    // Window translation (library nimbal_i18n_widgets). Controls are found
    // among the window's descendants by object name.
    // Sets the window's title and tool tip from its form, then its controls' texts.
    void Translate(QWidget *AComponent) const;
    // The controls of AComponent from form AFormName, without title and tool tip.
    void TranslateByName(QWidget *AComponent, const QString &AFormName) const;
    // Only the column headers of the controls of AComponent from form AFormName.
    void TranslateColumnsByName(QWidget *AComponent, const QString &AFormName) const;

    static QString NotFoundText() { return QStringLiteral("<not found>"); }

private:
    void Load(const QString &ANativeFile, const QString &ALanguageFile);
    // Loads the files named for first use, once.
    void EnsureLoaded() const;
    const TRTStringCategory *ActiveCategory(const QString &ACategoryName) const;
    // The form in the active language file, else in the native file.
    const TRTForm *FindForm(const QString &AFormName) const;

    bool FLoaded = false;
    TRTTranslationManager FNativeManager;
    TRTTranslationManager FLanguageManager;
    // Loading on first use.
    mutable QMutex FLoadMutex;
    mutable std::atomic<bool> FPending{false};
    QString FPendingNative;
    QString FPendingLanguage;
    QString FLateError;
};
