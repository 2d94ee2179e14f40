/*
 * Capitalizes tag text. DoCapitalize lowers ASCII letters, then upper-cases the first character
 * and every character after a separator. CaseConvertWords then replaces each word that matches a
 * listed word, ignoring case, with the list's spelling. Separators and words are read from the
 * settings on every call, or from defaults when there is no program.
 */
#include "orsksimplecapitalizer.h"

#include "core/orskregistryunit.h"
#include "core/plixglobal.h"

#include <QLocale>

namespace {

// The program's settings, or their defaults where there are none (the library
// used on its own).
const TOrskRegistryUnit &Settings()
{
    if (const TPlixGlobal *g = PlixGlobal(); g && g->Reg())
        return *g->Reg();
    static const TOrskRegistryUnit defaults;
    return defaults;
}

} // namespace

QString TOrskSimpleCapitalizer::Separators()
{
    QString separators = Settings().GetString(QStringLiteral("AS_CharCapitalization"));
    // A space always separates words, even when the setting leaves it out.
    if (!separators.contains(QLatin1Char(' ')))
        separators.prepend(QLatin1Char(' '));
    return separators;
}

QStringList TOrskSimpleCapitalizer::Words()
{
    return Settings().GetString(QStringLiteral("AS_WordCapitalization")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QChar TOrskSimpleCapitalizer::InternalUpCase(QChar AChar)
{
    const QString upper = QLocale().toUpper(QString(AChar));
    // A character whose upper case is longer (German sharp s) stays as it is.
    return upper.size() == 1 ? upper.at(0) : AChar;
}

QString TOrskSimpleCapitalizer::DoCapitalize(const QString &AString, bool AUseCapitalizer)
{
    if (!AUseCapitalizer || AString.isEmpty())
        return AString;
    QString text = AString;
    // No-break spaces are removed first; a string made only of them comes back empty.
    text.remove(QChar(0x00A0));
    if (text.isEmpty())
        return text;
    const QString separators = Separators();
    QString lower = text;
    // Only A to Z are lowered; other letters keep their case unless they follow a separator.
    for (QChar &c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    QString result;
    result.reserve(text.size());
    result += InternalUpCase(text.at(0));
    for (qsizetype i = 1; i < lower.size(); ++i)
        result += separators.contains(lower.at(i - 1)) ? InternalUpCase(lower.at(i)) : lower.at(i);
    return CaseConvertWords(result);
}

QString TOrskSimpleCapitalizer::CaseConvertWords(const QString &AString)
{
    if (AString.isEmpty())
        return AString;
    const QString separators = Separators();
    const QStringList words = Words();
    const QLocale locale;
    // Returns the first listed spelling that matches without regard to case, else the word
    // unchanged: with the list "DJ|AC" the word "dj" becomes "DJ".
    auto listed = [&words, &locale](const QString &AWord) {
        const QString folded = locale.toLower(AWord);
        for (const QString &w : words)
            if (locale.toLower(w) == folded)
                return w;
        return AWord;
    };
    QString out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AString.size(); ++i) {
        if (separators.contains(AString.at(i))) {
            out += listed(AString.mid(start, i - start));
            out += AString.at(i);
            start = i + 1;
        }
    }
    // Text after the last separator is the final word. Separators are copied as they are, so two
    // separators in a row leave an empty word between them.
    if (start < AString.size())
        out += listed(AString.mid(start));
    return out;
}
