#pragma once
// The language chooser's logic: which language file is active, the display
// name of a language file, and the list of language files to choose from.
#include <QList>
#include <QString>

// One row of the language chooser.
struct TLanguageFileInfo {
    QString Filename; // full path
    QString Text;     // display name, or the file name when the file names no language
};

class TLanguageManager
{
public:
    // The setting "ActiveLanguage" (empty: the native texts only). Without a
    // global context (tools, tests) ADefaultPath is returned.
    static QString GetLanguageFile(const QString &ADefaultPath);
    // The display name of a language file: the text of the third child
    // element of the root's first child (the "language" element of
    // "metadata"); empty when the file cannot be read or is not well-formed.
    static QString GetActiveLanguage(const QString &AFilename);
    // Every non-empty "*.xml" file of AFolder (not its subfolders), except
    // "*_trindex.xml", with its display name (XML escapes undone), sorted by
    // display name without regard to case.
    static QList<TLanguageFileInfo> ListLanguageFiles(const QString &AFolder);
    // Position of AFilename in AList (paths compared without regard to case); -1 when absent.
    static int IndexOfFile(const QList<TLanguageFileInfo> &AList, const QString &AFilename);
    // The path to store for a chosen row: its extension set to ".xml".
    static QString ChosenFilename(const QString &APath);
};
