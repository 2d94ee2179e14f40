#pragma once
// "--set KEY=VALUE": a setting of Options.dat changed for this run only.
#include <QString>
#include <QStringList>

// Applies one KEY=VALUE to the settings store in memory; false with a reason
// for an unknown key or a malformed value.
bool ApplySetOption(const QString &AKeyValue, QString *AError);

// For commands that take nothing but "--set KEY=VALUE" options: applies them
// all; false after reporting the first problem as "nimbal ACOMMAND: ...".
bool ApplyOnlySetOptions(const QString &ACommand, const QStringList &AArgs);
