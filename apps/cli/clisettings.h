#pragma once
// "--set KEY=VALUE": a setting of Options.dat changed for this run only.
#include <QString>

// Applies one KEY=VALUE to the settings store in memory; false with a reason
// for an unknown key or a malformed value.
bool ApplySetOption(const QString &AKeyValue, QString *AError);
