/*
 * Reads the tag options shared by join and tag. TakeTagOption looks at one argument; if it is a
 * tag option, it consumes the value that follows into CliTagOptions.Values and records that a tag,
 * or the genre, was given. CapitalizeGivenTags runs afterwards, once parsing is done, and changes
 * only the text fields.
 */
#include "clitagoptions.h"

#include "join/orsksimplecapitalizer.h"

namespace {

// Leaves AValue untouched on failure; negative numbers are refused.
bool parseNumber(const QString &AText, int &AValue)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (!ok || value < 0)
        return false;
    AValue = value;
    return true;
}

} // namespace

CliTagOptionResult TakeTagOption(const QStringList &AArgs, qsizetype &AIndex, CliTagOptions &AOptions,
                                 QString &AProblem)
{
    const QString &a = AArgs.at(AIndex);
    if (a == QLatin1String("--capitalize")) {
        AOptions.Capitalize = true;
        return CliTagOptionResult::Taken;
    }
    TResultTagValues &v = AOptions.Values;
    // Exactly one of these is set, choosing the text or number field the value goes into.
    QString *text = nullptr;
    int *number = nullptr;
    if (a == QLatin1String("--title"))
        text = &v.Title;
    else if (a == QLatin1String("--artist"))
        text = &v.Artist;
    else if (a == QLatin1String("--album"))
        text = &v.Album;
    else if (a == QLatin1String("--genre"))
        text = &v.Genre;
    else if (a == QLatin1String("--comment"))
        text = &v.Comment;
    else if (a == QLatin1String("--year"))
        number = &v.Year;
    else if (a == QLatin1String("--track"))
        number = &v.Track;
    else
        return CliTagOptionResult::NotATagOption;
    // A tag option at the end of the arguments has no value. The index is not moved.
    if (AIndex + 1 >= AArgs.size()) {
        AProblem = QStringLiteral("%1 needs a value").arg(a);
        return CliTagOptionResult::Error;
    }
    const QString value = AArgs.at(++AIndex);
    if (text) {
        *text = value;
    } else if (!parseNumber(value, *number)) {
        AProblem = QStringLiteral("%1 takes a number, not \"%2\"").arg(a, value);
        return CliTagOptionResult::Error;
    }
    // Any tag value marks Given, but --capitalize alone does not. Comparing the pointer with
    // &v.Genre tells whether this option was --genre.
    AOptions.Given = true;
    AOptions.GenreGiven = AOptions.GenreGiven || text == &v.Genre;
    return CliTagOptionResult::Taken;
}

void CapitalizeGivenTags(CliTagOptions &AOptions)
{
    if (!AOptions.Capitalize)
        return;
    TResultTagValues &v = AOptions.Values;
    // Year and Track are numbers and stay as they are.
    for (QString *text : {&v.Title, &v.Artist, &v.Album, &v.Genre, &v.Comment})
        *text = TOrskSimpleCapitalizer::DoCapitalize(*text, true);
}
