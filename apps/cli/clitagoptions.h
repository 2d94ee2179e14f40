#pragma once
// The tag options shared by "nimbal join" and "nimbal tag": --title, --artist,
// --album, --genre, --year, --track, --comment and --capitalize.
#include "join/tavlohelper.h"

#include <QString>
#include <QStringList>

struct CliTagOptions {
    TResultTagValues Values;
    bool Given = false; // any tag value was given
    bool GenreGiven = false;
    bool Capitalize = false; // capitalise the given texts like the tag panel does
};

enum class CliTagOptionResult { NotATagOption, Taken, Error };

// Takes the option at AArgs[AIndex] and its value (AIndex then points at the
// value) when it is a tag option. AProblem says what was wrong on Error.
CliTagOptionResult TakeTagOption(const QStringList &AArgs, qsizetype &AIndex, CliTagOptions &AOptions,
                                 QString &AProblem);

// With --capitalize: the capitaliser over the texts that were given.
void CapitalizeGivenTags(CliTagOptions &AOptions);
