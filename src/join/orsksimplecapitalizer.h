#pragma once
// Capitalises tag texts typed into the tag panel: the first letter of every
// word upper case, then the listed words ("ACDC", "McCartney" ...) restored to
// their listed form. Separators and the word list come from the settings.
#include <QString>
#include <QStringList>

class TOrskSimpleCapitalizer
{
public:
    static QString DoCapitalize(const QString &AString, bool AUseCapitalizer);
    static QString CaseConvertWords(const QString &AString);
    static QChar InternalUpCase(QChar AChar);

    // The separators and the word list in use: the settings "AS_CharCapitalization"
    // and "AS_WordCapitalization" when the settings store is there.
    static QString Separators();
    static QStringList Words();
};
