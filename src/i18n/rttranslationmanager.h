#pragma once
// One loaded language file: its metadata, window texts and string categories.
#include "rtformcollection.h"
#include "rtstringcollection.h"

#include <QByteArray>
#include <QString>

class TRTTranslationManager
{
public:
    // Reads a language file (UTF-8). Throws EOrskTranslationError naming the
    // file when it cannot be read, is not well-formed XML, lacks one of the
    // four metadata elements, or has a form without "objects" or an object
    // without "attributes". On failure the manager is left empty.
    void LoadFromFile(const QString &AFilename);
    // The same for text already in memory; AFilename names it in errors.
    void LoadFromText(const QByteArray &AText, const QString &AFilename);
    void Clear();
    bool IsEmpty() const { return FFilename.isEmpty(); }

    QString Filename() const { return FFilename; }
    QString Name() const { return FName; }
    QString Author() const { return FAuthor; }
    QString Language() const { return FLanguage; }
    QString Modified() const { return FModified; }
    const TRTFormCollection &FormCollection() const { return FFormCollection; }
    const TRTStringCollection &StringsCollection() const { return FStringsCollection; }

    // Language files are small; larger files are refused.
    static constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

private:
    QString FFilename;
    TRTStringCollection FStringsCollection;
    TRTFormCollection FFormCollection;
    QString FName;
    QString FAuthor;
    QString FLanguage;
    QString FModified;
};
